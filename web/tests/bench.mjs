// bench.mjs: the web build's speed (tools/web.sh bench), not a test. The
// scene on the fixed test pattern in headless Chromium (bench.html: the
// render worker drawing as fast as it can) against the native build
// (web-frames --time) in the same minutes, at one thread and all threads,
// scale 1 and 3; then the page's whole frame (spectrum, board, present) at
// scale 2 on 4 threads while it plays the demo song.
//   node bench.mjs [FRAMES]
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { browser, root, serve } from './browser.mjs';

const frames = Number(process.argv[2]) || 200;
const nativeBin = process.env.BX_NATIVE_BIN || path.join(root, 'build/bin');
const all = Math.min(16, os.availableParallelism ? os.availableParallelism() : os.cpus().length);

function native(threads, scale) {
  const out = execFileSync(path.join(nativeBin, 'web-frames'), ['--time', String(threads), String(scale), String(frames)]);
  return 1000 / parseFloat(String(out));
}

const server = await serve({ isolation: true });
const context = await browser();
try {
  const page = await context.newPage();
  async function web(threads, scale) {
    await page.goto(`${server.url}bench.html?threads=${threads}&scale=${scale}&frames=${frames}`);
    await page.waitForFunction(() => window.benchResult, null, { timeout: 300000 });
    const r = await page.evaluate(() => window.benchResult);
    if (r.error) throw new Error(r.error);
    return r.fps;
  }
  console.log(`scene on the test pattern, ${frames} frames a run (fps; web as a share of native)`);
  console.log('threads scale   native      web   share');
  for (const scale of [1, 3])
    for (const threads of [1, all]) {
      const n1 = native(threads, scale), w = await web(threads, scale), n2 = native(threads, scale);
      const n = (n1 + n2) / 2;
      console.log(`${String(threads).padStart(7)} ${String(scale).padStart(5)} ${n.toFixed(1).padStart(8)} ` +
        `${w.toFixed(1).padStart(8)} ${((100 * w) / n).toFixed(0).padStart(6)} %`);
    }
  await page.goto(`${server.url}index.html?demo=1&scale=2&threads=4`);
  await page.waitForFunction(() => window.ondrel.view && window.ondrel.view.stats && window.ondrel.view.stats.frames > 240,
    null, { timeout: 120000 });
  const s = await page.evaluate(() => window.ondrel.view.stats);
  console.log(`page, demo song, scale 2, 4 threads: ${s.fps.toFixed(1)} fps, whole frame ${s.frameMs.toFixed(2)} ms ` +
    `(spectrum and board ${s.renderMs.toFixed(2)}, present ${s.presentMs.toFixed(2)})`);
} finally {
  await context.close();
  await server.close();
}
