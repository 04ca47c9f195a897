'use strict';
// DNS rebinding: a page whose own host name its maker points at the player's
// address is of the player's origin as far as the browser knows, so the
// refusal of cross-site requests cannot see it. The Host it names still
// tells: the remote answers such a page nothing but a refusal, and its
// script cannot play or read the playlist. A name the user allows works.
const assert = require('assert/strict');
const { launchChromium } = require('./lib/browser');
const { kAppSongs, playerState, until } = require('./lib/app');
const { htmlMessage } = require('./lib/pages');

const kRefused = 'Requests for This Host Name Are Refused';
const kForeign = 'attacker.example';
const kAllowed = 'music.home';

// What a script of the page at origin gets when it asks the remote: the
// answer's status and body, or the fetch's failure.
function fetchFrom(page, path) {
  return page.evaluate(async (target) => {
    try {
      const response = await fetch(target);
      return { status: response.status, body: await response.text() };
    } catch (error) {
      return { failed: String(error) };
    }
  }, path);
}

const tests = [{
  name: 'rebinding: a page from a foreign name that leads to the player cannot play or read the playlist; an allowed name works',
  async run(ctx) {
    const player = await ctx.startPlayer({
      songs: kAppSongs, settings: { ENABLE_LOG: 1, ALLOWED_HOSTS: kAllowed },
    });
    const before = await playerState(player);
    assert.equal(before.status, 'stop');
    // Both names lead to 127.0.0.1, as the attacker's DNS (or the user's
    // local one) would have them.
    const browser = await launchChromium([
      `--host-resolver-rules=MAP ${kForeign} 127.0.0.1, MAP ${kAllowed} 127.0.0.1`,
    ]);
    try {
      const page = await browser.newPage();
      page.setDefaultTimeout(15000);
      const foreign = `http://${kForeign}:${player.port}`;
      // The app itself is refused under that name...
      const shown = await page.goto(`${foreign}/`);
      assert.equal(shown.status(), 200);
      assert.equal(await page.title(), 'Quelvar: Message');
      assert.equal(await htmlMessage(page), kRefused);
      // ...and a script on that origin (what the attacker's page runs once
      // its name leads here) gets only refusals: nothing plays, no path of
      // the playlist comes back.
      for (const path of ['/?action=play', '/?action=playlist&output=xml',
                          '/?action=current&info=filename&output=xml']) {
        const answer = await fetchFrom(page, path);
        assert.equal(answer.status, 200, `${path}: ${JSON.stringify(answer)}`);
        assert.ok(answer.body.includes(kRefused), `${path}: ${answer.body.slice(0, 300)}`);
        for (const song of kAppSongs) {
          assert.ok(!answer.body.includes(song.file), `${path} gave away ${song.file}`);
        }
      }
      assert.deepEqual(await playerState(player), before, 'the player after the foreign page');
      assert.match(player.log(), new RegExp(`for the host "${kForeign}:${player.port}"`));
      assert.ok(player.requestLog().includes('Request: play\n'), 'the refusal is in the request log');

      // A name the user allows (a local DNS name) opens the app, which runs.
      const allowed = await page.goto(`http://${kAllowed}:${player.port}/`);
      assert.equal(allowed.status(), 200);
      assert.equal(await page.title(), 'Quelvar');
      await until(async () => (await page.locator('#list .row').count()) === kAppSongs.length,
                  'the playlist under the allowed name');
      const played = await fetchFrom(page, '/?action=play&output=xml');
      assert.match(played.body, /<status>play<\/status>/);
      assert.equal((await playerState(player)).status, 'play');
    } finally {
      await browser.close().catch(() => {});
    }
    const exit = await player.stop();
    assert.deepEqual(exit, { code: 0, signal: null }, 'exit of the player on SIGTERM');
  },
}];

module.exports = { tests };
