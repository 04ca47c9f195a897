'use strict';
// Benchmark, printed and never asserted: the web app with a 10,000-entry
// playlist. Each figure stands beside a reference measured in the same run,
// on the same machine, because shared machines make absolute times noisy:
//   - time to the first rows: from the start of the page's load to the first
//     row drawn with its song, beside the page's first paint and the same
//     browser fetching and parsing that first page of the playlist by itself;
//   - time per scroll step: a screenful down, the time until the next frame
//     is drawn and the script, style and layout time it cost, beside frames
//     drawn with no scroll at all;
//   - a jump far down the list: until its rows are filled in, beside a
//     direct fetch of one page.
const { openApp, startLongPlaylist } = require('./lib/app');

const kEntries = 10000;
const kLoads = 5;
const kSteps = 60;
const kJumps = 10;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (value) => `${value.toFixed(1)} ms`;
const ratio = (a, b) => (b > 0 ? `${(a / b).toFixed(2)}x` : 'n/a');

// Records, from the start of the navigation, when the first row with its
// song is drawn.
function watchFirstRows() {
  const observer = new MutationObserver(() => {
    if (document.querySelector('#list .row:not(.loading):not([hidden])')) {
      window.firstRowsAt = performance.now();
      observer.disconnect();
    }
  });
  document.addEventListener('DOMContentLoaded', () => {
    observer.observe(document.getElementById('list'), { subtree: true, childList: true, attributes: true });
  });
}

async function firstRows(browser, player) {
  const app = [];
  const page = [];
  const paint = [];
  const reference = [];
  for (let k = 0; k < kLoads; ++k) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.addInitScript(watchFirstRows);
    const tab = await context.newPage();
    await tab.goto(player.url(''));
    await tab.waitForFunction(() => window.firstRowsAt !== undefined);
    const times = await tab.evaluate(async () => {
      const load = performance.getEntriesByType('navigation')[0];
      const start = performance.now();
      const text = await (await fetch('/?action=playlist&offset=0&limit=300&info=extended&output=xml')).text();
      new DOMParser().parseFromString(text, 'text/xml').querySelectorAll('song').length;
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      return { rows: window.firstRowsAt, page: load.responseEnd, paint: paint ? paint.startTime : 0,
               fetch: performance.now() - start };
    });
    app.push(times.rows);
    page.push(times.page);
    paint.push(times.paint);
    reference.push(times.fetch);
    await context.close();
  }
  return { app: median(app), page: median(page), paint: median(paint), reference: median(reference) };
}

// Script, style and layout time so far, from the browser's own counters.
async function busySeconds(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  const value = (name) => metrics.find((m) => m.name === name)?.value ?? 0;
  return value('ScriptDuration') + value('RecalcStyleDuration') + value('LayoutDuration');
}

async function scrolling(browser, player) {
  const { context, page } = await openApp(browser, player, { viewport: { width: 1280, height: 800 } });
  await page.waitForFunction(() => document.querySelector('#list .row:not(.loading)'));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  // frames(scroll): the wall time of each step until its frame is drawn.
  const steps = (scroll, count) => page.evaluate(async ({ scroll, count }) => {
    const list = document.getElementById('list');
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const times = [];
    for (let k = 0; k < count; ++k) {
      const start = performance.now();
      if (scroll) list.scrollTop += list.clientHeight;
      await frame();
      times.push(performance.now() - start);
    }
    return times;
  }, { scroll, count });
  const result = {};
  for (const [name, scroll] of [['still', false], ['scroll', true]]) {
    const busy = await busySeconds(cdp);
    const times = await steps(scroll, kSteps);
    result[name] = { wall: median(times), busy: ((await busySeconds(cdp)) - busy) * 1000 / kSteps };
  }
  // Jumps far down: until no row on screen waits for its song.
  const jumps = await page.evaluate(async ({ count, entries }) => {
    const list = document.getElementById('list');
    const rowHeight = list.scrollHeight / entries;
    const times = [];
    const fetches = [];
    for (let k = 0; k < count; ++k) {
      const target = Math.floor(((k * 7919) % 97) / 97 * (entries - 50));
      const start = performance.now();
      list.scrollTop = target * rowHeight;
      await new Promise((resolve) => {
        const check = () => (document.querySelector('#list .row.loading:not([hidden])')
          ? requestAnimationFrame(check) : resolve());
        requestAnimationFrame(check);
      });
      times.push(performance.now() - start);
      const fetchStart = performance.now();
      await (await fetch(`/?action=playlist&offset=${target}&limit=300&info=extended&output=xml`)).text();
      fetches.push(performance.now() - fetchStart);
    }
    times.sort((a, b) => a - b);
    fetches.sort((a, b) => a - b);
    return { fill: times[Math.floor(count / 2)], fetch: fetches[Math.floor(count / 2)] };
  }, { count: kJumps, entries: kEntries });
  await context.close();
  return { ...result, jumps };
}

const tests = [{
  name: 'benchmark: the web app with a 10,000-entry playlist (printed, not asserted)',
  timeoutMs: 180000,
  async run(ctx) {
    const player = await startLongPlaylist(ctx, kEntries, 0);
    const browser = await ctx.browser();
    const first = await firstRows(browser, player);
    const scroll = await scrolling(browser, player);
    console.log(`  benchmark, ${kEntries} entries (medians; reference beside each):`);
    console.log(`    first rows drawn      ${ms(first.app)} from the load's start; the page itself `
                + `arrived at ${ms(first.page)} and was first painted at ${ms(first.paint)}; one playlist`
                + ` page fetched and parsed alone: ${ms(first.reference)} (first rows / (first paint +`
                + ` that fetch) = ${ratio(first.app, first.paint + first.reference)})`);
    console.log(`    scroll step           ${ms(scroll.scroll.wall)} to the next frame, ${ms(scroll.scroll.busy)}`
                + ` of script, style and layout; a frame without scrolling: ${ms(scroll.still.wall)},`
                + ` ${ms(scroll.still.busy)} (${ratio(scroll.scroll.wall, scroll.still.wall)} of a still frame)`);
    console.log(`    jump far down         ${ms(scroll.jumps.fill)} until its rows are filled; one page`
                + ` fetched alone: ${ms(scroll.jumps.fetch)} (${ratio(scroll.jumps.fill, scroll.jumps.fetch)})`);
  },
}];

module.exports = { tests };
