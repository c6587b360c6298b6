// The web build's frames under Node against the native build's: the scene on
// the fixed test pattern, from the module with threads (1 and 4 drawing
// threads) and the one without, at scale 1 and 2, byte for byte the frames
// that web-frames renders natively on one thread.
//   BX_NATIVE_BIN (default build/bin), BX_WEB_OUT (default out/web)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const nativeBin = process.env.BX_NATIVE_BIN || path.join(root, 'build/bin');
const webOut = process.env.BX_WEB_OUT || path.join(root, 'out/web');
const FRAMES = 6;

const cases = [
  { module: 'ondrel-mt.js', threads: 1, scale: 1 },
  { module: 'ondrel-mt.js', threads: 4, scale: 1 },
  { module: 'ondrel-mt.js', threads: 4, scale: 2 },
  { module: 'ondrel-mt.js', threads: 1, scale: 2 },
  { module: 'ondrel-st.js', threads: 1, scale: 1 },
  { module: 'ondrel-st.js', threads: 1, scale: 2 },
];

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'ondrel-frames-'));
process.on('exit', () => fs.rmSync(tmp, { recursive: true, force: true }));

// web-frames runs from a copy in the temporary folder, with the plug-in's
// files beside it, so the settings file the plug-in writes goes there too.
const nativeDir = path.join(tmp, 'native');
fs.mkdirSync(nativeDir);
for (const f of ['web-frames', 'ondrel.bxo', 'walls.bxo', 'chrome.pcx', 'lattice.pcx', 'tunnel.pcx', 'portal.bmp',
  'halo.bmp', 'ondrel.tab'])
  fs.copyFileSync(path.join(nativeBin, f), path.join(nativeDir, f));
fs.chmodSync(path.join(nativeDir, 'web-frames'), 0o755);

const native = new Map();
function nativeFrames(scale) {
  if (!native.has(scale)) {
    const file = path.join(tmp, `native-${scale}.raw`);
    execFileSync(path.join(nativeDir, 'web-frames'), [file, '1', String(scale), String(FRAMES)]);
    native.set(scale, fs.readFileSync(file));
  }
  return native.get(scale);
}

for (const c of cases) {
  test(`${c.module} at ${c.threads} thread(s), scale ${c.scale}: the native frames byte for byte`, () => {
    const file = path.join(tmp, `${c.module}-${c.threads}-${c.scale}.raw`);
    execFileSync(process.execPath, ['--no-experimental-fetch', path.join(root, 'web/tests/render_frames.cjs'),
      path.join(webOut, c.module), String(c.threads), String(c.scale), String(FRAMES), file], { stdio: 'inherit' });
    const web = fs.readFileSync(file), expected = nativeFrames(c.scale);
    const frameBytes = 640 * c.scale * 480 * c.scale * 2;
    assert.equal(expected.length, FRAMES * frameBytes, 'native frame size');
    assert.equal(web.length, expected.length, 'web frame size');
    for (let f = 0; f < FRAMES; ++f) {
      const a = web.subarray(f * frameBytes, (f + 1) * frameBytes), b = expected.subarray(f * frameBytes, (f + 1) * frameBytes);
      if (!a.equals(b)) {
        let differ = 0;
        for (let i = 0; i < a.length; i += 2) differ += a.readUInt16LE(i) !== b.readUInt16LE(i);
        assert.fail(`frame ${f}: ${differ} of ${frameBytes / 2} pixels differ from the native frame`);
      }
    }
    // The pattern moves the scene: consecutive frames differ.
    assert.ok(!web.subarray(0, frameBytes).equals(web.subarray(frameBytes, 2 * frameBytes)), 'the picture moves');
  });
}
