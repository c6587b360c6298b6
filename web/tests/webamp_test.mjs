// The Webamp page (webamp.html) in headless Chromium, with and without the
// isolation headers: Webamp (the pinned version) takes our visualiser through
// its visualiser hook, plays the demo song (?demo=1) and its analyser feeds
// the spectrum; the visualiser window draws moving pictures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertMovingPicture, onPage } from './browser.mjs';

for (const isolation of [true, false]) {
  test(`webamp.html ${isolation ? 'with' : 'without'} the isolation headers plays the demo in our visualiser`,
    () => onPage(isolation, async (page, server) => {
      await page.goto(`${server.url}webamp.html?demo=1`);
      await page.waitForFunction(() => {
        const { view, error } = window.ondrel;
        if (error) return true;
        return view && view.stats && view.stats.frames > 30 && view.stats.audioFrames > 44100 && view.stats.peak > 0;
      }, null, { timeout: 60000 });
      const info = await page.evaluate(() => ({
        error: window.ondrel.error, threaded: window.ondrel.view.threaded,
        status: window.ondrel.webamp.getMediaStatus(),
      }));
      assert.equal(info.error, null);
      assert.equal(info.threaded, isolation, 'the build with threads exactly when the page is isolated');
      assert.equal(info.status, 'PLAYING');
      const screen = page.locator('#ondrel-screen');
      const box = await screen.boundingBox();
      assert.ok(box && box.width > 100 && box.height > 100, `our picture fills the visualiser window (${JSON.stringify(box)})`);
      await assertMovingPicture(page, screen);
    }));
}
