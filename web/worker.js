// The web edition's worker: converts the dropped files one at a time with the conversion
// module, reading each file a slice at a time from the page's File objects, and hands each
// result (line, report, warnings, document, picture) to the page as soon as it is ready. The
// page stays responsive, and a Stop takes effect between two files.
'use strict';

importScripts('yorl-web.js');

const modulePromise = createYorlModule({
  // A document, piece by piece into one buffer outside the module's memory.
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
  onPictureBegin(width, height, legend) {
    picture = {width, height, legend, pixels: new Uint8ClampedArray(width * height * 4)};
  },
  onPictureRow(y, rgba) {
    picture.pixels.set(rgba, y * picture.width * 4);
  },
});

let picture = null;
let current = -1;
let documentSent = false;
let documentBytes = null;
let documentFilled = 0;
let handingOver = false;  // the document is asked for after its conversion
let stopAsked = false;
const folder = '/files';

// Takes a text the module handed over and frees it.
function takeText(module, pointer) {
  const text = module.UTF8ToString(pointer);
  module._free(pointer);
  return text;
}

// Lets the page's messages (a Stop) in between two files.
function pause() {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

async function convert(request) {
  const module = await modulePromise;
  const FS = module.FS;
  stopAsked = false;
  try {
    FS.unmount(folder);
    FS.rmdir(folder);
  } catch (e) {
    // Nothing mounted yet.
  }
  FS.mkdir(folder);
  FS.mount(FS.filesystems.WORKERFS, {
    blobs: request.files.map((f) => ({name: f.path, data: f.file})),
  }, folder);

  const dropped = request.dropped.map((name) => folder + '/' + name).join('\n');
  const size = module.lengthBytesUTF8(dropped) + 1;
  const text = module._malloc(size);
  module.stringToUTF8(dropped, text, size);
  const batch = module._yorl_batch_begin(text, request.mapFromScenario ? 1 : 0);
  module._free(text);
  if (!batch) {
    postMessage({type: 'failed', reason: 'out of memory'});
    return;
  }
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
    documentSent = false;
    const box = module._yorl_batch_convert(batch, next, 1);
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
    const shown = item.converted ? picture : null;
    picture = null;
    const transfer = [];
    if (document) transfer.push(document);
    if (shown) transfer.push(shown.pixels.buffer);
    postMessage({type: 'item', index: next, item, document, picture: shown}, transfer);
  }
  const summary = takeText(module, module._yorl_batch_summary(batch, next));
  module._yorl_batch_end(batch);
  FS.unmount(folder);
  FS.rmdir(folder);
  postMessage({type: 'done', summary, stopped: next < total, next, total,
               memory: module.HEAPU8.length});
}

onmessage = (event) => {
  const request = event.data;
  if (request.type === 'stop') {
    stopAsked = true;
  } else if (request.type === 'convert') {
    convert(request).catch((error) => postMessage({type: 'failed', reason: String(error)}));
  }
};

modulePromise.then(() => postMessage({type: 'ready'}),
                   (error) => postMessage({type: 'failed', reason: String(error)}));
