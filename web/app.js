// The web edition's page: takes dropped or chosen files and folders, has the worker convert
// them, and shows a line per file with its report, warnings, document and map picture, the
// summary, and the downloads. No conversion happens here; nothing leaves the machine.
'use strict';

const $ = (id) => document.getElementById(id);

// Says in a sentence why the converter cannot run here, and takes the choosers away.
function unavailable(sentence) {
  const box = $('unavailable');
  box.textContent = sentence;
  box.hidden = false;
  $('drop').hidden = true;
  $('options').hidden = true;
  $('progress').hidden = true;
  $('notice').textContent = '';
  document.body.dataset.state = 'unavailable';
}

// What the page needs of the browser: workers, WebAssembly, the file interfaces, promises.
function missingFeature() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    return 'This browser cannot run the converter: it does not run WebAssembly (some ' +
           'browsers turn it off in a locked-down or safe mode). Use a current Firefox, ' +
           'Chrome, Edge or Safari, or turn WebAssembly on for this page.';
  }
  if (typeof Worker !== 'function' || typeof Blob !== 'function' || typeof File !== 'function' ||
      typeof Promise !== 'function' || typeof TextDecoder !== 'function' ||
      typeof DataTransfer !== 'function') {
    return 'This browser is too old to run the converter. Use a current Firefox, Chrome, Edge ' +
           'or Safari.';
  }
  return '';
}

// The sentences for the worker's reasons it could not start.
function startFailure(message) {
  switch (message.why) {
    case 'missing':
      return 'The converter cannot start: its file ' + message.file + ' could not be loaded ' +
             'from the web site. Load the page again; if that does not help, the site is ' +
             'missing a file of the converter.';
    case 'damaged':
      return 'The converter cannot start: its file ' + message.file + ' is damaged or not ' +
             'the one this page expects. Load the page again; if that does not help, the site ' +
             'holds a damaged copy of the converter.';
    case 'no-webassembly':
      return missingFeature() || 'This browser cannot run the converter: it does not run ' +
             'WebAssembly.';
    default:
      return 'The converter cannot start in this browser (' + message.reason + '). Load the ' +
             'page again, or use a current Firefox, Chrome, Edge or Safari.';
  }
}

const missing = missingFeature();
let worker = null;
let ready = false;
let running = false;
let waiting = null;  // a batch asked for before the worker was ready
let batch = null;    // {caption, folderDropped, results: [{item, document, picture, canvas}]}
const kOpenMaps = 8;  // the most files of a batch whose maps are shown open
// A touch screen without a mouse: nothing can be dropped, and folders cannot be chosen.
const touchOnly = window.matchMedia && matchMedia('(hover: none) and (pointer: coarse)').matches;

// ---- Gathering what was dropped or chosen ------------------------------------------------
// A batch is its dropped items (a file or a folder each, by the name the user sees) and their
// files, each with the index of its item and its path from the item's parent: two items of one
// name are two items.

// The files below a dropped folder entry, each with its path from the dropped item.
async function filesOfEntry(entry, top, path, into) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    into.push({top, path, file});
    return;
  }
  const reader = entry.createReader();
  for (;;) {
    const entries = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (entries.length === 0) break;
    for (const child of entries) await filesOfEntry(child, top, path + '/' + child.name, into);
  }
}

// The files of a drop, and the names of the dropped items (files and folders) in their order.
async function gatherDrop(dataTransfer) {
  const files = [];
  const dropped = [];
  const entries = [];
  for (const item of dataTransfer.items || []) {
    const entry = item.kind === 'file' && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    if (entry) entries.push(entry);
  }
  if (entries.length > 0) {
    for (const entry of entries) {
      await filesOfEntry(entry, dropped.length, entry.name, files);
      dropped.push(entry.name);
    }
  } else {
    for (const file of dataTransfer.files) {
      files.push({top: dropped.length, path: file.name, file});
      dropped.push(file.name);
    }
  }
  return {files, dropped, folderDropped: entries.length === 1 && entries[0].isDirectory};
}

// The files of a file input: chosen files (each an item of its own), or a chosen folder with
// its subfolders (one item).
function gatherChosen(input) {
  const files = [];
  const dropped = [];
  const folder = input.id === 'choose-folder';
  for (const file of input.files) {
    if (folder) {
      const path = file.webkitRelativePath || file.name;
      const top = path.split('/')[0];
      let index = dropped.indexOf(top);
      if (index < 0) {
        index = dropped.length;
        dropped.push(top);
      }
      files.push({top: index, path, file});
    } else {
      files.push({top: dropped.length, path: file.name, file});
      dropped.push(file.name);
    }
  }
  return {files, dropped, folderDropped: folder && files.length > 0};
}

// ---- Running a batch ---------------------------------------------------------------------

function notice(text) {
  $('notice').textContent = text;
}

function start(gathered) {
  if (gathered.dropped.length === 0) return;
  if (!worker) return;
  if (running || waiting) {
    // A batch at a time: the lines on the page are this batch's until it ends.
    notice('Not taken: ' + gathered.dropped.length +
           (gathered.dropped.length === 1 ? ' item' : ' items') +
           ' chosen while a batch is converting. Wait for it to end (or Stop it), then ' +
           'choose them again.');
    return;
  }
  notice('');
  if (!ready) {
    waiting = gathered;
    showProgress('Loading the converter...');
    return;
  }
  running = true;
  const mapFromScenario = document.querySelector('input[name=scenario]:checked').value === 'map';
  // A zip archive alone stands for its folder.
  const archive = gathered.dropped.length === 1 && /\.zip$/i.test(gathered.dropped[0]);
  batch = {caption: '', folderDropped: gathered.folderDropped || archive, results: [],
           started: performance.now()};
  $('lines').replaceChildren();
  $('summary').textContent = '';
  $('caption').textContent = '';
  $('download-all').disabled = true;
  $('results').hidden = false;
  $('stop').disabled = false;
  batch.counts = {converted: 0, warned: 0, failed: 0, skipped: 0};
  showProgress('Looking for files to convert...');
  worker.postMessage({type: 'convert', files: gathered.files, dropped: gathered.dropped,
                      mapFromScenario, shown: shownSize()});
}

// The most pixels a map's picture is shown with on this screen: the width of a line, and the
// height the style sheet gives a map (22rem).
function shownSize() {
  const ratio = window.devicePixelRatio || 1;
  const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  const width = $('lines').clientWidth || document.documentElement.clientWidth;
  return {width: Math.ceil(width * ratio), height: Math.ceil(22 * rem * ratio)};
}

function showProgress(text) {
  $('progress').hidden = false;
  $('progress-text').textContent = text;
  $('progress-bar').hidden = true;
  $('progress-percent').textContent = '';
}

function onWorkerMessage(event) {
  const message = event.data;
  switch (message.type) {
    case 'ready':
      ready = true;
      if (batch && batch.endedInside) {
        // The worker was ended inside a file: the new one words the summary.
        const counts = Object.assign({notReached: Math.max(0, (batch.total || 0) -
                                                              batch.results.length)},
                                     batch.counts);
        worker.postMessage({type: 'summary', counts});
        break;
      }
      if (waiting) {
        const gathered = waiting;
        waiting = null;
        start(gathered);
      }
      break;
    case 'unavailable':
      unavailable(startFailure(message));
      break;
    case 'start':
      batch.total = message.total;
      batch.caption = message.caption;
      $('caption').textContent = message.caption;
      break;
    case 'progress':
      showProgress(`Converting file ${message.index + 1} of ${message.total}: ${message.name}`);
      break;
    case 'reading': {
      // How much of a large file has been read.
      const bar = $('progress-bar');
      bar.hidden = false;
      bar.value = message.percent;
      bar.setAttribute('aria-valuetext', message.percent + '% read');
      $('progress-percent').textContent = message.percent + '% read';
      break;
    }
    case 'document':
      documentReady(message);
      break;
    case 'picture': {
      const resolve = pictureWaits.get(message.index);
      pictureWaits.delete(message.index);
      if (resolve) resolve(message.blob);
      break;
    }
    case 'item':
      addResult(message);
      break;
    case 'done':
      clearTimeout(stopTimer);
      batch.endedInside = false;
      running = false;
      $('progress').hidden = true;
      $('summary').textContent = message.summary;
      document.body.dataset.memory = String(message.memory);
      $('download-all').disabled = !batch.results.some((r) => r.document);
      document.body.dataset.state = 'done';
      break;
    case 'failed':
      running = false;
      $('progress').hidden = true;
      $('results').hidden = false;
      $('summary').textContent = 'The converter could not run: ' + message.reason;
      document.body.dataset.state = 'done';
      break;
  }
}

// ---- Showing a file's result -------------------------------------------------------------

function element(tag, properties, ...children) {
  const node = document.createElement(tag);
  Object.assign(node, properties || {});
  node.append(...children);
  return node;
}

// What a document or picture is called in a download: its folder below the dropped items, then
// the name the tool gives it.
function downloadPath(item, name) {
  const slash = item.name.lastIndexOf('/');
  return (slash >= 0 ? item.name.slice(0, slash + 1) : '') + name;
}

function save(blob, name) {
  const link = element('a', {href: URL.createObjectURL(blob), download: name});
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// The PNG of a result's picture: its canvas, or, when the canvas shows it smaller, the picture
// drawn again at full size by the worker (null when the worker no longer has the file).
const pictureWaits = new Map();
function pictureBlob(result) {
  if (!result.reduced) return new Promise((resolve) => result.canvas.toBlob(resolve, 'image/png'));
  return new Promise((resolve) => {
    pictureWaits.set(result.index, resolve);
    worker.postMessage({type: 'picture', index: result.index});
  });
}

async function savePicture(result) {
  const blob = await pictureBlob(result);
  if (blob) {
    save(blob, result.item.documentName + '.png');
  } else {
    notice('The picture of ' + result.item.name + ' can no longer be drawn at full size: ' +
           'convert the file again.');
  }
}

// A file's document, handed over as soon as it was written (its map is drawn after it).
function documentReady(message) {
  batch.pending = {index: message.index, document: message.document,
                   readyMs: Math.round(performance.now() - batch.started)};
}

function addResult(message) {
  const {item, picture} = message;
  const pending = batch.pending && batch.pending.index === message.index ? batch.pending : null;
  batch.pending = null;
  const bytes = message.document || (pending && pending.document);
  const result = {item, index: message.index, document: bytes, canvas: null, reduced: false};
  batch.results.push(result);
  const kind = item.failed ? 'failed'
               : !item.converted ? 'skipped'
               : item.warningCount > 0 ? 'warned' : 'converted';
  ++batch.counts[kind];
  const li = element('li', {className: kind});
  li.dataset.kind = kind;
  li.dataset.memory = String(message.memory);
  // How long the batch had run when this file's document was ready to download, and when its
  // line was shown with its map (for the benchmark).
  li.dataset.readyMs = String(pending ? pending.readyMs
                                      : Math.round(performance.now() - batch.started));
  li.append(element('div', {className: 'line'}, item.line));

  if (item.warningCount > 0 || item.loadError) {
    const list = element('div', {className: 'warnings'});
    for (const text of item.warnings) list.append(element('pre', {}, text));
    if (item.loadError) list.append(element('pre', {}, item.loadError));
    const title = item.warningsText || 'Load error';
    li.append(element('details', {className: 'warning-list', open: true},
                      element('summary', {}, title), list));
  }
  // A found mask is said by the line itself ("...; scramble mask 0x17, found from the check
  // values"), once.
  if (item.report) {
    li.append(element('details', {className: 'report'}, element('summary', {}, 'Report'),
                      element('pre', {}, item.report)));
  }
  if (bytes) {
    const save_document = element('button', {type: 'button', className: 'small'},
                                  'Download ' + item.documentName);
    save_document.setAttribute('aria-label',
                               `Download ${item.documentName}, the document of ${item.name}`);
    save_document.onclick = () =>
      save(new Blob([bytes], {type: 'application/octet-stream'}), item.documentName);
    li.append(element('div', {}, save_document));
  }
  if (picture) {
    const canvas = element('canvas', {width: picture.width, height: picture.height});
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', `Map of ${item.name}`);
    // Shown at the size it was drawn for, in the screen's own pixels.
    canvas.style.width = picture.width / (window.devicePixelRatio || 1) + 'px';
    canvas.getContext('2d').putImageData(
        new ImageData(picture.pixels, picture.width, picture.height), 0, 0);
    result.canvas = canvas;
    result.reduced = Boolean(picture.reduced);
    const legend = element('ul', {className: 'legend'});
    legend.setAttribute('aria-label', 'Legend of the map of ' + item.name);
    for (const entry of picture.legend) {
      const swatch = element('span', {className: 'swatch'});
      swatch.style.background = entry.colour;
      legend.append(element('li', {}, swatch, entry.meaning));
    }
    const save_picture = element('button', {type: 'button', className: 'small'},
                                 'Download picture (PNG)');
    save_picture.setAttribute('aria-label',
                              `Download picture of ${item.name} (PNG)`);
    save_picture.onclick = () => savePicture(result);
    // The maps of a few files are shown at once; those of a long batch open on demand.
    const open = batch.results.length <= kOpenMaps;
    li.append(element('details', {className: 'picture', open}, element('summary', {}, 'Map'),
                      element('div', {className: 'map'}, canvas, legend),
                      element('div', {}, save_picture)));
  }
  $('lines').append(li);
  li.dataset.shownMs = String(Math.round(performance.now() - batch.started));
}

// ---- Downloads -----------------------------------------------------------------------------

async function downloadAll() {
  const files = {};
  const withPictures = $('zip-pictures').checked;
  // Two files of one name from two places keep both their documents: the later one's name
  // takes a number, as "island_YORL (2)".
  const unique = (path) => {
    if (!(path in files)) return path;
    for (let n = 2; ; ++n) {
      if (!(`${path} (${n})` in files)) return `${path} (${n})`;
    }
  };
  for (const result of batch.results) {
    if (!result.document) continue;
    const path = unique(downloadPath(result.item, result.item.documentName));
    files[path] = new Uint8Array(result.document);
    if (withPictures && result.canvas) {
      const blob = await pictureBlob(result);
      if (blob) files[path + '.png'] = [new Uint8Array(await blob.arrayBuffer()), {level: 0}];
    }
  }
  const zipped = fflate.zipSync(files, {level: 6});
  const name = batch.folderDropped && batch.caption ? batch.caption + '.zip' : 'yorl-documents.zip';
  save(new Blob([zipped], {type: 'application/zip'}), name);
}

// ---- Wiring ------------------------------------------------------------------------------

// The worker, with its module loaded and compiled as soon as the page opens.
function startWorker() {
  ready = false;
  worker = new Worker('worker.js');
  worker.onmessage = onWorkerMessage;
  // The worker's script itself could not be had.
  worker.onerror = (event) => {
    event.preventDefault();
    if (!ready) unavailable(startFailure({why: 'missing', file: 'worker.js'}));
  };
}

if (missing) {
  unavailable(missing);
} else {
  startWorker();
}

// Stop: the worker stops after the file it converts; when that file goes on for longer than a
// moment, the worker is ended inside it and a new one takes its place (the file is then one of
// those not converted).
let stopTimer = 0;
function stopInsideTheFile() {
  if (!running) return;
  batch.endedInside = true;
  worker.onmessage = null;
  worker.terminate();
  // Pictures asked of the ended worker will not come.
  for (const resolve of pictureWaits.values()) resolve(null);
  pictureWaits.clear();
  showProgress('Stopping...');
  startWorker();
}

if (touchOnly) {
  // Nothing is dropped on a touch screen, and its browsers choose no folder.
  $('drop-title').textContent = 'Choose the maps and scenarios to convert';
  $('drop-kinds').textContent = 'kol and kos (KOLT), map and scn (VARN), and zip archives of them';
  $('folder-button').hidden = true;
}

const zone = $('drop');
zone.addEventListener('dragover', (event) => {
  event.preventDefault();
  zone.classList.add('over');
});
zone.addEventListener('dragleave', () => zone.classList.remove('over'));
zone.addEventListener('drop', async (event) => {
  event.preventDefault();
  zone.classList.remove('over');
  start(await gatherDrop(event.dataTransfer));
});
// Enter or Space on the drop zone itself opens the file chooser.
zone.addEventListener('keydown', (event) => {
  if (event.target !== zone || (event.key !== 'Enter' && event.key !== ' ')) return;
  event.preventDefault();
  $('choose-files').click();
});
// A drop beside the zone would make the browser open the file instead.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());
$('files-button').onclick = () => $('choose-files').click();
$('folder-button').onclick = () => $('choose-folder').click();
for (const id of ['choose-files', 'choose-folder']) {
  $(id).addEventListener('change', (event) => {
    start(gatherChosen(event.target));
    event.target.value = '';
  });
}
$('stop').onclick = () => {
  worker.postMessage({type: 'stop'});
  $('stop').disabled = true;
  clearTimeout(stopTimer);
  stopTimer = setTimeout(stopInsideTheFile, 500);
};
$('download-all').onclick = downloadAll;

// The page's files kept for use without the network, when the browser keeps them; a newer
// build's service worker is looked for at each load (without the network, nothing is found).
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('service-worker.js')
      .then((registration) => registration.update())
      .catch(() => {});
}
