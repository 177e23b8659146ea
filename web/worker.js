// The web edition's worker: converts the dropped files one at a time with the conversion
// module, reading each file in large pieces from the page's File objects, and hands each result
// (line, report, warnings, document, picture) to the page as soon as it is ready. The page
// stays responsive; a Stop takes effect between two files (or the page ends the worker inside a
// long one).
'use strict';

// Why the module cannot start, for the page to say in a sentence.
function unavailable(why, details) {
  postMessage(Object.assign({type: 'unavailable', why}, details));
}

let modulePromise = null;
if (typeof WebAssembly !== 'object') {
  unavailable('no-webassembly');
} else {
  for (const file of ['yorl-web.js', 'fflate.js']) {
    try {
      importScripts(file);
    } catch (error) {
      unavailable('missing', {file});
      break;
    }
  }
}

// The module's code, fetched and compiled as soon as the page opens; a missing or damaged file
// is told apart from a browser that cannot run it.
function instantiateWasm(imports, receive) {
  fetch('yorl-web.wasm', {credentials: 'same-origin'})
      .then((response) => {
        if (!response.ok) throw Object.assign(new Error(), {why: 'missing'});
        return WebAssembly.instantiateStreaming
                   ? WebAssembly.instantiateStreaming(response, imports)
                         .catch((error) => {
                           // A server that gives .wasm another type: compiled from its bytes.
                           if (error instanceof TypeError) {
                             return fetch('yorl-web.wasm').then((again) => again.arrayBuffer())
                                 .then((bytes) => WebAssembly.instantiate(bytes, imports));
                           }
                           throw error;
                         })
                   : response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports));
      })
      .then((made) => receive(made.instance, made.module))
      .catch((error) => {
        if (error.why === 'missing' || error instanceof TypeError) {
          unavailable('missing', {file: 'yorl-web.wasm'});
        } else if (error instanceof WebAssembly.CompileError ||
                   error instanceof WebAssembly.LinkError) {
          unavailable('damaged', {file: 'yorl-web.wasm'});
        } else {
          unavailable('other', {reason: String(error)});
        }
      });
  return {};
}

if (typeof createYorlModule === 'function') {
  modulePromise = createYorlModule({
    instantiateWasm,
    // A document, piece by piece into one buffer outside the module's memory, which is handed
    // to the page as it is (transferred, not copied).
    onDocumentBegin(size) {
      documentBytes = new Uint8Array(size);
      documentFilled = 0;
    },
    onDocumentPiece(piece) {
      documentBytes.set(piece, documentFilled);
      documentFilled += piece.length;
    },
    onDocumentEnd() {
      if (handingOver) return;
      // The document of the file being converted, as soon as it is written (before its picture).
      const bytes = documentBytes.buffer;
      documentBytes = null;
      postMessage({type: 'document', index: current, document: bytes}, [bytes]);
      documentSent = true;
    },
    // The picture of the file being converted, as the module draws it row by row.
    onPictureBegin(width, height, legend, reduced) {
      picture = {width, height, legend, reduced,
                 pixels: new Uint8ClampedArray(width * height * 4)};
    },
    onPictureRow(y, rgba) {
      picture.pixels.set(rgba, y * picture.width * 4);
    },
  });
  modulePromise.then((module) => {
    patchReading(module);
    postMessage({type: 'ready'});
  }, (error) => unavailable('other', {reason: String(error)}));
}

let picture = null;
let current = -1;
let documentSent = false;
let documentBytes = null;
let documentFilled = 0;
let handingOver = false;  // the document is asked for after its conversion
let stopAsked = false;
const folder = '/files';

// ---- Reading the dropped files -------------------------------------------------------------
// The module's file system reads a dropped file through FileReaderSync, by default as many
// bytes as each read asks for (a megabyte at most): one large piece is read instead and the
// next reads are served from it, and a large file's progress is told as it is read.
const kPiece = 16 << 20;
let piece = null;  // {blob, start, bytes}
let reportedAt = 0;

function patchReading(module) {
  const ops = module.FS.filesystems.WORKERFS.stream_ops;
  const reader = new FileReaderSync();
  ops.read = (stream, buffer, offset, length, position) => {
    const blob = stream.node.contents;
    const size = stream.node.size;
    if (position >= size) return 0;
    const end = Math.min(size, position + length);
    if (!piece || piece.blob !== blob || position < piece.start ||
        end > piece.start + piece.bytes.length) {
      if (end - position >= kPiece) {
        // A read larger than a piece goes straight into the module's memory.
        const bytes = new Uint8Array(reader.readAsArrayBuffer(blob.slice(position, end)));
        buffer.set(bytes, offset);
        told(position + bytes.length, size);
        return bytes.length;
      }
      const start = position;
      piece = {blob, start, bytes: new Uint8Array(
                                       reader.readAsArrayBuffer(blob.slice(start, start + kPiece)))};
      told(start + piece.bytes.length, size);
    }
    const from = position - piece.start;
    const count = Math.min(end, piece.start + piece.bytes.length) - position;
    buffer.set(piece.bytes.subarray(from, from + count), offset);
    return count;
  };
}

// Tells the page how much of a large file is read, each time a further part of it is.
function told(read, size) {
  if (size < 4 * kPiece) return;
  const percent = Math.floor(read * 100 / size);
  if (percent < reportedAt + 5 && percent < 100) return;
  reportedAt = percent;
  postMessage({type: 'reading', index: current, percent});
}

// ---- Pictures ------------------------------------------------------------------------------

// The legend entries whose colours the picture holds.
function legendOfPicture(legend, pixels) {
  const words = new Uint32Array(pixels.buffer, pixels.byteOffset, pixels.length / 4);
  const present = new Set();
  let last = -1;
  for (let i = 0; i < words.length; ++i) {
    const word = words[i];
    if (word !== last) {
      present.add(word);
      last = word;
    }
  }
  const probe = new Uint8Array(4);
  const word = new Uint32Array(probe.buffer);
  return legend.filter((entry) => {
    probe[0] = parseInt(entry.colour.slice(1, 3), 16);
    probe[1] = parseInt(entry.colour.slice(3, 5), 16);
    probe[2] = parseInt(entry.colour.slice(5, 7), 16);
    probe[3] = 255;
    return present.has(word[0]);
  });
}

// ---- Zip archives --------------------------------------------------------------------------
// A zip archive chosen or dropped (or found in a chosen folder) stands for a folder of its name
// less ".zip", holding its members in their folders; as in a folder, only the maps and scenarios
// among them count, and only they are unpacked (archives inside it are not opened). An archive
// that cannot be opened, or whose members would take too much memory, fails with the reason.
const kArchiveMost = 2 * 1024 * 1024 * 1024;   // bytes of an archive read
const kUnpackedMost = 1024 * 1024 * 1024;      // bytes of maps and scenarios unpacked from one
const kMembersMost = 10000;                    // members of one archive
const kConverted = /\.(kol|kos|map|scn)$/i;

function isArchive(path) {
  return /\.zip$/i.test(path);
}

// Whether a member's path stays inside the archive's folder: no "..", ".", empty or absolute
// step.
function staysInside(name) {
  return name.split('/').every((step) => step !== '' && step !== '.' && step !== '..');
}

function megabytes(bytes) {
  return Math.round(bytes / (1024 * 1024)) + ' MB';
}

// The members of an archive ({name, blob} each), or the reason it cannot be opened.
function openArchive(file) {
  if (file.size > kArchiveMost) {
    return {reason: 'archive too large to open here (' + megabytes(file.size) + '; at most ' +
                    megabytes(kArchiveMost) + ')'};
  }
  let bytes;
  try {
    bytes = new Uint8Array(new FileReaderSync().readAsArrayBuffer(file));
  } catch (error) {
    return {reason: 'archive cannot be read'};
  }
  const members = [];
  let count = 0;
  let unpacked = 0;
  let problem = '';
  let found;
  try {
    found = fflate.unzipSync(bytes, {filter(info) {
      if (problem) return false;
      if (++count > kMembersMost) {
        problem = 'archive of more than ' + kMembersMost + ' members: not opened';
        return false;
      }
      const name = info.name.replace(/\\/g, '/');
      if (name.endsWith('/')) return false;  // a folder: its files make it
      if (!staysInside(name)) {
        problem = 'archive with a member outside its folder (' + name + '): not opened';
        return false;
      }
      if (!kConverted.test(name)) return false;
      unpacked += info.originalSize;
      if (unpacked > kUnpackedMost) {
        problem = 'archive whose maps and scenarios take more than ' +
                  megabytes(kUnpackedMost) + ' unpacked: not opened';
        return false;
      }
      // Deflate makes at most 1,032 bytes of each byte it reads, and a stored member holds what
      // it packs: a member claiming more than its packed bytes can give is damaged, and refused
      // before any memory is taken for its claim.
      const most = info.compression === 0 ? info.size : info.size * 1032 + 64;
      if (info.originalSize > most) {
        problem = 'archive with a member that claims more than it holds (' + name +
                  '): not opened';
        return false;
      }
      return true;
    }});
  } catch (error) {
    return {reason: 'not a zip archive, or a damaged one'};
  }
  if (problem) return {reason: problem};
  for (const name of Object.keys(found)) {
    members.push({name: name.replace(/\\/g, '/'), blob: new Blob([found[name]])});
    delete found[name];
  }
  if (members.length === 0) return {reason: 'archive without a kol, kos, map or scn file'};
  return {members};
}

// The request's files with each archive in place of its folder, the dropped names with each
// dropped archive's folder, and the archives that could not be opened ({top, path, reason}).
function withArchivesOpened(request) {
  const files = [];
  const failed = [];
  const dropped = request.dropped.slice();
  for (const f of request.files) {
    if (!isArchive(f.path)) {
      files.push(f);
      continue;
    }
    const opened = openArchive(f.file);
    if (opened.reason) {
      files.push(f);
      failed.push({top: f.top, path: f.path, reason: opened.reason});
      continue;
    }
    const folder = f.path.slice(0, -'.zip'.length);
    if (dropped[f.top] === f.path) dropped[f.top] = folder;
    for (const member of opened.members) {
      files.push({top: f.top, path: folder + '/' + member.name, file: member.blob});
    }
  }
  return {files, dropped, failed};
}

// ---- Converting ----------------------------------------------------------------------------

// Takes a text the module handed over and frees it.
function takeText(module, pointer) {
  const text = module.UTF8ToString(pointer);
  module._free(pointer);
  return text;
}

// A text in the module's memory, for the module to read; freed by the caller.
function moduleText(module, text) {
  const size = module.lengthBytesUTF8(text) + 1;
  const pointer = module._malloc(size);
  if (pointer) module.stringToUTF8(text, pointer, size);
  return pointer;
}

// Lets the page's messages (a Stop) in between two files.
function pause() {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

// The batch being converted or the last one, kept with its files until the next one, so that a
// map's picture can be drawn again at full size for its download (between two files while the
// batch runs).
let kept = 0;

async function convert(request) {
  const module = await modulePromise;
  const FS = module.FS;
  stopAsked = false;
  if (kept) {
    module._yorl_batch_end(kept);
    kept = 0;
  }
  try {
    FS.unmount(folder);
    FS.rmdir(folder);
  } catch (e) {
    // Nothing mounted yet.
  }
  // Each dropped item is kept in a folder of its own, numbered in its order, and named to the
  // module by the path its user knows it by.
  const opened = withArchivesOpened(request);
  FS.mkdir(folder);
  FS.mount(FS.filesystems.WORKERFS, {
    blobs: opened.files.map((f) => ({name: f.top + '/' + f.path, data: f.file})),
  }, folder);

  const dropped = module._yorl_dropped_new();
  let batch = 0;
  if (dropped) {
    let added = true;
    opened.dropped.forEach((name, index) => {
      const root = moduleText(module, folder + '/' + index);
      const path = moduleText(module, name);
      added = added && root && path && module._yorl_dropped_add(dropped, root, path);
      module._free(root);
      module._free(path);
    });
    batch = module._yorl_batch_begin(dropped, request.mapFromScenario ? 1 : 0);
    for (const archive of batch ? opened.failed : []) {
      const path = moduleText(module, folder + '/' + archive.top + '/' + archive.path);
      const reason = moduleText(module, archive.reason);
      added = added && path && reason && module._yorl_batch_fail_file(batch, path, reason);
      module._free(path);
      module._free(reason);
    }
    if (!added && batch) {
      module._yorl_batch_end(batch);
      batch = 0;
    }
  }
  if (!batch) {
    postMessage({type: 'failed', reason: 'out of memory'});
    return;
  }
  kept = batch;
  const total = module._yorl_batch_size(batch);
  postMessage({type: 'start', total, caption: takeText(module, module._yorl_batch_caption(batch))});
  let next = 0;
  for (; next < total; ++next) {
    await pause();
    if (stopAsked) break;
    postMessage({type: 'progress', index: next, total,
                 name: takeText(module, module._yorl_batch_name(batch, next))});
    picture = null;
    current = next;
    reportedAt = 0;
    documentSent = false;
    const box = module._yorl_batch_convert(batch, next, 1, request.shown.width,
                                           request.shown.height);
    piece = null;
    if (!box) {
      postMessage({type: 'item', index: next, item: {line: 'out of memory', failed: 1}});
      continue;
    }
    const item = JSON.parse(module.UTF8ToString(module._yorl_item_json(box)));
    let document = null;
    if (item.documentName && !documentSent) {
      handingOver = true;
      module._yorl_item_document(box);
      handingOver = false;
      document = documentBytes.buffer;
      documentBytes = null;
    }
    module._yorl_item_free(box);
    // The picture as the page shows it (drawn at that size by the module).
    const shown = item.converted ? picture : null;
    picture = null;
    const transfer = [];
    if (document) transfer.push(document);
    if (shown) {
      shown.legend = legendOfPicture(shown.legend, shown.pixels);
      transfer.push(shown.pixels.buffer);
    }
    postMessage({type: 'item', index: next, item, document, picture: shown,
                 memory: module.HEAPU8.length}, transfer);
  }
  const summary = takeText(module, module._yorl_batch_summary(batch, next));
  postMessage({type: 'done', summary, stopped: next < total, next, total,
               memory: module.HEAPU8.length});
}

// The PNG of an item's picture at full size, as the tool draws it beside the document: the
// item converted again (its document is not handed over twice).
async function fullPicture(index) {
  const module = await modulePromise;
  if (!kept) return null;
  picture = null;
  handingOver = true;
  const box = module._yorl_batch_convert_again(kept, index);
  handingOver = false;
  documentBytes = null;
  if (box) module._yorl_item_free(box);
  const full = picture;
  picture = null;
  if (!full) return null;
  const canvas = new OffscreenCanvas(full.width, full.height);
  canvas.getContext('2d').putImageData(new ImageData(full.pixels, full.width, full.height), 0, 0);
  return canvas.convertToBlob({type: 'image/png'});
}

onmessage = (event) => {
  const request = event.data;
  if (request.type === 'stop') {
    stopAsked = true;
  } else if (request.type === 'convert') {
    convert(request).catch((error) => postMessage({type: 'failed', reason: String(error)}));
  } else if (request.type === 'picture') {
    fullPicture(request.index)
        .then((blob) => postMessage({type: 'picture', index: request.index, blob}),
              () => postMessage({type: 'picture', index: request.index, blob: null}));
  } else if (request.type === 'summary') {
    // The summary of a batch whose worker was ended inside a file.
    modulePromise.then((module) => {
      const c = request.counts;
      const summary = takeText(module, module._yorl_summary(c.converted, c.warned, c.failed,
                                                            c.skipped, c.notReached));
      postMessage({type: 'done', summary, stopped: true, memory: module.HEAPU8.length});
    });
  }
};
