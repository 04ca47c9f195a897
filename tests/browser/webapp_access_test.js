'use strict';
// The web app's keys, its accessibility, its playlist edits and its
// disconnected state, against a real player: the keys go where the focus
// is (Space presses a focused button, the list and the tabs take the
// arrows), axe-core finds nothing in the main states, remove and clear
// reach the player, and a stopped player shows as such until it is back.
const assert = require('assert/strict');
const {
  kAppSongs, kExtendedFormat, ask, xmlFields, playerState, until, untilPlayer, openApp, shownTitles,
} = require('./lib/app');
const { axeViolations } = require('./lib/axe');

const kDesktop = { viewport: { width: 1280, height: 800 } };
const kPhone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };

const focusedId = (page) => page.evaluate(() => document.activeElement && (document.activeElement.id
  || document.activeElement.className));

const tests = [{
  name: 'web app keys: Space on a focused button presses it, the list is one tab stop walked by arrows, the tabs take arrows',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kAppSongs, settings: { EXTENDED_FORMAT: kExtendedFormat } });
    const browser = await ctx.browser();
    const { page, errors } = await openApp(browser, player, kDesktop);
    await until(async () => (await shownTitles(page)).length === 3, 'rows listed');
    await ask(player, '?action=play&pos=0');
    await until(async () => (await page.locator('body').getAttribute('data-status')) === 'play', 'shown playing');

    // Space on Shuffle toggles shuffle and leaves playback alone; Space on
    // the page itself still pauses.
    await page.locator('#shuffle').focus();
    await page.keyboard.press('Space');
    await untilPlayer(player, { shuffle: '1' }, 'Space on Shuffle');
    assert.equal((await playerState(player)).status, 'play', 'Space on Shuffle paused playback');
    await page.locator('#now-title').click();
    await page.keyboard.press('Space');
    await untilPlayer(player, { status: 'pause' }, 'Space with no button focused');

    // One tab stop in the list: Tab from the filter's neighbour lands on one
    // row, the arrows walk the rows, Tab leaves the list at once.
    const stops = await page.evaluate(() => document.querySelectorAll('#list [tabindex="0"]').length);
    assert.equal(stops, 1, 'tab stops in the list');
    await page.locator('#jump').focus();
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.closest('.row').dataset.position), '0');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.closest('.row').dataset.position), '2');
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.evaluate(() => document.activeElement.closest('.row').dataset.position), '1');
    // Right reaches the row's menu button; Enter on the song plays it.
    await page.keyboard.press('ArrowRight');
    assert.equal(await focusedId(page), 'more');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Enter');
    await untilPlayer(player, { status: 'play', position: 1 }, 'Enter on the second row');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => Boolean(document.activeElement.closest('#list'))), false,
                 'Tab left the list');

    // The phone's tabs: the arrows go along them and choose.
    const phone = await openApp(browser, player, kPhone);
    await phone.page.getByRole('tab', { name: 'Playlist' }).focus();
    await phone.page.keyboard.press('ArrowRight');
    assert.equal(await phone.page.locator('#app').getAttribute('data-tab'), 'library');
    assert.equal(await focusedId(phone.page), 'tab-library');
    await phone.page.keyboard.press('ArrowLeft');
    await phone.page.keyboard.press('ArrowLeft');
    assert.equal(await phone.page.locator('#app').getAttribute('data-tab'), 'load');
    assert.equal((await playerState(player)).position, 1, 'the arrows on the tabs changed the song');
    // A manifest the browser reads without a complaint, with the icons.
    const cdp = await phone.context.newCDPSession(phone.page);
    const manifest = await until(async () => {
      const answer = await cdp.send('Page.getAppManifest');
      return answer.data ? answer : null;
    }, 'the manifest');
    assert.deepEqual(manifest.errors, [], 'manifest errors');
    const parsed = JSON.parse(manifest.data);
    assert.equal(parsed.display, 'standalone');
    assert.deepEqual(parsed.icons.map((icon) => icon.type), ['image/svg+xml', 'image/png']);
    assert.equal(parsed.start_url, player.url(''));
    assert.deepEqual([...errors, ...phone.errors], []);
  },
}, {
  name: 'web app long titles: the now-playing area wraps them, a row gives its whole title on hover and on a long press',
  async run(ctx) {
    const title = 'An Exceedingly Long Title of a Song That No Phone Could Show on One Line at All, Part Two';
    const songs = [{ ...kAppSongs[0], title, file: '01 Long.flac' }, kAppSongs[1]];
    const player = await ctx.startPlayer({ songs, settings: { EXTENDED_FORMAT: kExtendedFormat } });
    await ask(player, '?action=play&pos=0');
    const browser = await ctx.browser();
    const { page, errors } = await openApp(browser, player, kPhone);
    await until(async () => (await page.locator('#now-title').textContent()) === title, 'the long title shown');
    const now = await page.locator('#now-title').evaluate((e) => ({ lines: e.clientHeight / parseFloat(getComputedStyle(e).lineHeight),
                                                                   cut: e.scrollWidth > e.clientWidth }));
    assert.ok(now.lines >= 2 && !now.cut, `now playing: ${JSON.stringify(now)}`);
    const song = page.locator('#list .row .song').first();
    assert.equal(await song.getAttribute('title'), `${title} \u2014 ${kAppSongs[0].artist} \u2014 ${kAppSongs[0].album}`);
    // A long press shows it whole and plays nothing.
    const box = await song.boundingBox();
    const cdp = await page.context().newCDPSession(page);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    await ask(player, '?action=pause');
    await touch('touchStart', [{ x: box.x + box.width / 2, y: box.y + box.height / 2 }]);
    await new Promise((resolve) => setTimeout(resolve, 800));
    await touch('touchEnd', []);
    await until(async () => (await page.locator('#toast').textContent()).startsWith(title), 'the toast with the title');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal((await playerState(player)).status, 'pause', 'the long press played the song');
    assert.deepEqual(errors, []);
  },
}, {
  name: 'web app accessibility: axe-core finds no violation in the main states, desktop and phone',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kAppSongs, settings: { EXTENDED_FORMAT: kExtendedFormat } });
    await ask(player, '?action=play&pos=1');
    await ask(player, '?action=queue&pos=2');
    const browser = await ctx.browser();
    const found = [];
    for (const [width, options] of [['desktop', kDesktop], ['phone', kPhone]]) {
      for (const colorScheme of ['light', 'dark']) {
        // axe-core is put into the page by the test, which the page's own
        // policy would refuse.
        const { page } = await openApp(browser, player, { ...options, colorScheme, bypassCSP: true });
        await until(async () => (await shownTitles(page)).length === 3, 'rows listed');
        await until(async () => (await page.locator('#now-title').textContent()) === kAppSongs[1].title,
                    'the playing song shown');
        const check = async (state) => {
          for (const line of await axeViolations(page)) found.push(`${width} ${colorScheme} ${state}: ${line}`);
        };
        await check('playing');
        await page.getByRole('button', { name: `More for ${kAppSongs[0].title}`, exact: true }).click();
        await check('menu open');
        await page.keyboard.press('Escape');
        if (width === 'phone') {
          for (const tab of ['Queue', 'Blocked', 'Load']) {
            await page.getByRole('tab', { name: new RegExp(`^${tab}`) }).click();
            await check(`${tab} tab`);
          }
          await page.getByRole('tab', { name: 'Playlist' }).click();
        }
        await page.getByRole('button', { name: 'Clear playlist' }).click();
        await check('clear question');
        await page.getByRole('button', { name: 'Cancel' }).click();
        await page.context().close();
      }
    }
    assert.deepEqual(found, []);
    assert.equal((await playerState(player)).length, 3, 'Cancel cleared the playlist');
  },
}, {
  name: 'web app edits: remove from a song\'s menu and clear after a question reach the player',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kAppSongs });
    const browser = await ctx.browser();
    const { page, errors } = await openApp(browser, player, kPhone);
    await until(async () => (await shownTitles(page)).length === 3, 'rows listed');
    const titles = async () => xmlFields(await ask(player, '?action=playlist&info=basic'), 'song_title');
    const row = (title) => page.locator('#list .row').filter({ has: page.locator('.title', { hasText: title }) });
    const menuItems = async (title) => {
      await page.getByRole('button', { name: `More for ${title}`, exact: true }).click();
      const items = await page.locator('#menu [role="menuitem"]:not([hidden])').allTextContents();
      await page.keyboard.press('Escape');
      return items;
    };

    // Queued and blocked songs are marked in their rows (by another remote
    // too), and the menu offers Block or Unblock as fits.
    await ask(player, '?action=queue&pos=2');
    await ask(player, '?action=block&pos=1');
    await page.getByRole('tab', { name: /^Queue/ }).click();
    await page.getByRole('tab', { name: 'Playlist' }).click();
    await until(async () => (await row(kAppSongs[2].title).locator('.marks').textContent()) === 'Queued 1',
                'the third song marked queued');
    await until(async () => (await row(kAppSongs[1].title).locator('.marks').textContent()) === 'Blocked',
                'the second song marked blocked');
    assert.equal(await row(kAppSongs[0].title).locator('.marks').textContent(), '');
    assert.deepEqual(await menuItems(kAppSongs[1].title), ['Play now', 'Queue next', 'Unblock', 'Remove from the playlist']);
    assert.deepEqual(await menuItems(kAppSongs[0].title), ['Play now', 'Queue next', 'Block', 'Remove from the playlist']);
    await ask(player, '?action=remove_block&id=1');
    await ask(player, '?action=remove_queue&id=2');

    // The player's phrase for a loaded song, in plain words.
    await page.getByRole('tab', { name: 'Load' }).click();
    await page.getByLabel(/Path of a song or playlist/).fill(`${player.root}/music/${kAppSongs[0].file}`);
    await page.getByRole('button', { name: 'Add song' }).click();
    await until(async () => (await page.locator('#load-result').textContent()) === 'Added', 'the load said Added');
    await untilPlayer(player, { length: 4 }, 'the song added');
    await ask(player, '?action=remove&pos=3');
    await page.getByRole('tab', { name: 'Playlist' }).click();
    await until(async () => (await shownTitles(page)).length === 3, 'three rows again');

    await page.getByRole('button', { name: `More for ${kAppSongs[1].title}`, exact: true }).click();
    await page.getByRole('menuitem', { name: 'Remove from the playlist' }).click();
    await until(async () => (await titles()).join('|') === `${kAppSongs[0].title}|${kAppSongs[2].title}`,
                'the second song removed');
    await until(async () => (await shownTitles(page)).length === 2, 'two rows');
    await until(async () => (await page.locator('#toast').textContent()) === `Removed: ${kAppSongs[1].title}`,
                'the toast says what went');

    // The question first; Escape and Cancel keep everything.
    await page.getByRole('button', { name: 'Clear playlist' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    assert.match(await dialog.textContent(), /Clear the playlist\? Its 2 songs go/);
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Clear playlist' }).click();
    await page.getByRole('button', { name: 'Cancel' }).click();
    assert.equal((await playerState(player)).length, 2, 'the playlist kept');
    await page.getByRole('button', { name: 'Clear playlist' }).click();
    await dialog.getByRole('button', { name: 'Clear' }).click();
    await untilPlayer(player, { length: 0 }, 'the playlist cleared');
    await until(async () => (await page.locator('#list-note').textContent()).startsWith('The playlist is empty'),
                'shown empty');
    await until(async () => (await page.locator('#toast').textContent()) === 'Playlist cleared', 'friendly text');
    assert.deepEqual(errors, []);
  },
}, {
  name: 'web app disconnected: a stopped player shows a banner, disabled controls and a stopped clock; a restart recovers',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kAppSongs, settings: { EXTENDED_FORMAT: kExtendedFormat } });
    await ask(player, '?action=play&pos=0');
    const browser = await ctx.browser();
    const { page } = await openApp(browser, player, { ...kPhone, bypassCSP: true });
    await until(async () => (await shownTitles(page)).length === 3, 'rows listed');
    await until(async () => (await page.locator('#elapsed-text').textContent()) !== '0:00', 'the clock runs');

    await player.stop();
    const banner = page.getByRole('alert').filter({ hasText: 'The player cannot be reached.' });
    await banner.waitFor({ timeout: 5000 });
    assert.equal(await page.getByRole('button', { name: 'Next' }).isDisabled(), true, 'Next disabled');
    assert.equal(await page.getByRole('slider', { name: 'Volume' }).isDisabled(), true, 'volume disabled');
    const stopped = await page.locator('#elapsed-text').textContent();
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.equal(await page.locator('#elapsed-text').textContent(), stopped, 'the clock stopped');
    assert.match(await banner.textContent(), /Trying again/);
    assert.deepEqual(await axeViolations(page), [], 'axe-core while disconnected');
    await page.emulateMedia({ colorScheme: 'dark' });
    assert.deepEqual(await axeViolations(page), [], 'axe-core while disconnected, dark');
    await page.emulateMedia({ colorScheme: 'light' });

    // Back on the same port: the Reconnect button (or the next try) finds it.
    await player.restart();
    await page.getByRole('button', { name: 'Reconnect now' }).click().catch(() => {});
    await banner.waitFor({ state: 'hidden', timeout: 10000 });
    assert.equal(await page.getByRole('button', { name: 'Next' }).isDisabled(), false, 'Next enabled again');
    await until(async () => (await shownTitles(page)).length === 3, 'rows listed again');
    await page.getByRole('button', { name: 'Next' }).click();
    await untilPlayer(player, { position: 1 }, 'Next after the restart');
  },
}];

module.exports = { tests };
