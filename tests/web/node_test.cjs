// The web edition's module under node against the native command-line tool: every example (as
// itself and, for a scenario, as the map of its scenario), a damaged VARN scenario and a KOLT
// map cut short give the same documents, reports, messages and reasons byte for byte; the
// examples' documents are the golden ones; and a KOLT map of 28 million zero units in a 1 GB
// file converts in under 64 MB of the module's memory, its bytes read a slice at a time.
// Usage: node --no-experimental-fetch node_test.cjs DIST_WEB YORL_CONVERT FIXTURES SOURCE_DIR
'use strict';

const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');

const [distWeb, tool, fixtures, sourceDir] = process.argv.slice(2).map((p) => path.resolve(p));
const createYorlModule = require(path.join(distWeb, 'yorl-web.js'));

let failures = 0;
// The document the module handed over last, piece by piece.
let handed = null;
let filled = 0;
function check(what, test) {
  try {
    test();
    console.log('ok   ' + what);
  } catch (error) {
    ++failures;
    console.log('FAIL ' + what + '\n' + error.message);
  }
}

function takeText(module, pointer) {
  const text = module.UTF8ToString(pointer);
  module._free(pointer);
  return text;
}

function moduleText(module, text) {
  const size = module.lengthBytesUTF8(text) + 1;
  const pointer = module._malloc(size);
  module.stringToUTF8(text, pointer, size);
  return pointer;
}

// Converts the dropped paths one item after the other, each kept in the module's folder root
// (/files unless told) and named by its path below it.
function webBatch(module, dropped, mapFromScenario, roots) {
  const list = module._yorl_dropped_new();
  dropped.forEach((name, i) => {
    const root = moduleText(module, roots ? roots[i] : '/files');
    const path = moduleText(module, name);
    assert.ok(module._yorl_dropped_add(list, root, path));
    module._free(root);
    module._free(path);
  });
  const batch = module._yorl_batch_begin(list, mapFromScenario ? 1 : 0);
  const items = [];
  const total = module._yorl_batch_size(batch);
  for (let i = 0; i < total; ++i) {
    const box = module._yorl_batch_convert(batch, i, 0);
    const item = JSON.parse(module.UTF8ToString(module._yorl_item_json(box)));
    module._yorl_item_document(box);
    item.document = item.documentName ? Buffer.from(handed.buffer, 0, handed.length)
                                      : Buffer.alloc(0);
    module._yorl_item_free(box);
    items.push(item);
  }
  const summary = takeText(module, module._yorl_batch_summary(batch, total));
  module._yorl_batch_end(batch);
  return {items, summary};
}

const scenarioCommand = {'.kos': 'kolt-map-from-scenario', '.scn': 'varn-map-from-scenario'};

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'yorl-web-node-'));
  try {
    const webDir = path.join(work, 'web');
    const nativeDir = path.join(work, 'native');
    const sources = [];
    for (const dir of [webDir, nativeDir]) fs.mkdirSync(dir);
    for (const name of fs.readdirSync(path.join(sourceDir, 'examples')).sort()) {
      sources.push({name, from: path.join(sourceDir, 'examples', name)});
    }
    for (const name of ['damaged.scn', 'short.kol']) {
      sources.push({name, from: path.join(fixtures, name)});
    }
    for (const s of sources) {
      for (const dir of [webDir, nativeDir]) fs.copyFileSync(s.from, path.join(dir, s.name));
    }

    const module = await createYorlModule({
      onDocumentBegin(size) {
        handed = new Uint8Array(size);
        filled = 0;
      },
      onDocumentPiece(piece) {
        handed.set(piece, filled);
        filled += piece.length;
      },
      onDocumentEnd() {
        assert.strictEqual(filled, handed.length);
      },
    });
    module.FS.mkdir('/files');
    module.FS.mount(module.FS.filesystems.NODEFS, {root: webDir}, '/files');

    for (const mapFromScenario of [false, true]) {
      for (const s of sources) {
        const extension = path.extname(s.name);
        if (mapFromScenario && !scenarioCommand[extension]) continue;
        const what = s.name + (mapFromScenario ? ' (map from scenario)' : '');
        const nativeSource = path.join(nativeDir, s.name);
        const args = mapFromScenario ? ['--command', scenarioCommand[extension]] : [];
        // The file named as its user knows it: as the tool names a file given by its name in
        // its own folder.
        const run = spawnSync(tool, ['-j', '1', ...args, s.name], {encoding: 'latin1',
                                                                    cwd: nativeDir});
        assert.ok(fs.existsSync(nativeSource));
        const {items} = webBatch(module, [s.name], mapFromScenario);
        const item = items[0];
        check(what + ': report, messages and reason as the tool gives them', () => {
          assert.strictEqual(item.failed === 1, run.status !== 0);
          assert.ok(!item.report.includes('/files'), item.report);
          assert.strictEqual(Buffer.from(item.output, 'utf8').toString('latin1'), run.stdout);
          assert.strictEqual(Buffer.from(item.messages, 'utf8').toString('latin1'), run.stderr);
          if (item.failed) {
            assert.ok(item.reason.length > 0);
            assert.ok(run.stderr.endsWith(': ' + item.reason + '\n'));
          }
        });
        check(what + ': the document as the tool writes it', () => {
          if (item.failed) {
            assert.strictEqual(item.documentName, '');
            assert.strictEqual(item.document.length, 0);
            return;
          }
          const written = fs.readFileSync(path.join(nativeDir, item.documentName));
          assert.ok(written.equals(item.document), 'the documents differ');
        });
      }
    }

    check('the damaged scenario: its warnings as the tool prints them, and their count', () => {
      const {items} = webBatch(module, ['damaged.scn'], false);
      const item = items[0];
      assert.ok(item.warningCount > 1);
      assert.strictEqual(item.warnings.length, item.warningCount);
      assert.strictEqual(item.warningsText, item.warningCount + ' consistency warnings');
      assert.strictEqual(item.line,
                         'damaged.scn: converted, ' + item.warningCount + ' warnings repaired');
      assert.ok(item.messages.startsWith(item.warnings.map((w) => w + '\n').join('')));
    });

    check('the examples: the golden documents', () => {
      const golden = path.join(sourceDir, 'tests', 'golden');
      const cases = [
        [false, 'conquest.kos', 'kolt_conquest/conquest_YORL_SCN'],
        [true, 'conquest.kos', 'kolt_conquest/conquest_YORL_SCN_M'],
        [false, 'continent.map', 'varn_continent/continent_YORL'],
        [false, 'invasion.scn', 'varn_invasion/invasion_YORL_SCN'],
        [true, 'invasion.scn', 'varn_invasion/invasion_YORL_SCN_M'],
        [false, 'island.kol', 'kolt_island/island_YORL'],
      ];
      for (const [mapFromScenario, name, expected] of cases) {
        const {items} = webBatch(module, [name], mapFromScenario);
        assert.ok(fs.readFileSync(path.join(golden, expected)).equals(items[0].document), name);
      }
    });

    check('a folder: the lines and summary the dialogs show', () => {
      const {items, summary} = webBatch(module, ['.'], false);
      assert.deepStrictEqual(items.map((i) => i.line.split(':')[0]),
                             sources.map((s) => './' + s.name).sort());
      assert.strictEqual(summary, '4 converted, 1 converted with warnings repaired, 1 failed, ' +
                                      '0 skipped');
    });

    check('two files of one name kept in two folders: two items, each its own document', () => {
      fs.mkdirSync(path.join(webDir, 'one'));
      fs.mkdirSync(path.join(webDir, 'two'));
      fs.copyFileSync(path.join(sourceDir, 'examples', 'island.kol'),
                      path.join(webDir, 'one', 'map.kol'));
      fs.copyFileSync(path.join(fixtures, 'short.kol'), path.join(webDir, 'two', 'map.kol'));
      const {items, summary} =
          webBatch(module, ['map.kol', 'map.kol'], false, ['/files/one', '/files/two']);
      assert.strictEqual(items.length, 2);
      assert.strictEqual(items[0].line, 'map.kol: converted');
      assert.ok(fs.readFileSync(path.join(nativeDir, 'island_YORL')).equals(items[0].document));
      assert.ok(items[1].failed === 1 && items[1].line === 'map.kol: ' + items[1].reason,
                items[1].line);
      assert.strictEqual(items[1].messages, 'yorl-convert: map.kol: ' + items[1].reason + '\n');
      assert.strictEqual(summary, '1 converted, 0 converted with warnings repaired, 1 failed, ' +
                                      '0 skipped');
    });

    module.FS.unmount('/files');
    fs.rmSync(webDir, {recursive: true});
    fs.mkdirSync(webDir);
    fs.copyFileSync(path.join(fixtures, 'sparse.kol'), path.join(webDir, 'sparse.kol'));
    module.FS.mount(module.FS.filesystems.NODEFS, {root: webDir}, '/files');
    check('a 1 GB KOLT map converts in under 64 MB of the module\'s memory', () => {
      assert.ok(fs.statSync(path.join(webDir, 'sparse.kol')).size > 1e9);
      const {items} = webBatch(module, ['sparse.kol'], false);
      assert.strictEqual(items[0].line, 'sparse.kol: converted');
      assert.ok(module.HEAPU8.length < 64 * 1024 * 1024,
                'module memory ' + module.HEAPU8.length + ' bytes');
    });
  } finally {
    fs.rmSync(work, {recursive: true, force: true});
  }
  console.log(failures === 0 ? 'all passed' : failures + ' failed');
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(error.stack);
  process.exit(1);
});
