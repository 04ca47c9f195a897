'use strict';
// The web app at / against a real player: it loads and lists the playlist,
// its controls reach the player (checked through the player's XML answers,
// not the app's own view), its state follows the player without a reload,
// and every other path keeps its old answer.
const assert = require('assert/strict');
const {
  kAppSongs, kExtendedFormat, ask, httpGet, xmlField, xmlFields, playerState, until, untilPlayer, openApp,
  shownTitles, songButton, sleep,
} = require('./lib/app');

const kInvalid = '<p id="messageBody">Request Command Is Invalid</p>';

// Counts the request records of the log with this action text.
function logRecords(player, action) {
  return player.requestLog().split('\n').filter((line) => line === `Request: ${action}`).length;
}

async function pollRequests(requests, ms) {
  const before = requests.length;
  await sleep(ms);
  // A player with the status command is polled with it; one without, with
  // current.
  return requests.slice(before)
    .filter((r) => r.url.includes('action=status') || r.url.includes('action=current'));
}

// Makes the page believe it is hidden or shown again, as a switch of tabs
// or a locked phone would.
function setHidden(page, hidden) {
  return page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', { value, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: value ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

const tests = [{
  name: 'web app: served at / only, lists the playlist, plays a tapped song, follows the player while shown',
  async run(ctx) {
    const player = await ctx.startPlayer({
      songs: kAppSongs, settings: { ENABLE_LOG: 1, EXTENDED_FORMAT: kExtendedFormat },
    });
    const browser = await ctx.browser();
    const before = logRecords(player, '');
    const { page, response, requests, errors, violations } = await openApp(browser, player);

    assert.equal(response.status(), 200);
    assert.match(response.headers()['content-type'], /^text\/html/);
    // Its own inline script and style run by their hashes; nothing else
    // does, nothing loads from elsewhere, no other site frames it, and no
    // other type is guessed for it.
    const policy = response.headers()['content-security-policy'];
    assert.match(policy, new RegExp("^default-src 'self'; script-src 'sha256-[A-Za-z0-9+/]{43}='; "
                                    + "style-src 'sha256-[A-Za-z0-9+/]{43}='; img-src 'self' data:; "
                                    + "manifest-src data:; frame-ancestors 'none'$"));
    assert.equal(response.headers()['x-content-type-options'], 'nosniff');
    const body = await response.body();
    // A browser takes gzip: the page comes in its compressed form, the length
    // the compressed one, with its entity tag.
    assert.equal(response.headers()['content-encoding'], 'gzip');
    assert.ok(Number(response.headers()['content-length']) < body.length / 2, 'Content-Length');
    assert.match(response.headers()['etag'], /^"[0-9a-f]{16}-gzip"$/);
    assert.ok(body.length < 100 * 1024, `the page is ${body.length} bytes`);
    assert.equal(await page.title(), 'Quelvar');
    // The root is logged like any request (its action text is empty).
    assert.equal(logRecords(player, ''), before + 1, player.requestLog());

    await until(async () => (await shownTitles(page)).length === kAppSongs.length, 'rows listed');
    assert.deepEqual(await shownTitles(page), kAppSongs.map((song) => song.title));
    // The extended format's fields are shown where the songs have them.
    assert.deepEqual(await page.locator('#list .row .len').allTextContents(), ['5:00', '5:00', '5:00']);
    assert.deepEqual(await page.locator('#list .row .sub').allTextContents(), [
      'The Test Tones · Sine Studies · 1939 · Test Signal',
      'Ampersand & Sons · Sine Studies',
      'Chœur des Ondes · Ondes',
    ]);

    // Everything but the bare root answers as it always has.
    for (const query of ['index.html', 'favicon.ico', '?foo=1', 'x/']) {
      const text = await httpGet(player.url(query));
      assert.ok(text.includes(kInvalid), `/${query}: ${text.slice(0, 200)}`);
    }

    await songButton(page, kAppSongs[2].title).click();
    await untilPlayer(player, { status: 'play', position: 2 }, 'after tapping the third song');
    await until(() => page.locator('#list .row.current .title').textContent()
      .then((text) => text === kAppSongs[2].title), 'the third row marked current');
    assert.equal(await page.locator('#now-title').textContent(), kAppSongs[2].title);

    // The clock moves by itself, with no reload.
    const first = await page.locator('#elapsed-text').textContent();
    await until(async () => (await page.locator('#elapsed-text').textContent()) > first,
                `elapsed time past ${first}`);
    assert.equal(await page.locator('#total-text').textContent(), '5:00');
    await songButton(page, kAppSongs[0].title).click();
    await until(async () => (await page.locator('#now-extra').textContent()) === '1939 · Test Signal',
                'the first song\'s year and genre under its name');

    // Shown, it follows the player through the events stream and polls
    // only now and then beside it; hidden, not at all.
    assert.ok(requests.some((r) => r.url.includes('action=events')), 'an events stream opened');
    const shown = await pollRequests(requests, 3000);
    assert.ok(shown.length <= 1, `${shown.length} polls in 3 s beside the events stream`);
    await setHidden(page, true);
    await sleep(1200);  // one poll may still be on its way
    const hidden = await pollRequests(requests, 3000);
    assert.equal(hidden.length, 0, `${hidden.length} polls in 3 s while hidden`);
    const beforeShown = requests.length;
    await setHidden(page, false);
    await sleep(1500);
    assert.ok(requests.slice(beforeShown).some((r) => /action=(status|current|events)/.test(r.url)),
              'follows the player again once shown');

    // The browser calls the app's requests same-origin, which the refusal of
    // cross-site requests lets through.
    const poll = requests.find((r) => /action=(current|status)/.test(r.url));
    assert.equal((await poll.request.allHeaders())['sec-fetch-site'], 'same-origin');
    // Every request of the app stays on its own origin and asks for XML.
    const origin = player.url('');
    for (const request of requests) {
      assert.ok(request.url.startsWith(origin), request.url);
      // Pictures come as images; everything else as XML.
      if (request.url !== origin && !/[?]action=art&/.test(request.url)) {
        assert.match(request.url, /[?]action=[a-z_]+.*&output=xml$/, request.url);
      }
    }
    assert.deepEqual(errors, []);
    // The app ran all of that under its policy without a violation; a
    // script put into the page as markup (what a song title that ever got
    // in as HTML would be) is refused.
    assert.deepEqual(violations, []);
    await page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.injected = true;';
      document.body.append(script);
    });
    await until(async () => violations.length > 0, 'the injected script refused');
    assert.equal(await page.evaluate(() => window.injected), undefined);
    assert.match(violations[0], /script-src/);
  },
}, {
  name: 'web app: transport, toggles, volume, mute and keys reach the player; every button is named',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kAppSongs, settings: { ENABLE_LOG: 1 } });
    const browser = await ctx.browser();
    const { page, errors } = await openApp(browser, player, { viewport: { width: 1280, height: 900 } });
    const button = (name) => page.getByRole('button', { name, exact: true });
    await until(async () => (await shownTitles(page)).length === 3, 'rows listed');

    const unnamed = await page.evaluate(() => Array.from(document.querySelectorAll('button'))
      .filter((b) => !(b.getAttribute('aria-label') || b.textContent.trim()))
      .map((b) => b.outerHTML.slice(0, 80)));
    assert.deepEqual(unnamed, [], 'buttons without an accessible name');

    // One button: play while stopped, pause while playing, resume while paused.
    await button('Play').click();
    await untilPlayer(player, { status: 'play', position: 0 }, 'Play');
    await button('Pause').click();
    await untilPlayer(player, { status: 'pause' }, 'Pause');
    await button('Resume').click();
    await untilPlayer(player, { status: 'play' }, 'Resume');
    await button('Next').click();
    await untilPlayer(player, { position: 1 }, 'Next');
    await button('Previous').click();
    await untilPlayer(player, { position: 0 }, 'Previous');
    await button('Stop').click();
    await untilPlayer(player, { status: 'stop' }, 'Stop');
    await until(() => button('Play').isVisible(), 'the button says Play again');

    for (const name of ['Shuffle', 'Repeat']) {
      const key = name.toLowerCase();
      await button(name).click();
      await untilPlayer(player, { [key]: '1' }, `${name} on`);
      await until(async () => (await button(name).getAttribute('aria-pressed')) === 'true', `${name} shown on`);
      await button(name).click();
      await untilPlayer(player, { [key]: '0' }, `${name} off`);
      await until(async () => (await button(name).getAttribute('aria-pressed')) === 'false', `${name} shown off`);
    }

    // Keys, with the focus on the page itself, pressed as fast as the
    // player takes them (faster than its answers reach the page).
    await page.locator('#now-title').click();
    await page.keyboard.press('Space');
    await untilPlayer(player, { status: 'play', position: 0 }, 'Space');
    await page.keyboard.press('ArrowRight');
    await untilPlayer(player, { position: 1 }, 'ArrowRight');
    await page.keyboard.press('ArrowLeft');
    await untilPlayer(player, { position: 0 }, 'ArrowLeft');
    await page.keyboard.press('Space');
    await untilPlayer(player, { status: 'pause' }, 'Space again');
    await page.keyboard.press('Space');
    await untilPlayer(player, { status: 'play' }, 'Space to resume');
    await page.keyboard.press('Space');
    await untilPlayer(player, { status: 'pause' }, 'Space to pause again');

    // No answer tells the volume; mute does, by what it keeps: an unmute
    // gives a volume back only when the one muted was above 0.
    const unmuteGivesBack = async () => xmlField(await ask(player, '?action=volume&type=unmute'), 'info') === null;
    const slider = page.getByRole('slider', { name: 'Volume' });
    await slider.fill('0');
    await until(() => logRecords(player, 'volume&pos=0&output=xml') === 1, 'volume 0 sent');
    await ask(player, '?action=volume&type=mute');
    assert.equal(await unmuteGivesBack(), false, 'the player was at volume 0');
    await slider.fill('40');
    await until(() => logRecords(player, 'volume&pos=40&output=xml') === 1, 'volume 40 sent');
    await ask(player, '?action=volume&type=mute');
    assert.equal(await unmuteGivesBack(), true, 'the player was above volume 0');

    // The test's own requests are logged with the same text as the app's.
    const mutes = logRecords(player, 'volume&type=mute&output=xml');
    // The app hears the other client's mute and unmute (pushed or polled)
    // and shows the player unmuted again before its own button is pressed.
    await until(async () => (await page.locator('#mute').getAttribute('aria-pressed')) === 'false',
                'shown unmuted after the other client\'s unmute');
    await button('Mute').click();
    await until(async () => (await page.locator('#mute').getAttribute('aria-pressed')) === 'true', 'shown muted');
    assert.equal(logRecords(player, 'volume&type=mute&output=xml'), mutes + 1);
    const unmutes = logRecords(player, 'volume&type=unmute&output=xml');
    await button('Unmute').click();
    await until(() => logRecords(player, 'volume&type=unmute&output=xml') === unmutes + 1, 'unmute sent');
    await until(async () => (await page.locator('#mute').getAttribute('aria-pressed')) === 'false', 'shown unmuted');
    // The app's unmute took the kept volume back: there is none left.
    assert.equal(await unmuteGivesBack(), false, 'the app unmuted');
    assert.deepEqual(errors, []);
  },
}, {
  name: 'web app: queue, block and unblock from a song\'s menu, remove buttons, load by path, filter',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kAppSongs });
    const browser = await ctx.browser();
    const { page, errors } = await openApp(browser, player, { viewport: { width: 1280, height: 900 } });
    await until(async () => (await shownTitles(page)).length === 3, 'rows listed');
    const menu = async (title, item) => {
      await page.getByRole('button', { name: `More for ${title}`, exact: true }).click();
      await page.getByRole('menuitem', { name: item, exact: true }).click();
    };
    const queued = async () => xmlFields(await ask(player, '?action=show_queue&info=id'), 'playlist_id');
    const blocked = async () => xmlFields(await ask(player, '?action=show_block&info=filename'), 'song_filename')
      .map((name) => name.replace(/^.*\//, ''));

    await menu(kAppSongs[0].title, 'Queue next');
    await until(async () => (await queued()).join() === '0', 'the first song queued');
    const remove = page.getByRole('button', { name: `Remove from the queue: ${kAppSongs[0].title}` });
    await remove.click();
    await until(async () => (await queued()).length === 0, 'the queue empty again');
    await until(async () => !(await remove.isVisible()), 'the queue shown empty');

    await menu(kAppSongs[1].title, 'Block');
    await until(async () => (await blocked()).join() === kAppSongs[1].file, 'the second song blocked');
    await page.getByRole('button', { name: `Unblock: ${kAppSongs[1].title}` }).click();
    await until(async () => (await blocked()).length === 0, 'unblocked from the block list');
    await menu(kAppSongs[2].title, 'Block');
    await until(async () => (await blocked()).join() === kAppSongs[2].file, 'the third song blocked');
    await menu(kAppSongs[2].title, 'Unblock');
    await until(async () => (await blocked()).length === 0, 'unblocked from the menu');

    // A path with spaces, added to the end; then a playlist in its place.
    const song = `${player.root}/music/${kAppSongs[0].file}`;
    await page.getByLabel(/Path of a song or playlist/).fill(song);
    await page.getByRole('button', { name: 'Add song' }).click();
    await untilPlayer(player, { length: 4 }, 'a song added');
    await until(async () => (await shownTitles(page)).length === 4, 'four rows');
    // A path with letters outside ASCII and an "&" goes wholly escaped.
    const named = `${player.root}/music/Zürich & Köln${require('path').extname(song)}`;
    require('fs').copyFileSync(song, named);
    await page.getByLabel(/Path of a song or playlist/).fill(named);
    await page.getByRole('button', { name: 'Add song' }).click();
    await untilPlayer(player, { length: 5 }, 'a song of a non-ASCII path added');
    await until(async () => (await shownTitles(page)).length === 5, 'five rows');
    const list = `${player.root}/music/two.m3u`;
    require('fs').writeFileSync(list, `${kAppSongs[2].file}\n${kAppSongs[1].file}\n`);
    await page.getByLabel(/Path of a song or playlist/).fill(list);
    await page.getByRole('button', { name: 'Replace playlist' }).click();
    await untilPlayer(player, { length: 2 }, 'the playlist replaced');
    await until(async () => (await shownTitles(page)).join('|') === `${kAppSongs[2].title}|${kAppSongs[1].title}`,
                'the new playlist listed');

    await page.getByRole('searchbox', { name: 'Filter the playlist' }).fill('zürich');
    await until(async () => (await shownTitles(page)).join('|') === kAppSongs[2].title, 'one song found');
    await page.getByRole('searchbox', { name: 'Filter the playlist' }).fill('');
    await until(async () => (await shownTitles(page)).length === 2, 'both songs again');

    // Another remote replaces the playlist with one of the same length: the
    // current song tells, and the list is read again.
    require('fs').writeFileSync(list, `${kAppSongs[1].file}\n${kAppSongs[2].file}\n`);
    await ask(player, `?action=load&filename=${list}&type=playlist`);
    await until(async () => (await shownTitles(page)).join('|') === `${kAppSongs[1].title}|${kAppSongs[2].title}`,
                'the replaced playlist listed');
    assert.deepEqual(errors, []);
  },
}, {
  name: 'web app: asks for a login, refuses a wrong password, works with the right one, never puts it in an address',
  async run(ctx) {
    const password = 'SWITCHit';
    const player = await ctx.startPlayer({ songs: kAppSongs, settings: { REQUIRE_LOGIN: 1 } });
    const browser = await ctx.browser();
    const { page, requests, errors } = await openApp(browser, player, {
      viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
    });
    const form = page.getByRole('form', { name: 'Log in to the player' });
    await form.waitFor();
    await page.getByLabel('User name').fill('admin');
    await page.getByLabel('Password').fill(password.toLowerCase());
    await page.getByRole('button', { name: 'Log in' }).click();
    await until(async () => /not accepted/.test(await page.getByRole('alert').textContent()), 'refused');
    assert.ok(await form.isVisible());
    assert.match(await ask(player, '?action=play'), /Log In Is Required Prior to Requests/);

    await page.getByLabel('Password').fill(password);
    await page.getByRole('button', { name: 'Log in' }).click();
    await form.waitFor({ state: 'hidden' });
    await until(async () => (await shownTitles(page)).length === 3, 'rows listed after the login');
    await songButton(page, kAppSongs[0].title).click();
    await untilPlayer(player, { status: 'play', position: 0 }, 'playing after the login');

    const connects = requests.filter((r) => r.url.includes('action=connect'));
    assert.ok(connects.length >= 2, `${connects.length} connect requests`);
    for (const request of requests) {
      assert.ok(!request.url.includes(password) && !request.url.includes(password.toLowerCase())
                && !/password=|username=/.test(request.url), request.url);
    }
    assert.ok(connects.every((r) => /^Basic /.test(r.headers.authorization || '')), 'Basic header');

    await page.getByRole('button', { name: 'Log out' }).click();
    await form.waitFor();
    assert.match(await ask(player, '?action=play'), /Log In Is Required Prior to Requests/);
    assert.deepEqual(errors, []);
  },
}, {
  name: 'web app: an extended format without the position or the artist: the list is read once, not at every poll',
  async run(ctx) {
    // The poll then asks for the basic fields, the pages for the extended
    // ones; the two must not be taken for a playlist changed by someone else.
    const player = await ctx.startPlayer({
      songs: kAppSongs, settings: { EXTENDED_FORMAT: '$song_title$$song_length$' },
    });
    await ask(player, '?action=play&pos=1');
    const browser = await ctx.browser();
    const { page, requests, errors } = await openApp(browser, player);
    await until(async () => (await shownTitles(page)).length === kAppSongs.length, 'rows listed');
    await until(async () => (await page.locator('#now-title').textContent()) === kAppSongs[1].title,
                'the current song shown');
    const reads = () => requests.filter((r) => r.url.includes('action=playlist')).length;
    const before = reads();
    await sleep(3500);
    assert.equal(reads(), before, 'the playlist was read again with nothing changed');
    assert.deepEqual(await shownTitles(page), kAppSongs.map((song) => song.title));
    assert.deepEqual(errors, []);
  },
}, {
  name: 'web app: a read command the player refuses says so where its answer would show',
  async run(ctx) {
    // Every command on but those a case turns off (a missing flag reads as off).
    const kCommands = 30;
    const flags = (off) => Object.fromEntries([['COMMAND_NUM', kCommands],
      ...Array.from({ length: kCommands }, (_, id) => [`COMMAND${id}_ACTIVE`, off.includes(id) ? 0 : 1])]);
    const kDisabled = 'Request Command Is Disabled';
    const cases = [
      { name: 'playlist', off: [7], where: '#list-note' },
      // With status (23) and events (26) the app reads the now-playing state
      // there: all three off.
      { name: 'current', off: [5, 23, 26], where: '#now-artist' },
      { name: 'show_queue', off: [6], where: '#queue-list' },
      { name: 'show_block', off: [9], where: '#block-list' },
    ];
    const browser = await ctx.browser();
    for (const c of cases) {
      const player = await ctx.startPlayer({ songs: kAppSongs, settings: flags(c.off) });
      await ask(player, '?action=play&pos=1');
      const { page, errors, context } = await openApp(browser, player, { viewport: { width: 1280, height: 900 } });
      await until(async () => (await page.locator(c.where).textContent()).includes(kDisabled),
                  `${c.name} refused: told in ${c.where}`);
      if (c.name === 'playlist') {
        assert.deepEqual(await shownTitles(page), [], 'no rows that wait for ever');
      } else {
        await until(async () => (await shownTitles(page)).length === kAppSongs.length, `${c.name}: rows listed`);
      }
      assert.deepEqual(errors, [], c.name);
      await context.close();
    }
  },
}];

module.exports = { tests };
