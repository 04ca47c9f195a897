'use strict';
// The web app with a long playlist at a desktop and a phone width, light
// and dark, playing, paused and disconnected; playing a song with cover
// art, and a reorder in the middle of its drag; and a song's menu, the
// queue, the block list and the login form on a phone: the screenshots are kept for a look by eye, and what can
// be measured is checked (the current song on screen, nothing wider than the
// screen, touch targets a finger can hit).
const assert = require('assert/strict');
const path = require('path');
const {
  ask, until, openApp, xmlField, startLongPlaylist, kAppSongs, kLongSongs, kExtendedFormat,
} = require('./lib/app');
const { mouseDrag, touchDrag } = require('./lib/drag');

const kEntries = 10000;
const kCurrent = 4321;
const kMinTouchPx = 44;
const kMinTextPx = 12;

const kDesktop = { viewport: { width: 1280, height: 800 } };
const kPhone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const kDevices = ['light', 'dark'].flatMap((colorScheme) => [
  { name: `desktop-${colorScheme}`, phone: false, options: { ...kDesktop, colorScheme } },
  { name: `phone-${colorScheme}`, phone: true, options: { ...kPhone, colorScheme } },
]);

function measure(page) {
  return page.evaluate(() => {
    const list = document.getElementById('list').getBoundingClientRect();
    const current = document.querySelector('#list .row.current:not([hidden])');
    const box = current && current.getBoundingClientRect();
    const small = [];
    for (const element of document.querySelectorAll('button, input')) {
      const r = element.getBoundingClientRect();
      if (r.width === 0 || element.closest('[hidden]')) continue;
      if (Math.min(r.width, r.height) < 44) small.push(`${element.id || element.className || element.tagName} ${Math.round(r.width)}x${Math.round(r.height)}`);
    }
    const texts = Array.from(document.querySelectorAll('#list .row:not([hidden]) .sub, #list .row:not([hidden]) .title'),
                             (e) => parseFloat(getComputedStyle(e).fontSize));
    return {
      overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
      currentShown: !!box && box.top >= list.top && box.bottom <= list.bottom,
      currentTitle: current ? current.querySelector('.title').textContent : null,
      small,
      smallestText: Math.min(...texts),
    };
  });
}

async function shoot(ctx, page, name) {
  const file = path.join(ctx.artifacts, `webapp-${name}.png`);
  await page.screenshot({ path: file });
  console.log(`  screenshot: ${file}`);
}

async function untilPlayerLength(player, entries) {
  await until(async () => Number(xmlField(await ask(player, '?action=current&info=id'), 'pl_length')) === entries,
              'the long playlist read again');
}

const tests = [{
  name: 'web app screenshots: a 10,000-entry playlist at desktop and phone widths, light and dark, playing, paused, disconnected',
  timeoutMs: 200000,
  async run(ctx) {
    const player = await startLongPlaylist(ctx, kEntries, kCurrent);
    const browser = await ctx.browser();
    const problems = [];
    const expected = kLongSongs[kCurrent % kLongSongs.length].title;
    for (const device of kDevices) {
      await ask(player, `?action=play&pos=${kCurrent}`);
      const { context, page, errors } = await openApp(browser, player, device.options);
      for (const state of ['playing', 'paused']) {
        if (state === 'paused') {
          await ask(player, '?action=pause');
          await page.getByRole('button', { name: 'Resume', exact: true }).waitFor();
        }
        await until(async () => (await measure(page)).currentTitle === expected
                      && !(await page.locator('#list .row.loading:not([hidden])').count()),
                    `${device.name}: the current row drawn`);
        await until(async () => (await page.locator('#elapsed-text').textContent()) !== '0:00', 'the clock');
        await shoot(ctx, page, `${device.name}-${state}`);
        const look = await measure(page);
        const what = `${device.name}, ${state}`;
        if (!look.currentShown) problems.push(`${what}: the current song is not on screen`);
        if (look.overflow > 0) problems.push(`${what}: ${look.overflow} px wider than the screen`);
        if (look.smallestText < kMinTextPx) problems.push(`${what}: text of ${look.smallestText} px`);
        if (device.phone && look.small.length > 0) {
          problems.push(`${what}: touch targets under ${kMinTouchPx} px: ${look.small.join(', ')}`);
        }
      }
      await player.stop();
      await page.getByRole('button', { name: 'Reconnect now' }).waitFor();
      await shoot(ctx, page, `${device.name}-disconnected`);
      await player.restart();
      await untilPlayerLength(player, kEntries);
      assert.deepEqual(errors, [], `${device.name}: errors on the page`);
      await context.close();
    }
    await player.stop();
    if (problems.length > 0) assert.fail(problems.join('\n'));
  },
}, {
  name: 'web app screenshots: playing a song with cover art at desktop and phone widths, light and dark; a reorder mid-drag',
  timeoutMs: 120000,
  async run(ctx) {
    // Every song but the fourth has a cover of its own in its file.
    const kCovers = [['#ffd166', '#ef476f'], ['#06d6a0', '#118ab2'], ['#f4a261', '#264653'], null,
                     ['#caffbf', '#6a4c93'], ['#ffadad', '#3a0ca3']];
    const songs = kLongSongs.map((song, k) => (kCovers[k]
      ? { ...song, cover: { size: 300, inner: kCovers[k][0], outer: kCovers[k][1] } } : song));
    const player = await ctx.startPlayer({
      songs, settings: { EXTENDED_FORMAT: '$playlist_id$$song_artist$$song_title$$song_album$$song_length$' },
    });
    await ask(player, '?action=play&pos=0');
    await ask(player, '?action=queue&pos=4');
    const browser = await ctx.browser();
    for (const device of kDevices) {
      const { context, page, errors } = await openApp(browser, player, device.options);
      await until(() => page.evaluate((count) => {
        const loaded = (image) => image && !image.hidden && image.complete && image.naturalWidth > 0;
        const rows = document.querySelectorAll('#list .row:not([hidden]) .row-art img:not([hidden])');
        return loaded(document.getElementById('now-art-image')) && [...rows].filter(loaded).length === count;
      }, kCovers.filter(Boolean).length), `${device.name}: the covers shown`);
      await until(async () => (await page.locator('#elapsed-text').textContent()) !== '0:00', 'the clock');
      await shoot(ctx, page, `${device.name}-playing-art`);
      // The second song held by its grip, a row and a half down.
      if (device.name.endsWith('light')) {
        const grip = page.locator('#list .row[data-position="1"] .grip');
        const rowHeight = (await page.locator('#list .row[data-position="1"]').boundingBox()).height;
        const end = await (device.phone ? touchDrag : mouseDrag)(page, grip, 1.5 * rowHeight, { release: false });
        await page.locator('#list .row.dragging').waitFor();
        await shoot(ctx, page, `${device.name}-reordering`);
        await end();
        await until(async () => xmlField(await ask(player, '?action=playlist&info=basic'), 'song_title')
                      === kLongSongs[0].title && !(await page.locator('#list .row.dragging').count()),
                    `${device.name}: the drag ended`);
      }
      assert.deepEqual(errors, [], `${device.name}: errors on the page`);
      await context.close();
    }
  },
}, {
  name: 'web app screenshots: a song\'s menu and the queue and block views on a phone',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kAppSongs, settings: { EXTENDED_FORMAT: kExtendedFormat } });
    for (const query of ['?action=queue&pos=2', '?action=queue&pos=0', '?action=block&pos=1', '?action=play&pos=1']) {
      await ask(player, query);
    }
    const browser = await ctx.browser();
    const { page, context, errors } = await openApp(browser, player, { ...kDevices[1].options, colorScheme: 'light' });
    const more = page.getByRole('button', { name: `More for ${kAppSongs[2].title}`, exact: true });
    await more.click();
    await page.getByRole('menu').waitFor();
    await shoot(ctx, page, 'phone-menu');
    await page.keyboard.press('Escape');
    await page.getByRole('menu').waitFor({ state: 'hidden' });
    for (const [tab, item] of [['Queue', `Remove from the queue: ${kAppSongs[0].title}`],
                               ['Blocked', `Unblock: ${kAppSongs[1].title}`]]) {
      await page.getByRole('tab', { name: new RegExp(`^${tab}`) }).click();
      await page.getByRole('button', { name: item }).waitFor();
      await shoot(ctx, page, `phone-${tab.toLowerCase()}`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  },
}, {
  name: 'web app screenshots: the login form on a phone',
  async run(ctx) {
    const player = await ctx.startPlayer({ settings: { REQUIRE_LOGIN: 1 } });
    const browser = await ctx.browser();
    for (const scheme of ['light', 'dark']) {
      const { page, context } = await openApp(browser, player, { ...kDevices[1].options, colorScheme: scheme });
      await page.getByRole('form', { name: 'Log in to the player' }).waitFor();
      await page.getByLabel('User name').fill('admin');
      await shoot(ctx, page, `phone-login-${scheme}`);
      await context.close();
    }
  },
}];

module.exports = { tests };
