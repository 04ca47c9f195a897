'use strict';
// The web app's reorder and its desktop columns against a real player: a
// row's grip dragged as a person drags it (a mouse pressed, moved in steps
// and let go; a finger on a phone) and Alt with an arrow key move entries
// of the playlist and of the queue, checked through the player's XML lists;
// and on a desktop every column header lines up with its column's cells.
const assert = require('assert/strict');
const {
  kLongSongs, ask, xmlFields, until, openApp, shownTitles, startLongPlaylist,
} = require('./lib/app');
const { middle, mouseDrag, touchDrag } = require('./lib/drag');

const kDesktop = { viewport: { width: 1280, height: 800 } };
const kPhone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };
const kLineUpPx = 2;

// The list after the entry at from moved to to.
function moved(list, from, to) {
  const copy = [...list];
  const [entry] = copy.splice(from, 1);
  copy.splice(to, 0, entry);
  return copy;
}

// The player's titles, its XML escapes read back.
const kEscapes = { '&amp;': '&', '&lt;': '<', '&gt;': '>', '&quot;': '"', '&apos;': "'" };
const playlistTitles = async (player) => xmlFields(await ask(player, '?action=playlist&info=basic'), 'song_title')
  .map((title) => title.replace(/&(amp|lt|gt|quot|apos);/g, (escape) => kEscapes[escape]));
const queuedPositions = async (player) => xmlFields(await ask(player, '?action=show_queue&info=id'), 'playlist_id')
  .map(Number);

// Waits until read() gives want (compared as JSON); the error names what
// was awaited and the last value read.
async function untilEqual(read, want, what) {
  let last;
  try {
    await until(async () => JSON.stringify(last = await read()) === JSON.stringify(want), what);
  } catch (error) {
    throw new Error(`${what}: ${JSON.stringify(last)}, not ${JSON.stringify(want)}`);
  }
}

const rowGrip = (page, position) => page.locator(`#list .row[data-position="${position}"] .grip`);

const tests = [{
  name: 'web app reorder: the playlist by a mouse drag, a finger drag and Alt with an arrow; the playing song stays current',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kLongSongs });
    await ask(player, '?action=play&pos=0');
    let expected = kLongSongs.map((song) => song.title);
    const browser = await ctx.browser();
    const desktop = await openApp(browser, player, kDesktop);
    const page = desktop.page;
    await until(async () => (await shownTitles(page)).length === kLongSongs.length, 'rows listed');
    const rowHeight = (await middle(page.locator('#list .row[data-position="0"]'))).height;

    // The playing entry 0 dragged two rows down.
    await mouseDrag(page, rowGrip(page, 0), 2 * rowHeight);
    expected = moved(expected, 0, 2);
    await untilEqual(() => playlistTitles(player), expected, 'moved 0 to 2 by the mouse');
    const status = await ask(player, '?action=status');
    assert.deepEqual([xmlFields(status, 'position')[0], xmlFields(status, 'state')[0]], ['2', 'play'],
                     'the playing song is still the current one');
    await untilEqual(() => shownTitles(page), expected, 'the list shows the new order');
    await until(async () => (await page.locator('#list .row.current .title').textContent()) === kLongSongs[0].title,
                'the moved song marked current');

    // Alt with up on the focused fifth row: it goes up one.
    await page.locator('#list .row[data-position="4"] .song').focus();
    await page.keyboard.press('Alt+ArrowUp');
    expected = moved(expected, 4, 3);
    await untilEqual(() => playlistTitles(player), expected, 'moved 4 to 3 by Alt+Up');
    const focused = () => page.evaluate(() => document.activeElement.closest('.row')?.dataset.position);
    await until(async () => (await focused()) === '3', 'the focus went with the song');
    await page.keyboard.press('Alt+ArrowDown');
    expected = moved(expected, 3, 4);
    await untilEqual(() => playlistTitles(player), expected, 'moved 3 to 4 by Alt+Down');

    // A finger on a phone: the fourth row two rows down.
    const phone = await openApp(browser, player, kPhone);
    await untilEqual(() => shownTitles(phone.page), expected, 'the phone lists the order');
    const phoneRow = (await middle(phone.page.locator('#list .row[data-position="3"]'))).height;
    await touchDrag(phone.page, rowGrip(phone.page, 3), 2 * phoneRow);
    expected = moved(expected, 3, 5);
    await untilEqual(() => playlistTitles(player), expected, 'moved 3 to 5 by a finger');
    // A drag that ends where it began moves nothing.
    await mouseDrag(page, rowGrip(page, 1), 0);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.deepEqual(await playlistTitles(player), expected, 'a drag back to its place moved something');
    assert.deepEqual([...desktop.errors, ...phone.errors], []);
  },
}, {
  name: 'web app reorder: the queue by a mouse drag and by Alt with an arrow',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kLongSongs });
    let expected = [3, 4, 5];
    for (const position of expected) await ask(player, `?action=queue&pos=${position}`);
    const browser = await ctx.browser();
    const { page, errors } = await openApp(browser, player, kDesktop);
    const items = page.locator('#queue-list .small-item');
    await until(async () => (await items.count()) === 3, 'the queue listed');

    const itemHeight = (await middle(items.first())).height;
    await mouseDrag(page, items.first().locator('.grip'), 2 * itemHeight);
    expected = moved(expected, 0, 2);
    await untilEqual(() => queuedPositions(player), expected, 'moved 0 to 2 by the mouse');
    await until(async () => (await items.first().locator('.title').textContent()) === kLongSongs[expected[0]].title,
                'the queue shown in its new order');

    await items.nth(1).getByRole('button', { name: /^Remove from the queue/ }).focus();
    await page.keyboard.press('Alt+ArrowUp');
    expected = moved(expected, 1, 0);
    await untilEqual(() => queuedPositions(player), expected, 'moved 1 to 0 by Alt+Up');
    assert.deepEqual(errors, []);
  },
}, {
  name: 'web app columns: on a desktop each column header lines up with its cells, with queued and blocked rows, a filter and a scrollbar',
  async run(ctx) {
    const player = await startLongPlaylist(ctx, 60, 1);
    await ask(player, '?action=queue&pos=2');
    await ask(player, '?action=block&pos=3');
    const browser = await ctx.browser();
    const columns = [['pos', '.pos'], ['col-title', '.text'], ['col-artist', '.col-artist'],
                     ['col-album', '.col-album'], ['len', '.len']];
    for (const width of [1280, 1000, 1920]) {
      const { page, context, errors } = await openApp(browser, player, { viewport: { width, height: 800 } });
      await until(async () => (await page.locator('#list .row .marks', { hasText: 'Queued 1' }).count()) > 0
                    && (await page.locator('#list .row.blocked').count()) > 0, `${width} px: rows marked`);
      for (const filter of ['', 'Sine']) {
        await page.getByRole('searchbox', { name: 'Filter the playlist' }).fill(filter);
        await until(async () => (await page.locator('#list .row:not([hidden]):not(.loading)').count()) > 0
                      && (filter === '' || (await page.locator('#list-note').textContent()).includes('found')),
                    `${width} px, filter "${filter}": rows drawn`);
        // The worst distance of each header's edges from its cells' edges.
        const worst = await page.evaluate((pairs) => {
          const head = document.querySelector('.list-head');
          const rows = [...document.querySelectorAll('#list .row:not([hidden])')];
          const result = { rows: rows.length };
          for (const [headClass, cell] of pairs) {
            const h = head.querySelector(`.${headClass}`).getBoundingClientRect();
            for (const edge of ['left', 'right']) {
              const by = Math.max(...rows.map(
                (row) => Math.abs(row.querySelector(`.song ${cell}`).getBoundingClientRect()[edge] - h[edge])));
              result[`${headClass} ${edge}`] = Math.round(by * 10) / 10;
            }
          }
          return result;
        }, columns);
        const what = `${width} px, filter "${filter}"`;
        assert.ok(worst.rows > 3, `${what}: only ${worst.rows} rows`);
        const off = Object.entries(worst).filter(([name, by]) => name !== 'rows' && by > kLineUpPx);
        assert.deepEqual(off.map(([name, by]) => `${name} by ${by} px`), [],
                         `${what}: headers off their cells by more than ${kLineUpPx} px`);
      }
      assert.deepEqual(errors, []);
      await context.close();
    }
  },
}];

module.exports = { tests };
