'use strict';
// The settings page and the playlist page with the shipped stylesheet, at a
// desktop and at a phone width: the pages carry the stylesheet inline, show
// the songs' tags as text, fit the screen's width and use text a person can
// read there. The full-page screenshots are kept for a look by eye.
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { expectHtml } = require('./lib/pages');

// Text smaller than this on the screen, in CSS pixels after the page's zoom,
// is too small to read comfortably on a phone or a desktop.
const kMinReadablePx = 12;

const kDevices = [
  { name: 'desktop', options: { viewport: { width: 1280, height: 900 } } },
  { name: 'phone', options: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
                              deviceScaleFactor: 2 } },
];

const kPages = [
  { name: 'settings', query: '?action=settings', title: 'Quelvar: Settings',
    textSelector: 'p#formPort' },
  { name: 'playlist', query: '?action=playlist', title: 'Quelvar: Playlist',
    textSelector: 'td#Element p#song_title' },
];

// What the page looks like to its reader, measured in the browser.
function measure(page, textSelector) {
  return page.evaluate((selector) => {
    const element = document.querySelector(selector);
    const scale = window.visualViewport ? window.visualViewport.scale : 1;
    return {
      style: Array.from(document.querySelectorAll('style'), (s) => s.textContent).join('\n'),
      background: getComputedStyle(document.body).backgroundColor,
      overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
      textPx: element ? parseFloat(getComputedStyle(element).fontSize) * scale : 0,
      titles: Array.from(document.querySelectorAll('td#Element p#song_title'), (p) => p.textContent),
      artists: Array.from(document.querySelectorAll('td#Element p#song_artist'), (p) => p.textContent),
      commandRadios: document.querySelectorAll('p#formCommand input[type="radio"]').length,
    };
  }, textSelector);
}

function checkLook(look, shown, what, player, stylesheet) {
  assert.ok(look.style.includes(stylesheet.trim()), `${what}: the stylesheet is not copied into the page`);
  assert.notEqual(look.background, 'rgba(0, 0, 0, 0)', `${what}: the stylesheet does not apply`);
  assert.ok(look.overflow <= 0, `${what}: ${look.overflow} px wider than the screen`);
  assert.ok(look.textPx >= kMinReadablePx,
            `${what}: ${shown.textSelector} is ${look.textPx.toFixed(1)} px on the screen`);
  if (shown.name === 'playlist') {
    // Tags with markup characters and with letters beyond ASCII are shown
    // as the text they are.
    assert.deepEqual(look.titles, player.songs.map((song) => song.title), `${what}: titles`);
    assert.deepEqual(look.artists, player.songs.map((song) => song.artist), `${what}: artists`);
  } else {
    // 30 commands since the now-playing and the library commands came.
    assert.equal(look.commandRadios, 60, `${what}: two radio buttons for each of the 30 commands`);
  }
}

const tests = [{
  name: 'screenshots: settings and playlist pages with the shipped stylesheet at desktop and phone widths',
  async run(ctx) {
    const player = await ctx.startPlayer();
    const stylesheet = fs.readFileSync(path.join(player.pluginDir, 'Quelvar_HTML', 'stylesheet.css'), 'utf8');
    const browser = await ctx.browser();
    // Every page is shot and checked even when an earlier one fails, so the
    // screenshots of a fault are there to look at.
    const problems = [];
    for (const device of kDevices) {
      const context = await browser.newContext(device.options);
      const page = await context.newPage();
      page.setDefaultTimeout(15000);
      for (const shown of kPages) {
        const what = `${shown.name} page on the ${device.name}`;
        const response = await page.goto(player.url(shown.query));
        const file = path.join(ctx.artifacts, `${shown.name}-${device.name}.png`);
        await page.screenshot({ path: file, fullPage: true });
        console.log(`  screenshot: ${file}`);
        try {
          assert.equal(response.status(), 200, what);
          await expectHtml(page, response, what, shown.title);
          checkLook(await measure(page, shown.textSelector), shown, what, player, stylesheet);
        } catch (error) {
          problems.push(error.message);
        }
      }
      await context.close();
    }
    const exit = await player.stop();
    if (problems.length > 0) assert.fail(problems.join('\n'));
    assert.deepEqual(exit, { code: 0, signal: null }, 'exit of the player on SIGTERM');
  },
}];

module.exports = { tests };
