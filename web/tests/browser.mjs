// browser.mjs: what the page tests share: the page server (tools/web_serve.mjs
// on a free port of 127.0.0.1, with or without the isolation headers) and
// Debian's Chromium, headless, driven by playwright-core, with an empty
// profile in a temporary folder that closing removes.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webOut = process.env.BX_WEB_OUT || path.join(root, 'out/web');

// Serves out/web; resolves to {url, close()}.
export function serve({ isolation = true } = {}) {
  const args = [path.join(root, 'tools/web_serve.mjs'), webOut, '0'];
  if (!isolation) args.push('--no-isolation');
  const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`the page server ended (${code})`)));
    readline.createInterface({ input: child.stdout }).once('line', (line) => {
      const m = /serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(line);
      if (!m) return reject(new Error(`the page server said: ${line}`));
      resolve({
        url: m[1],
        close: () => new Promise((done) => {
          child.removeAllListeners('exit');
          child.once('exit', done);
          child.kill('SIGTERM');
        }),
      });
    });
  });
}

// Headless Chromium with a new empty profile; resolves to the browser
// context, whose close() also removes the profile.
export async function browser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ondrel-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.BX_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // The sandbox needs an unprivileged user: Chromium refuses it to root.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required',
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
    viewport: { width: 1000, height: 760 },
  });
  const close = context.close.bind(context);
  context.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return context;
}

// What a screenshot of an element shows: its lit pixels (any channel above
// 24) and, against another screenshot, how many pixels changed, decoded by
// the browser itself.
export async function lookAt(page, pngs) {
  return page.evaluate(async (list) => {
    const images = await Promise.all(list.map(async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = c.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      return g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    }));
    const lit = images.map((d) => {
      let n = 0;
      for (let i = 0; i < d.length; i += 4) n += d[i] > 24 || d[i + 1] > 24 || d[i + 2] > 24;
      return n;
    });
    let changed = 0;
    if (images.length > 1 && images[0].length === images[1].length)
      for (let i = 0; i < images[0].length; i += 4)
        changed += Math.abs(images[0][i] - images[1][i]) + Math.abs(images[0][i + 1] - images[1][i + 1]) +
          Math.abs(images[0][i + 2] - images[1][i + 2]) > 24;
    return { lit, changed, pixels: images[0].length / 4 };
  }, pngs.map((b) => b.toString('base64')));
}

// Two screenshots of an element 400 ms apart show a lit, moving picture.
export async function assertMovingPicture(page, locator) {
  const first = await locator.screenshot();
  await page.waitForTimeout(400);
  const second = await locator.screenshot();
  const seen = await lookAt(page, [first, second]);
  assert.ok(seen.lit[0] > seen.pixels / 3, `the picture is on the screen (${seen.lit[0]} of ${seen.pixels} pixels lit)`);
  assert.ok(seen.changed > seen.pixels / 50, `the picture moves (${seen.changed} pixels changed)`);
}

// Runs fn(page, server) on a new page of a new browser and page server (with
// or without the isolation headers), then checks the page threw nothing and
// closes both.
export async function onPage(isolation, fn) {
  const server = await serve({ isolation });
  const context = await browser();
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await fn(page, server);
    assert.deepEqual(errors, [], 'the page threw nothing');
  } finally {
    await context.close();
    await server.close();
  }
}
