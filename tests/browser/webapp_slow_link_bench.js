'use strict';
// Benchmark, printed and never asserted: the web app on a slow link (400 ms
// each way's latency, 400 kbit/s, set through the browser's own network
// emulation) at a phone's size, with a 10,000-entry playlist:
//   - the time from the start of the load to the current song's title shown,
//     and to the first rows drawn with their songs;
//   - the share of the rows on screen still "…" while the list scrolls at
//     1,200 px/s for 15 s from the current song;
//   - the time from a tap on Next to the next song's title;
//   - the first two again on a second visit (a reload), which may take the
//     page from the browser's cache.
// With QUELVAR_BENCH_BEFORE_PLUGIN naming another gen_quelvar.so (one built
// from an older tree), the same is measured with it first, for a before and
// after side by side.
const { startLongPlaylist, kLongSongs } = require('./lib/app');

const kEntries = 10000;
const kCurrent = 4321;
const kLatencyMs = 400;
const kBytesPerSecond = 400 * 1000 / 8;
const kScrollPxPerSecond = 1200;
const kScrollMs = 15000;
const kPhone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };

// Marks, from the start of the navigation, when the title shows (the one
// given, or on a second visit the one the visit before left in the
// session's storage) and when the first row is drawn with its song.
function watchMarks(title) {
  window.marks = {};
  const awaited = sessionStorage.getItem('bench.title') || title;
  const check = () => {
    const now = performance.now();
    const shown = document.getElementById('now-title');
    if (!window.marks.current && shown && shown.textContent === awaited) window.marks.current = now;
    if (!window.marks.rows && document.querySelector('#list .row:not(.loading):not([hidden])')) {
      window.marks.rows = now;
    }
    if (!window.marks.current || !window.marks.rows) requestAnimationFrame(check);
  };
  requestAnimationFrame(check);
}

async function measure(browser, player) {
  const context = await browser.newContext(kPhone);
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: kLatencyMs, downloadThroughput: kBytesPerSecond, uploadThroughput: kBytesPerSecond,
  });
  await page.addInitScript(watchMarks, kLongSongs[kCurrent % kLongSongs.length].title);
  await page.goto(player.url(''));
  await page.waitForFunction(() => window.marks.current && window.marks.rows);
  const marks = await page.evaluate(() => window.marks);

  const scrolled = await page.evaluate(async ({ speed, ms }) => {
    const list = document.getElementById('list');
    const box = list.getBoundingClientRect();
    const rowHeight = list.querySelector('.row').getBoundingClientRect().height;
    let shown = 0;
    let loading = 0;
    const start = performance.now();
    const top = list.scrollTop;
    let last = start;
    await new Promise((resolve) => {
      const step = (now) => {
        list.scrollTop += (speed * (now - last)) / 1000;
        last = now;
        for (const row of list.querySelectorAll('.row:not([hidden])')) {
          const r = row.getBoundingClientRect();
          if (r.bottom <= box.top || r.top >= box.bottom) continue;
          ++shown;
          if (row.classList.contains('loading')) ++loading;
        }
        if (now - start < ms) requestAnimationFrame(step); else resolve();
      };
      requestAnimationFrame(step);
    });
    // How far it went, in rows: a share of a list that did not move would
    // say nothing.
    return { share: shown ? loading / shown : 0, rows: Math.round((list.scrollTop - top) / rowHeight) };
  }, { speed: kScrollPxPerSecond, ms: kScrollMs });

  const nextTitle = kLongSongs[(kCurrent + 1) % kLongSongs.length].title;
  const nextMs = await page.evaluate(async (title) => {
    const start = performance.now();
    document.getElementById('next').click();
    await new Promise((resolve) => {
      const check = () => (document.getElementById('now-title').textContent === title
        ? resolve() : requestAnimationFrame(check));
      requestAnimationFrame(check);
    });
    return performance.now() - start;
  }, nextTitle);

  await page.evaluate((title) => sessionStorage.setItem('bench.title', title), nextTitle);
  await page.reload();
  await page.waitForFunction(() => window.marks.current && window.marks.rows);
  const again = await page.evaluate(() => window.marks);
  await context.close();
  return {
    current: marks.current, rows: marks.rows, loadingShare: scrolled.share, scrolledRows: scrolled.rows,
    nextMs, againCurrent: again.current, againRows: again.rows,
  };
}

function print(name, result) {
  console.log(`    ${name.padEnd(7)} current song ${result.current.toFixed(0)} ms, first rows`
              + ` ${result.rows.toFixed(0)} ms, rows still "\u2026" while scrolling`
              + ` ${(result.loadingShare * 100).toFixed(0)}% (over ${result.scrolledRows} rows),`
              + ` Next to its title ${result.nextMs.toFixed(0)} ms;`
              + ` a second visit: current song ${result.againCurrent.toFixed(0)} ms,`
              + ` first rows ${result.againRows.toFixed(0)} ms`);
}

const tests = [{
  name: 'benchmark: the web app on a slow link (printed, not asserted)',
  timeoutMs: 240000,
  async run(ctx) {
    const browser = await ctx.browser();
    const results = [];
    const before = process.env.QUELVAR_BENCH_BEFORE_PLUGIN;
    for (const [name, binaries] of [...(before ? [['before', { plugin: before }]] : []), ['after', {}]]) {
      const player = await startLongPlaylist(ctx, kEntries, kCurrent, binaries);
      results.push([name, await measure(browser, player)]);
      await player.stop();
    }
    console.log(`  benchmark, ${kEntries} entries, ${kLatencyMs} ms and ${kBytesPerSecond * 8 / 1000} kbit/s,`
                + ` phone size, scrolling at ${kScrollPxPerSecond} px/s for ${kScrollMs / 1000} s:`);
    for (const [name, result] of results) print(name, result);
    if (results.length === 2) {
      const [[, a], [, b]] = results;
      const r = (x, y) => (y > 0 ? `${(x / y).toFixed(2)}x` : 'n/a');
      console.log(`    after/before: current song ${r(b.current, a.current)}, first rows ${r(b.rows, a.rows)},`
                  + ` Next ${r(b.nextMs, a.nextMs)}, a second visit's current song`
                  + ` ${r(b.againCurrent, a.againCurrent)} and first rows ${r(b.againRows, a.againRows)}`);
    }
  },
}];

module.exports = { tests };
