'use strict';
// A command opened in the browser runs once. Besides the page, chromium asks
// the same server for /favicon.ico on its own, with the command's address in
// its Referer header; that request must not run the command a second time.
const assert = require('assert/strict');
const { child, expectHtml, expectXml } = require('./lib/pages');

// How long to wait for chromium's own requests after a page has loaded.
const kBrowserRequestsMs = 3000;
const kPollMs = 50;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function records(player) {
  return player.requestLog().split('\n').filter((line) => line.startsWith('Request: '));
}

const tests = [{
  name: 'navigation: one visit of ?action=next&output=html moves the player one song on',
  async run(ctx) {
    const player = await ctx.startPlayer({ settings: { ENABLE_LOG: 1 } });
    const page = await (await ctx.browser()).newPage();
    page.setDefaultTimeout(15000);

    const shown = await page.goto(player.url('?action=next&output=html'));
    await expectHtml(page, shown, 'next', 'Quelvar: Current Song in Winamp');
    assert.equal(await page.textContent('td#Element p#playlist_id'), '1', 'the song the page shows');

    const deadline = Date.now() + kBrowserRequestsMs;
    while (records(player).length < 2 && Date.now() < deadline) await sleep(kPollMs);
    const seen = records(player);

    // Its own favicon request (harmless: "current" moves nothing) comes
    // after the answer has been read.
    const current = await expectXml(page, await page.goto(player.url('?action=current&output=xml')), 'current');
    const position = child(child(child(current, 'songlist'), 'song'), 'playlist_id').text;
    assert.equal(position, '1', `the player's position after one visit; requests logged:\n${seen.join('\n')}`);

    const exit = await player.stop();
    assert.deepEqual(exit, { code: 0, signal: null }, 'exit of the player on SIGTERM');
  },
}];

module.exports = { tests };
