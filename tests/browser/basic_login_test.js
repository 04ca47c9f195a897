'use strict';
// Login through the browser's own Basic authentication: with login required,
// "connect" answers with the 401 challenge, chromium repeats the request with
// the credentials it was given, and the plug-in accepts the right ones only.
const assert = require('assert/strict');
const fs = require('fs');
const { expectHtml, htmlMessage } = require('./lib/pages');

const kUser = 'admin';
const kShippedPassword = 'SWITCHit';
const kRefused = 'Log In Is Required Prior to Requests';
const kRejected = 'Username and/or Password not accepted.';
const kAccepted = 'User Name and Password Accepted';
const kAlreadyIn = 'User Is Already Logged In or Login Is Not Required';

function connectRecords(player) {
  return player.requestLog().split('\n').filter((line) => line === 'Request: connect').length;
}

async function openPage(browser, credentials) {
  const context = await browser.newContext(credentials ? { httpCredentials: credentials } : {});
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  return page;
}

async function message(page, query, player, what) {
  const response = await page.goto(player.url(query));
  await expectHtml(page, response, what);
  return { status: response.status(), headers: response.headers(), text: await htmlMessage(page) };
}

const tests = [{
  name: 'basic login: the browser answers the 401 challenge; the right password logs it in, a wrong one does not',
  async run(ctx) {
    const player = await ctx.startPlayer({ settings: { REQUIRE_LOGIN: 1, ENABLE_LOG: 1 } });
    const browser = await ctx.browser();

    const anonymous = await openPage(browser, null);
    const refused = await message(anonymous, '?action=play', player, 'play before login');
    assert.deepEqual([refused.status, refused.text], [200, kRefused]);

    // The password is compared exactly, so other letter case is wrong.
    const wrong = await openPage(browser, { username: kUser, password: kShippedPassword.toLowerCase() });
    const rejected = await message(wrong, '?action=connect', player, 'connect, wrong password');
    assert.deepEqual([rejected.status, rejected.text], [401, kRejected]);
    assert.equal(rejected.headers['www-authenticate'], 'Basic realm="Quelvar"');
    // The challenge and the browser's answer to it. (The page's favicon
    // request may add a record later on.)
    const afterWrong = connectRecords(player);
    assert.ok(afterWrong >= 2, `connect requests logged:\n${player.requestLog()}`);
    const stillRefused = await message(wrong, '?action=play', player, 'play after a wrong password');
    assert.equal(stillRefused.text, kRefused);

    const right = await openPage(browser, { username: kUser, password: kShippedPassword });
    const accepted = await message(right, '?action=connect', player, 'connect, right password');
    assert.deepEqual([accepted.status, accepted.text], [200, kAccepted]);
    assert.ok(connectRecords(player) >= afterWrong + 2, `connect requests logged:\n${player.requestLog()}`);

    // Logged in: a command runs and answers with the current song page.
    const play = await right.goto(player.url('?action=play'));
    await expectHtml(right, play, 'play after login', 'Quelvar: Current Song in Winamp');
    const shown = await right.evaluate(() => ({
      title: document.querySelector('table#song_table td#Element p#song_title')?.textContent ?? null,
      status: Array.from(document.querySelectorAll('td#Diagnostic'))
        .find((cell) => cell.querySelector('p#diag_title')?.textContent === 'Status')
        ?.querySelector('p#diag_element')?.textContent ?? null,
    }));
    assert.deepEqual(shown, { title: player.songs[0].title, status: 'play' });
    const again = await message(right, '?action=connect', player, 'connect once logged in');
    assert.equal(again.text, kAlreadyIn);

    const exit = await player.stop();
    assert.deepEqual(exit, { code: 0, signal: null }, 'exit of the player on SIGTERM');
    const keys = player.settings();
    assert.equal(keys.get('REQUIRE_LOGIN'), '1');
    assert.equal(keys.get('USERNAME'), kUser);
    // Neither the settings file nor the request log holds the password.
    assert.match(keys.get('PASSWORD'), /^\$argon2id\$/);
    assert.ok(!fs.readFileSync(player.settingsFile, 'utf8').includes(kShippedPassword));
    assert.ok(!player.requestLog().includes(kShippedPassword));
  },
}];

module.exports = { tests };
