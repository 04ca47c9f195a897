'use strict';
// The web app's now-playing area against a real player, each result read
// from the player's own status answer or from another client's change: a
// tap on the progress bar seeks the playing song, the volume slider shows
// the volume another client set, the cover art embedded in a song shows
// (and a placeholder for a song without), and another client's change
// reaches the page through the events stream, with no poll, within 100 ms,
// and stays shown when an answer made before it comes after its event.
const assert = require('assert/strict');
const {
  kAppSongs, kExtendedFormat, ask, httpGet, xmlField, until, openApp, shownTitles, sleep,
} = require('./lib/app');

const kDesktop = { viewport: { width: 1280, height: 800 } };
const kPhone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };
const kSongMs = kAppSongs[0].seconds * 1000;
// How far the player may be from where the bar was tapped: the bar's thumb
// takes a little of its width, and the song plays on meanwhile.
const kSeekSlackMs = 10000;
const kPushWithinMs = 100;

// The player's own status elements, as numbers where they are.
async function playerStatus(player) {
  const text = await ask(player, '?action=status');
  const number = (name) => Number(xmlField(text, name));
  return {
    state: xmlField(text, 'state'), position: number('position'), elapsedMs: number('elapsed_ms'),
    volume: number('volume'), art: xmlField(text, 'art'),
  };
}

// The first and the third song have their covers in their files; the
// second has none, and the folder has no picture either.
const kCovers = [{ size: 200, inner: '#ffd166', outer: '#ef476f' }, null,
                 { size: 120, inner: '#06d6a0', outer: '#118ab2' }];
const kArtSongs = kAppSongs.map((song, k) => (kCovers[k] ? { ...song, cover: kCovers[k] } : song));

// The colour in the middle of an image element as the page decoded it.
function middleColour(page, selector) {
  return page.locator(selector).evaluate((image) => {
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return Array.from(context.getImageData(image.naturalWidth / 2, image.naturalHeight / 2, 1, 1).data.slice(0, 3));
  });
}

const shownImage = (page, selector) => page.locator(selector).evaluate(
  (image) => !image.hidden && image.complete && image.naturalWidth > 0 && image.getBoundingClientRect().width > 0);

const tests = [{
  name: 'web app seek: a tap on the progress bar moves the playing position, by mouse and by finger',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kAppSongs });
    const browser = await ctx.browser();
    const cases = [
      { what: 'desktop, a mouse click', options: kDesktop, share: 0.5, tap: (page, x, y) => page.mouse.click(x, y) },
      { what: 'phone, a finger', options: kPhone, share: 0.75, tap: (page, x, y) => page.touchscreen.tap(x, y) },
    ];
    for (const c of cases) {
      await ask(player, '?action=play&pos=0');
      const { page, context, errors } = await openApp(browser, player, c.options);
      const bar = page.getByRole('slider', { name: 'Position in the song' });
      await bar.waitFor();
      await until(async () => (await page.locator('#total-text').textContent()) === '5:00',
                  `${c.what}: the length shown`);
      const before = await playerStatus(player);
      assert.ok(before.elapsedMs < kSongMs / 4, `${c.what}: already at ${before.elapsedMs} ms`);
      const box = await bar.boundingBox();
      await c.tap(page, box.x + box.width * c.share, box.y + box.height / 2);
      const want = kSongMs * c.share;
      const after = await until(async () => {
        const status = await playerStatus(player);
        return Math.abs(status.elapsedMs - want) < kSeekSlackMs && status;
      }, `${c.what}: the player near ${want} ms`);
      assert.equal(after.state, 'play', `${c.what}: still playing`);
      assert.equal(after.position, 0, `${c.what}: the same song`);
      // The clock shows where the player is, not where it was.
      const shown = await page.locator('#elapsed-text').textContent();
      const [minutes, seconds] = shown.split(':').map(Number);
      assert.ok(Math.abs((minutes * 60 + seconds) * 1000 - want) < kSeekSlackMs, `${c.what}: the clock says ${shown}`);
      assert.deepEqual(errors, [], c.what);
      await context.close();
    }
  },
}, {
  name: 'web app volume: the slider shows a volume another client set, after a reload and while shown, and sends none of its own',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kAppSongs, settings: { ENABLE_LOG: 1 } });
    await ask(player, '?action=play&pos=0');
    const browser = await ctx.browser();
    const { page, requests, errors } = await openApp(browser, player, kPhone);
    const slider = page.getByRole('slider', { name: 'Volume' });
    // This browser's own last value, which it keeps.
    await slider.fill('29');
    await until(async () => (await playerStatus(player)).volume === 29, 'the app set 29');

    await ask(player, '?action=volume&pos=10');
    const sent = requests.length;
    await page.reload();
    await until(async () => (await slider.inputValue()) === '10', 'the reloaded slider at 10', 5000);
    // Two seconds more: nothing comes back to the 29 this browser kept.
    await sleep(2000);
    assert.equal(await slider.inputValue(), '10');

    await ask(player, '?action=volume&pos=63');
    await until(async () => (await slider.inputValue()) === '63', 'the shown slider at 63', 5000);
    assert.equal((await playerStatus(player)).volume, 63, 'the player kept the other client\'s volume');
    const own = requests.slice(sent).filter((r) => r.url.includes('action=volume'));
    assert.deepEqual(own.map((r) => r.url), [], 'the app sent a volume of its own');
    assert.deepEqual(errors, []);
  },
}, {
  name: 'web app art: the picture embedded in the playing song shows, in the now-playing area and its row; a song without gets the placeholder',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kArtSongs, settings: { EXTENDED_FORMAT: kExtendedFormat } });
    await ask(player, '?action=play&pos=0');
    const browser = await ctx.browser();
    for (const options of [kDesktop, kPhone]) {
      const { page, context, errors } = await openApp(browser, player, options);
      const what = options.isMobile ? 'phone' : 'desktop';
      await until(async () => (await shownTitles(page)).length === kArtSongs.length, `${what}: rows listed`);
      await until(() => shownImage(page, '#now-art-image'), `${what}: the cover shown`);
      const colour = await middleColour(page, '#now-art-image');
      assert.ok(colour.every((value, k) => Math.abs(value - [0xff, 0xd1, 0x66][k]) < 16),
                `${what}: the cover's middle is ${colour}, not the embedded picture's`);
      assert.equal(await page.locator('#now-art').getAttribute('aria-label'), `Cover art of ${kArtSongs[0].title}`);
      // Small in the rows of the songs with art, the third one's too (which
      // only its row asks for); the row of the song without keeps the
      // placeholder.
      const rowImage = (position) => `#list .row[data-position="${position}"] .row-art img`;
      for (const position of [0, 2]) {
        await until(() => shownImage(page, rowImage(position)), `${what}: the cover in row ${position}`);
        assert.equal(await page.locator(rowImage(position)).evaluate((image) => image.naturalWidth),
                     kCovers[position].size, `${what}: row ${position}'s picture`);
      }
      await until(async () => !(await page.locator(rowImage(1)).isVisible()), `${what}: no picture in row 1`);

      await ask(player, '?action=play&pos=1');
      await until(async () => (await page.locator('#now-title').textContent()) === kArtSongs[1].title,
                  `${what}: the second song shown`);
      await until(async () => (await page.locator('#now-art').getAttribute('aria-label')) === 'No cover art',
                  `${what}: said to have no art`);
      assert.equal(await page.locator('#now-art-image').isVisible(), false, `${what}: the first song's cover left`);
      const placeholder = await page.locator('#now-art').evaluate((box) => ({
        mark: getComputedStyle(box, '::before').content, width: box.getBoundingClientRect().width,
      }));
      assert.deepEqual(placeholder, { mark: '"\u266a"', width: options.isMobile ? 64 : 96 },
                       `${what}: the placeholder`);
      await ask(player, '?action=play&pos=0');
      assert.deepEqual(errors, [], what);
      await context.close();
    }
  },
}, {
  name: 'web app push: another client\'s change shows through the events stream, with polling held back, within 100 ms of its answer',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kAppSongs });
    await ask(player, '?action=play&pos=0');
    const browser = await ctx.browser();
    const context = await browser.newContext(kDesktop);
    const page = await context.newPage();
    // The first state comes by a poll, as it must; every poll after it is
    // held unanswered, so a later change can only come through the stream.
    let pollsAnswered = true;
    const held = [];
    await page.route((url) => /^action=(status|current)&/.test(url.search.slice(1)), (route) => {
      if (pollsAnswered) route.continue(); else held.push(route);
    });
    const streams = [];
    page.on('request', (request) => { if (request.url().includes('action=events')) streams.push(request.url()); });
    await page.goto(player.url(''));
    await until(async () => (await page.locator('#now-title').textContent()) === kAppSongs[0].title,
                'the first song shown');
    await until(async () => streams.length > 0, 'the events stream asked for');
    await until(async () => (await shownTitles(page)).length === kAppSongs.length
                  && !(await page.locator('#list .row.loading').count()), 'rows listed');
    pollsAnswered = false;

    // Each change as another remote makes it, and where the page shows it.
    const cases = [
      { query: 'play&pos=2', what: 'another song', id: 'now-title', read: 'text', want: kAppSongs[2].title },
      { query: 'pause', what: 'paused', id: 'playpause', read: 'aria-label', want: 'Resume' },
      { query: 'volume&pos=20', what: 'the volume', id: 'volume', read: 'value', want: '20' },
      { query: 'shuffle', what: 'shuffle on', id: 'shuffle', read: 'aria-pressed', want: 'true' },
      { query: 'volume&type=mute', what: 'muted', id: 'mute', read: 'aria-pressed', want: 'true' },
    ];
    const delays = [];
    for (const c of cases) {
      // The page notes the moment it shows the change, checking every few
      // milliseconds (a slider's value is no attribute a mutation observer
      // would see).
      const before = await page.evaluate(({ id, read, want }) => {
        const value = () => {
          const element = document.getElementById(id);
          if (read === 'text') return element.textContent;
          if (read === 'value') return element.value;
          return element.getAttribute(read);
        };
        window.shownAt = null;
        clearInterval(window.watch);
        window.watch = setInterval(() => {
          if (value() === want) {
            window.shownAt = Date.now();
            clearInterval(window.watch);
          }
        }, 2);
        return value();
      }, c);
      assert.notEqual(before, c.want, `${c.what}: shown before it was made`);
      await ask(player, `?action=${c.query}`);
      const answeredAt = Date.now();
      const shownAt = await until(() => page.evaluate(() => window.shownAt), `${c.what} shown`, 3000);
      delays.push(`${c.what} ${shownAt - answeredAt} ms`);
      assert.ok(shownAt - answeredAt <= kPushWithinMs,
                `${c.what}: shown ${shownAt - answeredAt} ms after the other client's answer`);
    }
    console.log(`  shown after the other client's answer: ${delays.join(', ')}; ${held.length} polls held`);
    await context.close();
  },
}, {
  name: 'web app push: an answer made before a change and handed over after its event leaves the change shown',
  async run(ctx) {
    const player = await ctx.startPlayer({ songs: kAppSongs });
    const browser = await ctx.browser();
    const context = await browser.newContext(kDesktop);
    const page = await context.newPage();
    // The first playlist page is fetched from the player at once (so its
    // answer says "stopped") and handed to the page only later, the way a
    // loaded browser may hand over a fetch's answer after the stream's
    // events that came behind it.
    let release;
    const released = new Promise((resolve) => { release = resolve; });
    let asked = false;
    let fetched = false;
    await page.route((url) => /^action=playlist&/.test(url.search.slice(1)), async (route) => {
      if (asked) return route.continue();
      asked = true;
      // The player's header lines end in a bare line feed, which the
      // route's own fetch will not read: the answer is asked for by hand.
      const body = await httpGet(route.request().url());
      fetched = true;
      await released;
      return route.fulfill({ status: 200, contentType: 'text/xml', body });
    });
    const stream = page.waitForResponse((response) => response.url().includes('action=events'));
    await page.goto(player.url(''));
    await stream;
    await until(() => fetched, 'the first playlist page answered');

    await ask(player, '?action=play&pos=0');
    const status = () => page.locator('body').getAttribute('data-status');
    await until(async () => (await status()) === 'play', 'playing shown from the event');
    release();
    await until(async () => (await shownTitles(page)).length === kAppSongs.length
                  && !(await page.locator('#list .row.loading').count()), 'the held page listed');
    assert.equal(await status(), 'play', 'the held answer put its older state back');
    await context.close();
  },
}];

module.exports = { tests };
