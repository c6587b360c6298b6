// The page (index.html) in headless Chromium: with the isolation headers it
// takes the build with threads, without them the one without; either way it
// loads, plays the demo song (?demo=1), feeds the spectrum from the audio it
// plays and draws moving pictures on the screen; the scale menu and the pause
// key work, and the scale chosen is kept for the next visit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertMovingPicture, onPage } from './browser.mjs';

for (const isolation of [true, false]) {
  test(`index.html ${isolation ? 'with' : 'without'} the isolation headers plays the demo and draws moving pictures`,
    () => onPage(isolation, async (page, server) => {
      await page.goto(`${server.url}index.html?demo=1&scale=1`);
      // Playing: the song's clock runs, the tap feeds the worker, the spectrum lights up.
      await page.waitForFunction(() => {
        const v = window.ondrel.view;
        return v && v.stats && v.stats.frames > 30 && v.stats.audioFrames > 44100 && v.stats.peak > 0;
      }, null, { timeout: 60000 });
      const view = await page.evaluate(() => ({
        isolated: self.crossOriginIsolated, threaded: window.ondrel.view.threaded,
        playing: !window.ondrel.element.paused && window.ondrel.element.currentTime > 0.5,
        status: document.getElementById('status').textContent,
      }));
      assert.equal(view.isolated, isolation);
      assert.equal(view.threaded, isolation, 'the build with threads exactly when the page is isolated');
      assert.ok(view.playing, view.status);
      const probe = await page.evaluate(() => window.ondrel.view.probe());
      assert.ok(probe.lit > probe.samples / 2, `the picture is lit (${probe.lit} of ${probe.samples} samples)`);
      const screen = page.locator('#screen');
      await assertMovingPicture(page, screen);
      // The scale menu gives the board's larger picture; c pauses as in Winamp.
      await page.selectOption('#scale', '3');
      await page.waitForFunction(() => window.ondrel.view.stats.width === 1920, null, { timeout: 30000 });
      await page.evaluate(() => document.activeElement.blur());
      await page.keyboard.press('c');
      await page.waitForFunction(() => document.getElementById('play').textContent === 'Play', null, { timeout: 10000 });
      // The chosen scale is kept for the next visit.
      await page.goto(`${server.url}index.html`);
      await page.waitForFunction(() => window.ondrel.view && window.ondrel.view.stats && window.ondrel.view.stats.width === 1920,
        null, { timeout: 30000 });
    }));
}
