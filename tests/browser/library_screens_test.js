'use strict';
// The Library tab at a phone's (light and dark) and a desktop's width: a
// search's results and an album's songs, kept as screenshots for a look by
// eye; what can be measured is checked (nothing wider than the screen, touch
// targets a finger can hit on the phone, every result's title drawn).
const assert = require('assert/strict');
const path = require('path');
const { until, openApp } = require('./lib/app');
const { startLibraryPlayer } = require('./lib/library');

const kMinTouchPx = 44;
const kPhone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const kDevices = [
  { name: 'phone', phone: true, options: { ...kPhone, colorScheme: 'light' } },
  { name: 'phone-dark', phone: true, options: { ...kPhone, colorScheme: 'dark' } },
  { name: 'desktop', phone: false, options: { viewport: { width: 1280, height: 800 }, colorScheme: 'light' } },
];

function measure(page) {
  return page.evaluate((minimum) => {
    const small = [];
    for (const element of document.querySelectorAll('#panel-library button, #panel-library input, .tabs button')) {
      const r = element.getBoundingClientRect();
      if (r.width === 0 || element.closest('[hidden]')) continue;
      if (Math.min(r.width, r.height) < minimum) small.push(`${element.className || element.id} ${Math.round(r.width)}x${Math.round(r.height)}`);
    }
    const blank = [...document.querySelectorAll('#library-list .title')].filter((e) => e.getBoundingClientRect().width === 0);
    return {
      overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
      small,
      blank: blank.length,
    };
  }, kMinTouchPx);
}

const tests = [{
  name: 'library tab screenshots: a search\'s results and an album\'s songs at phone and desktop widths',
  async run(ctx) {
    const player = await startLibraryPlayer(ctx);
    const browser = await ctx.browser();
    const problems = [];
    for (const device of kDevices) {
      const { page, context, errors } = await openApp(browser, player, device.options);
      await page.getByRole('tab', { name: 'Library' }).click();
      const shots = [
        ['search', async () => {
          await page.getByRole('searchbox', { name: 'Search the library' }).pressSequentially('s', { delay: 50 });
          await until(async () => /songs found$/.test(await page.locator('#library-note').textContent()), 'the search');
        }],
        ['album', async () => {
          await page.getByRole('searchbox', { name: 'Search the library' }).fill('');
          const open = (name) => page.locator('#library-list .lib-open', {
            has: page.locator('.title', { hasText: new RegExp(`^${name}$`) }),
          });
          await open('Chœur des Ondes').click();
          await open('Ondes').click();
          await until(async () => (await page.locator('#library-note').textContent()) === '2 songs', 'the album');
        }],
      ];
      for (const [name, show] of shots) {
        await show();
        const file = path.join(ctx.artifacts, `webapp-library-${device.name}-${name}.png`);
        await page.screenshot({ path: file });
        console.log(`  screenshot: ${file}`);
        const look = await measure(page);
        const what = `${device.name}, ${name}`;
        if (look.overflow > 0) problems.push(`${what}: ${look.overflow} px wider than the screen`);
        if (look.blank > 0) problems.push(`${what}: ${look.blank} titles not drawn`);
        if (device.phone && look.small.length > 0) {
          problems.push(`${what}: touch targets under ${kMinTouchPx} px: ${look.small.join(', ')}`);
        }
      }
      assert.deepEqual(errors, [], `${device.name}: errors on the page`);
      await context.close();
    }
    if (problems.length > 0) assert.fail(problems.join('\n'));
  },
}];

module.exports = { tests };
