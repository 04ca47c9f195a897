'use strict';
// For the tests of the web app at /: the player's own view of what the app
// did, read from the XML answers over plain HTTP (no browser in between),
// and a wait for a condition that the app reaches by itself.
const http = require('http');
const { kDefaultSongs } = require('./player');

// The demo songs, long enough that no track ends in the middle of a check;
// the first one also has a genre and a year.
const kAppSongs = kDefaultSongs.map((song, k) => ({
  ...song, seconds: 300, ...(k === 0 ? { genre: 'Test Signal', year: '1939' } : {}),
}));

// The basic fields, the song lengths, the genre and the year (which only
// the first song has, so the others must leave them out).
const kExtendedFormat =
  '$playlist_id$$song_artist$$song_title$$song_album$$song_length$$song_genre$$song_year$';

// A few different songs, so the long list shows more than one name.
const kLongSongs = [
  ['Morning Sine', 'The Test Tones', 'Sine Studies', ['sine', '440']],
  ['Rock & Roll <Live>', 'Ampersand & Sons', 'Sine Studies', ['triangle', '330']],
  ['Été à Zürich', 'Chœur des Ondes', 'Ondes', ['square', '220', 'vol', '0.1']],
  ['Low Hum', 'The Test Tones', 'Drones', ['sine', '110']],
  ['Saw Blade Serenade', 'Ampersand & Sons', 'Workshop', ['sawtooth', '262', 'vol', '0.2']],
  ['Quiet Interval', 'Chœur des Ondes', 'Ondes', ['sine', '523', 'vol', '0.3']],
].map(([title, artist, album, synth], k) => ({
  file: `${String(k + 1).padStart(2, '0')} ${title.replace(/[^A-Za-z ]/g, '').trim()}.flac`,
  title, artist, album, synth, seconds: 300,
}));

const kPollMs = 50;
const kRequestTimeoutMs = 5000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The text of the first <name> element of an XML answer, or null.
function xmlField(text, name) {
  const match = new RegExp(`<${name}>([^<]*)</${name}>`).exec(text);
  return match ? match[1] : null;
}

function xmlFields(text, name) {
  return Array.from(text.matchAll(new RegExp(`<${name}>([^<]*)</${name}>`, 'g')), (m) => m[1]);
}

// The body of the answer to GET url. The header lines end with a bare line
// feed, as the plug-in has always sent them, which only the lenient parser
// takes.
function httpGet(url) {
  return new Promise((resolve, reject) => {
    const request = http.get(url, { insecureHTTPParser: true, timeout: kRequestTimeoutMs }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
      response.on('error', reject);
    });
    request.on('timeout', () => request.destroy(new Error(`${url}: no answer in time`)));
    request.on('error', reject);
  });
}

// An XML answer of the player, asked without a browser.
function ask(player, query) {
  return httpGet(player.url(`${query}&output=xml`));
}

// What the player says it is doing.
async function playerState(player) {
  const text = await ask(player, '?action=current&info=id');
  return {
    status: xmlField(text, 'status'),
    position: Number(xmlField(text, 'playlist_id')),
    shuffle: xmlField(text, 'shuffle'),
    repeat: xmlField(text, 'repeat'),
    length: Number(xmlField(text, 'pl_length')),
  };
}

// Waits until check() gives a truthy value and gives it; throws naming what
// was awaited and the last value seen.
async function until(check, what, ms = 8000) {
  const deadline = Date.now() + ms;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > deadline) throw new Error(`${what}: not so after ${ms} ms (last: ${JSON.stringify(last)})`);
    await sleep(kPollMs);
  }
}

// Waits until the player's state matches every key of want.
function untilPlayer(player, want, what) {
  return until(async () => {
    const state = await playerState(player);
    return Object.entries(want).every(([key, value]) => state[key] === value) && state;
  }, `${what}: ${JSON.stringify(want)}`);
}

// Opens the app in a new context; records the address of every request the
// page makes.
async function openApp(browser, player, options = {}, url = null) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const requests = [];
  page.on('request', (request) => requests.push({ url: request.url(), headers: request.headers(), request }));
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // What the page's content security policy blocked: the browser's console
  // line, and the event the page itself gets (reported from a script the
  // test puts in, which the policy does not cover).
  const violations = [];
  page.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) violations.push(message.text());
  });
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      console.error(`Content Security Policy violation: ${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  const response = await page.goto(url || player.url(''));
  return { context, page, response, requests, errors, violations };
}

// The titles of the playlist rows drawn now, top to bottom.
function shownTitles(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#list .row:not([hidden])'))
    .sort((a, b) => Number(a.dataset.position) - Number(b.dataset.position))
    .map((row) => row.querySelector('.title').textContent));
}

// A player whose playlist is entries long, the long songs over and over,
// playing position, with the song lengths in the extended format.
// binaries: as ctx.startPlayer takes them.
async function startLongPlaylist(ctx, entries, position, binaries = {}) {
  const player = await ctx.startPlayer({
    songs: kLongSongs, entries,
    settings: { EXTENDED_FORMAT: '$playlist_id$$song_artist$$song_title$$song_album$$song_length$' },
  }, binaries);
  await untilPlayer(player, { length: entries }, 'the long playlist read');
  await ask(player, `?action=play&pos=${position}`);
  return player;
}

// The button of the playlist row that shows title.
function songButton(page, title) {
  return page.locator('#list .row .song').filter({ has: page.locator('.title', { hasText: title }) });
}

module.exports = {
  kAppSongs, kLongSongs, kExtendedFormat, ask, httpGet, startLongPlaylist, xmlField, xmlFields,
  playerState, until, untilPlayer, openApp,
  shownTitles, songButton, sleep,
};
