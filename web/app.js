// The web edition's page: takes dropped or chosen files and folders, has the worker convert
// them, and shows a line per file with its report, warnings, document and map picture, the
// summary, and the downloads. No conversion happens here; nothing leaves the machine.
'use strict';

const $ = (id) => document.getElementById(id);
const worker = new Worker('worker.js');
let ready = false;
let running = false;
let waiting = null;  // a batch asked for before the worker was ready
let batch = null;    // {caption, folderDropped, results: [{item, document, picture, canvas}]}
const kOpenMaps = 8;  // the most files of a batch whose maps are shown open

// ---- Gathering what was dropped or chosen ------------------------------------------------

// The files below a dropped folder entry, each with its path from the dropped item.
async function filesOfEntry(entry, path, into) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    into.push({path, file});
    return;
  }
  const reader = entry.createReader();
  for (;;) {
    const entries = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (entries.length === 0) break;
    for (const child of entries) await filesOfEntry(child, path + '/' + child.name, into);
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
      dropped.push(entry.name);
      await filesOfEntry(entry, entry.name, files);
    }
  } else {
    for (const file of dataTransfer.files) {
      dropped.push(file.name);
      files.push({path: file.name, file});
    }
  }
  return {files, dropped, folderDropped: entries.length === 1 && entries[0].isDirectory};
}

// The files of a file input: chosen files, or a chosen folder with its subfolders.
function gatherChosen(input) {
  const files = [];
  const dropped = [];
  for (const file of input.files) {
    const path = file.webkitRelativePath || file.name;
    files.push({path, file});
    const top = path.split('/')[0];
    if (!dropped.includes(top)) dropped.push(top);
  }
  return {files, dropped, folderDropped: input.id === 'choose-folder' && files.length > 0};
}

// ---- Running a batch ---------------------------------------------------------------------

function start(gathered) {
  if (running || gathered.dropped.length === 0) return;
  if (!ready) {
    waiting = gathered;
    showProgress('Loading the converter...');
    return;
  }
  running = true;
  const mapFromScenario = document.querySelector('input[name=scenario]:checked').value === 'map';
  batch = {caption: '', folderDropped: gathered.folderDropped, results: [],
           started: performance.now()};
  $('lines').replaceChildren();
  $('summary').textContent = '';
  $('caption').textContent = '';
  $('download-all').disabled = true;
  $('results').hidden = false;
  $('stop').disabled = false;
  showProgress('Looking for files to convert...');
  worker.postMessage({type: 'convert', files: gathered.files, dropped: gathered.dropped,
                      mapFromScenario});
}

function showProgress(text) {
  $('progress').hidden = false;
  $('progress-text').textContent = text;
}

worker.onmessage = (event) => {
  const message = event.data;
  switch (message.type) {
    case 'ready':
      ready = true;
      if (waiting) {
        const gathered = waiting;
        waiting = null;
        start(gathered);
      }
      break;
    case 'start':
      batch.caption = message.caption;
      $('caption').textContent = message.caption;
      break;
    case 'progress':
      showProgress(`Converting file ${message.index + 1} of ${message.total}: ${message.name}`);
      break;
    case 'document':
      documentReady(message);
      break;
    case 'item':
      addResult(message);
      break;
    case 'done':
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
};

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

function pictureBlob(canvas) {
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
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
  const result = {item, document: bytes, picture, canvas: null};
  batch.results.push(result);
  const kind = item.failed ? 'failed'
               : !item.converted ? 'skipped'
               : item.warningCount > 0 ? 'warned' : 'converted';
  const li = element('li', {className: kind});
  li.dataset.kind = kind;
  // How long the batch had run when this file's document was ready to download, and when its
  // line was shown with its map (for the benchmark).
  li.dataset.shownMs = String(Math.round(performance.now() - batch.started));
  li.dataset.readyMs = String(pending ? pending.readyMs : li.dataset.shownMs);
  li.append(element('div', {className: 'line'}, item.line));

  if (item.warningCount > 0 || item.loadError) {
    const list = element('div', {className: 'warnings'});
    for (const text of item.warnings) list.append(element('pre', {}, text));
    if (item.loadError) list.append(element('pre', {}, item.loadError));
    const title = item.warningsText || 'Load error';
    li.append(element('details', {className: 'warning-list', open: true},
                      element('summary', {}, title), list));
  }
  if (item.maskNote) li.append(element('div', {className: 'mask'}, item.maskNote));
  if (item.report) {
    li.append(element('details', {className: 'report'}, element('summary', {}, 'Report'),
                      element('pre', {}, item.report)));
  }
  if (bytes) {
    const save_document = element('button', {type: 'button', className: 'small'},
                                  'Download ' + item.documentName);
    save_document.onclick = () =>
      save(new Blob([bytes], {type: 'application/octet-stream'}), item.documentName);
    li.append(element('div', {}, save_document));
  }
  if (picture) {
    const canvas = element('canvas', {width: picture.width, height: picture.height});
    canvas.getContext('2d').putImageData(
        new ImageData(picture.pixels, picture.width, picture.height), 0, 0);
    result.canvas = canvas;
    const legend = element('ul', {className: 'legend'});
    for (const entry of picture.legend) {
      const swatch = element('span', {className: 'swatch'});
      swatch.style.background = entry.colour;
      legend.append(element('li', {}, swatch, entry.meaning));
    }
    const save_picture = element('button', {type: 'button', className: 'small'},
                                 'Download picture (PNG)');
    save_picture.onclick = async () => save(await pictureBlob(canvas), item.documentName + '.png');
    // The maps of a few files are shown at once; those of a long batch open on demand.
    const open = batch.results.length <= kOpenMaps;
    li.append(element('details', {className: 'picture', open}, element('summary', {}, 'Map'),
                      element('div', {className: 'map'}, canvas, legend),
                      element('div', {}, save_picture)));
    result.picture = null;  // its pixels live in the canvas now
  }
  $('lines').append(li);
}

// ---- Downloads -----------------------------------------------------------------------------

async function downloadAll() {
  const files = {};
  const withPictures = $('zip-pictures').checked;
  for (const result of batch.results) {
    if (!result.document) continue;
    const path = downloadPath(result.item, result.item.documentName);
    // A later file's document replaces an earlier one of the same name, as on disk.
    files[path] = new Uint8Array(result.document);
    if (withPictures && result.canvas) {
      const blob = await pictureBlob(result.canvas);
      files[path + '.png'] = [new Uint8Array(await blob.arrayBuffer()), {level: 0}];
    }
  }
  const zipped = fflate.zipSync(files, {level: 6});
  const name = batch.folderDropped && batch.caption ? batch.caption + '.zip' : 'yorl-documents.zip';
  save(new Blob([zipped], {type: 'application/zip'}), name);
}

// ---- Wiring ------------------------------------------------------------------------------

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
// A drop beside the zone would make the browser open the file instead.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());
for (const id of ['choose-files', 'choose-folder']) {
  $(id).addEventListener('change', (event) => {
    start(gatherChosen(event.target));
    event.target.value = '';
  });
}
$('stop').onclick = () => {
  worker.postMessage({type: 'stop'});
  $('stop').disabled = true;
};
$('download-all').onclick = downloadAll;
