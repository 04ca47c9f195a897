'use strict';
// The app's Library tab against a real player with a real library made in
// the test: a search shows results while it is typed (a query with or
// without its accents finds the same song, an answer that comes late for
// letters typed before is dropped), long results come in pages as they are
// scrolled, a result is added or queued and an album's song played (each
// checked through the player's own XML answers), the keys walk it, axe-core
// finds nothing in its states, and a player out of reach or without a
// library is said so.
const assert = require('assert/strict');
const { ask, until, openApp, sleep, xmlField, xmlFields } = require('./lib/app');
const { axeViolations } = require('./lib/axe');
const { kLibrarySongs, kScaleStudies, startLibraryPlayer } = require('./lib/library');

const kDesktop = { viewport: { width: 1280, height: 800 } };
const kPhone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };
// Slower than the app's wait before it searches, as a person types.
const kTypingDelayMs = 60;
const kPageRows = 40;
const kArtists = ['(no artist)', 'Ampersand & Sons', 'Chœur des Ondes', 'Metronome Quartet', 'The Test Tones'];

const note = (page) => page.locator('#library-note').textContent();
const resultTitles = (page) => page.locator('#library-list .lib-item .title').allTextContents();
const resultIds = (page) => page.locator('#library-list .lib-item').evaluateAll(
  (items) => items.map((item) => item.dataset.id));

async function untilNote(page, text, what) {
  await until(async () => (await note(page)) === text, `${what}: "${text}"`);
}

async function openLibrary(page) {
  await page.getByRole('tab', { name: 'Library' }).click();
  await untilNote(page, `${kArtists.length} artists`, 'the artists listed');
}

// The search box emptied (unless more is set), then text typed into it key
// by key; resolves once the list shows the answer to what the box then
// holds (the list is busy from the moment a list is asked for until its
// answer is drawn).
async function typeSearch(page, text, { more = false } = {}) {
  const box = page.getByRole('searchbox', { name: 'Search the library' });
  if (!more) await box.fill('');
  const whole = ((more ? await box.inputValue() : '') + text).trim();
  const asked = whole ? `action=search&q=${encodeURIComponent(whole)}&offset=0&`
    : 'action=browse&kind=artists&offset=0&';
  const answered = page.waitForResponse((response) => response.url().includes(asked));
  await box.pressSequentially(text, { delay: kTypingDelayMs });
  await answered;
  await until(async () => !(await page.locator('#library-list').getAttribute('aria-busy')), `"${whole}" shown`);
}

// The file names of the playlist, in order.
async function playlistFiles(player) {
  return xmlFields(await ask(player, '?action=playlist&info=filename'), 'song_filename');
}

const fileOf = (title) => kLibrarySongs.find((song) => song.title === title).file;
const endsWithFile = (name, title) => name.endsWith(`/${fileOf(title)}`);

const tests = [{
  name: 'library tab on a phone: results while typing, with or without accents, late answers dropped, pages as it scrolls, add and queue, a player out of reach',
  async run(ctx) {
    const player = await startLibraryPlayer(ctx);
    const browser = await ctx.browser();
    const { page, requests, errors } = await openApp(browser, player, kPhone);
    await openLibrary(page);
    assert.deepEqual(await resultTitles(page), kArtists);

    // Two letters in, with no key to send it, the song is there; the
    // whole word finds it alone.
    await typeSearch(page, 'Zü');
    assert.ok((await resultTitles(page)).includes('Été à Zürich'), 'a result while typing');
    await typeSearch(page, 'rich', { more: true });
    assert.equal(await note(page), '1 song found', 'the whole word');
    assert.deepEqual(await resultTitles(page), ['Été à Zürich']);
    const accented = await resultIds(page);
    for (const plain of ['zurich', 'ete a zu']) {
      await typeSearch(page, plain);
      assert.deepEqual(await resultIds(page), accented, `"${plain}" finds the same song`);
    }

    // The answer for "s" is held back until after the one for "saw": the
    // list stays that of "saw".
    let heldSent = false;
    await page.route(/[?&]action=search&q=s&/, async (route) => {
      await sleep(1500);
      await route.continue();
      heldSent = true;
    });
    const box = page.getByRole('searchbox', { name: 'Search the library' });
    await box.fill('');
    await box.pressSequentially('s');
    await page.waitForRequest((request) => /[?&]action=search&q=s&/.test(request.url()));
    await typeSearch(page, 'aw', { more: true });
    assert.equal(await note(page), '1 song found', '"saw"');
    await until(() => heldSent, 'the held answer for "s" sent');
    await sleep(500);
    assert.deepEqual(await resultTitles(page), ['Saw Blade Serenade'], 'the late answer for "s" was shown');
    await page.unroute(/[?&]action=search&q=s&/);

    // One page first; the rest once the list is scrolled to its end.
    await typeSearch(page, 'scale');
    assert.equal(await note(page), `${kScaleStudies} songs found`, 'the long search');
    assert.equal((await resultTitles(page)).length, kPageRows, 'the first page');
    await page.locator('#library-scroller').evaluate((box) => { box.scrollTop = box.scrollHeight; });
    await until(async () => (await resultTitles(page)).length === kScaleStudies, 'the second page');
    assert.ok(requests.some((r) => /action=search&q=scale&offset=40&limit=40&/.test(r.url)),
              'the second page asked by offset and limit');

    // Add appends the song; Queue appends it and queues its position.
    const before = await playlistFiles(player);
    await typeSearch(page, 'quiet');
    await page.getByRole('button', { name: 'Add to the playlist: Quiet Interval' }).click();
    await until(async () => (await playlistFiles(player)).length === before.length + 1, 'added');
    assert.ok(endsWithFile((await playlistFiles(player)).at(-1), 'Quiet Interval'));
    await until(async () => (await page.locator('#toast').textContent()) === 'Added: Quiet Interval', 'the toast');
    await typeSearch(page, 'low hum');
    await page.getByRole('button', { name: 'Queue next: Low Hum' }).click();
    await until(async () => (await playlistFiles(player)).length === before.length + 2, 'queued');
    assert.ok(endsWithFile((await playlistFiles(player)).at(-1), 'Low Hum'));
    assert.deepEqual(xmlFields(await ask(player, '?action=show_queue&info=id'), 'playlist_id'),
                     [String(before.length + 1)]);
    await until(async () => (await page.locator('#queue-count').textContent()) === '1', 'the queue badge');

    // A player that cannot be reached is said so, and Try again asks anew
    // once it is back.
    await player.stop();
    await page.getByRole('searchbox', { name: 'Search the library' }).fill('ondes');
    await untilNote(page, 'The player cannot be reached.', 'the player stopped');
    const retry = page.getByRole('button', { name: 'Try again' });
    assert.ok(await retry.isVisible());
    await player.restart();
    await retry.click();
    await untilNote(page, '2 songs found', 'the search asked again');
    assert.equal(await retry.isVisible(), false);
    assert.deepEqual(errors, []);
  },
}, {
  name: 'library tab on a desktop: artists, albums, an album\'s songs, play from an album, the keys, axe-core in each state',
  async run(ctx) {
    const player = await startLibraryPlayer(ctx);
    const browser = await ctx.browser();
    // axe-core is put in past the page's policy.
    const { page, errors } = await openApp(browser, player, { ...kDesktop, bypassCSP: true });
    const found = [];
    const checkAxe = async (state) => {
      for (const line of await axeViolations(page)) found.push(`${state}: ${line}`);
    };
    // The side views stand beside the list: Playlist and Library are the
    // only tabs, and the arrows go between them.
    await page.getByRole('tab', { name: 'Playlist' }).focus();
    for (const tab of ['library', 'playlist']) {
      await page.keyboard.press('ArrowRight');
      assert.equal(await page.locator('#app').getAttribute('data-tab'), tab);
    }
    await openLibrary(page);
    await checkAxe('artists');
    const open = (name) => page.locator('#library-list .lib-open', { has: page.locator('.title', { hasText: name }) });
    // A name with "&" goes whole to the player; markup in a title is text.
    await open('Ampersand & Sons').click();
    await untilNote(page, '1 album of Ampersand & Sons', 'the albums of a name with "&"');
    await open('Workshop').click();
    await untilNote(page, '2 songs', 'the songs of Workshop');
    assert.deepEqual((await resultTitles(page)).sort(), ['Rock & Roll <Live>', 'Saw Blade Serenade']);
    await page.getByRole('button', { name: 'Artists' }).click();
    await untilNote(page, `${kArtists.length} artists`, 'back to the artists by the path');
    // The songs without tags are under no artist and no album.
    await open('(no artist)').click();
    await untilNote(page, '1 album of (no artist)', 'the albums of no artist');
    await open('(no album)').click();
    await untilNote(page, '1 song', 'the songs of no album');
    assert.deepEqual(await resultTitles(page), ['Untagged Hum']);
    assert.equal(await page.locator('#library-path').innerText(), 'Artists\n›\n(no artist)\n›\n(no album)');
    await page.getByRole('button', { name: 'Artists' }).click();
    await untilNote(page, `${kArtists.length} artists`, 'back to the artists again');
    await open('The Test Tones').click();
    await untilNote(page, '2 albums of The Test Tones', 'the albums');
    assert.deepEqual(await resultTitles(page), ['Drones', 'Sine Studies']);
    await checkAxe('albums');
    await open('Sine Studies').click();
    await untilNote(page, '2 songs', 'the album\'s songs');
    assert.deepEqual((await resultTitles(page)).sort(), ['Concert Pitch', 'Morning Sine']);
    assert.deepEqual(await page.locator('#library-path').innerText(), 'Artists\n›\nThe Test Tones\n›\nSine Studies');
    await checkAxe('an album\'s songs');

    // Play adds the song and plays that new entry.
    const length = Number(xmlField(await ask(player, '?action=status'), 'pl_length'));
    await page.getByRole('button', { name: /^Play Morning Sine/ }).click();
    await until(async () => {
      const status = await ask(player, '?action=status');
      return xmlField(status, 'state') === 'play' && Number(xmlField(status, 'position')) === length
        && Number(xmlField(status, 'pl_length')) === length + 1;
    }, 'the album\'s song playing as a new entry');
    assert.ok(endsWithFile((await playlistFiles(player)).at(-1), 'Morning Sine'));
    await until(async () => (await page.locator('#now-title').textContent()) === 'Morning Sine', 'now playing');

    // One tab stop; the arrows walk rows and a song's buttons; Escape goes
    // back a level to the row that was opened.
    assert.equal(await page.locator('#library-list [tabindex="0"]').count(), 1, 'tab stops in the list');
    const focused = () => page.evaluate(() => document.activeElement.getAttribute('aria-label')
      || document.activeElement.querySelector('.title').textContent);
    await page.getByRole('searchbox', { name: 'Search the library' }).focus();
    await page.keyboard.press('ArrowDown');
    const first = (await resultTitles(page))[0];
    assert.equal(await focused(), first);
    await page.keyboard.press('ArrowRight');
    assert.equal(await focused(), `Add to the playlist: ${first}`);
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(), `Add to the playlist: ${(await resultTitles(page))[1]}`);
    await page.keyboard.press('Escape');
    await untilNote(page, '2 albums of The Test Tones', 'Escape: the albums');
    await until(async () => (await focused()) === 'Sine Studies', 'the album opened before focused');
    await page.keyboard.press('Escape');
    await untilNote(page, `${kArtists.length} artists`, 'Escape: the artists');
    await until(async () => (await focused()) === 'The Test Tones', 'the artist opened before focused');
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'library-search', 'up from the first');

    await typeSearch(page, 'sine');
    assert.ok((await resultTitles(page)).includes('Morning Sine'), 'a search');
    await checkAxe('search results');
    await typeSearch(page, 'xyzzy');
    assert.equal(await note(page), 'Nothing in the library matches \u201cxyzzy\u201d.', 'nothing found');
    assert.equal(await page.locator('#library-list .lib-item').count(), 0);
    await checkAxe('nothing found');
    // An emptied box goes back to browsing.
    await typeSearch(page, '');
    assert.equal(await note(page), `${kArtists.length} artists`, 'the search emptied');
    assert.deepEqual(found, [], 'axe-core');
    assert.deepEqual(errors, []);
  },
}, {
  name: 'library tab without a library: the player\'s answer in plain words, and axe-core finds nothing',
  async run(ctx) {
    // A playlist file alone gives the player no library folder.
    const player = await ctx.startPlayer({ entries: 3 });
    assert.equal(xmlField(await ask(player, '?action=search&q=a'), 'info'), 'Music Library Not Available');
    const browser = await ctx.browser();
    const { page, errors } = await openApp(browser, player, { ...kPhone, bypassCSP: true });
    await page.getByRole('tab', { name: 'Library' }).click();
    await until(async () => (await note(page)).startsWith('The player keeps no library.'), 'the message');
    await page.getByRole('button', { name: 'Try again' }).waitFor();
    await typeSearch(page, 'zu');
    assert.match(await note(page), /^The player keeps no library\./);
    assert.ok(await page.getByRole('button', { name: 'Try again' }).isVisible());
    assert.deepEqual(await axeViolations(page), [], 'axe-core');
    assert.deepEqual(errors, []);
  },
}];

module.exports = { tests };
