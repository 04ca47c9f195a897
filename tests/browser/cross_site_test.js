'use strict';
// A page of another origin opened in the user's browser must not drive the
// player: its image tags and script fetches for play, load and a settings
// edit run nothing, and it cannot show the remote in a frame of its own,
// while a link to the remote, the remote's own pages, a typed address and a
// script without browser headers are served as before.
const assert = require('assert/strict');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { expectHtml, htmlMessage } = require('./lib/pages');

const kRefused = 'Cross-Site Requests Are Refused';
const kRequestTimeoutMs = 5000;

// A request as a script sends it: Host and nothing that says where it comes
// from. Gives { status, body }.
function plainGet(url) {
  return new Promise((resolve, reject) => {
    const request = http.get(url, { agent: false, timeout: kRequestTimeoutMs, insecureHTTPParser: true }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (piece) => { body += piece; });
      response.on('end', () => resolve({ status: response.statusCode, body }));
    });
    request.on('timeout', () => request.destroy(new Error(`${url}: no answer in time`)));
    request.on('error', reject);
  });
}

// The player's state as an XML client reads it.
async function playerState(player) {
  const { body } = await plainGet(player.url('?action=current&output=xml'));
  const value = (name) => (new RegExp(`<${name}>([^<]*)</${name}>`).exec(body) || [])[1];
  return { status: value('status'), length: value('pl_length') };
}

// The page of the other origin: each command as an image and as a script
// fetch (one without CORS, one with, which carries an Origin header). It
// sets its title to "done" once every request has been answered or failed.
function attackPage(targets) {
  const urls = JSON.stringify(targets);
  return `<!doctype html><html><head><title>busy</title></head><body>
<script>
const urls = ${urls};
const settled = [];
for (const url of urls) {
  settled.push(new Promise((resolve) => {
    const image = new Image();
    image.onload = image.onerror = resolve;
    image.src = url;
    document.body.appendChild(image);
  }));
  settled.push(fetch(url, { mode: 'no-cors' }).catch(() => {}));
  settled.push(fetch(url, { mode: 'cors' }).catch(() => {}));
}
Promise.all(settled).then(() => { document.title = 'done'; });
</script></body></html>`;
}

// Serves pages by path: { '/name.html': html }.
function serveOtherOrigin(pages) {
  return new Promise((resolve, reject) => {
    const server = http.createServer((request, response) => {
      const html = pages[request.url];
      response.writeHead(html ? 200 : 404, { 'Content-Type': 'text/html' });
      response.end(html || '');
    });
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

const tests = [{
  name: 'cross-site: image tags, fetches and frames of another origin change nothing; links to the remote, own pages, typed addresses and scripts work',
  async run(ctx) {
    const player = await ctx.startPlayer({ settings: { ENABLE_LOG: 1 } });
    const browser = await ctx.browser();
    const settingsBefore = fs.readFileSync(player.settingsFile);
    const stateBefore = await playerState(player);
    assert.deepEqual(stateBefore, { status: 'stop', length: String(player.songs.length) });

    const song = path.join(player.root, 'music', player.songs[0].file);
    const targets = [
      player.url('?action=play'),
      player.url(`?action=load&filename=${encodeURIComponent(song)}&type=song`),
      player.url('?action=load&filename=%2Fetc%2Fpasswd&type=song'),
      // Login required, everything else off: it would lock the user out.
      player.url('?action=settings&edit=Edit&bRequireLogin=on&bIsPluginEnabled=yes'),
    ];
    const link = `<!doctype html><a id="away" href="${player.url('?action=play&output=html')}">play</a>`;
    const appLink = `<!doctype html><a id="app" href="${player.url('')}">the remote</a>`;
    const framed = `<!doctype html><iframe id="remote" src="${player.url('')}"></iframe>`;
    const server = await serveOtherOrigin({
      '/attack.html': attackPage(targets), '/link.html': link, '/app-link.html': appLink, '/framed.html': framed,
    });
    let refusedPage;
    try {
      const { port } = server.address();
      // Another port of the same host is same-site; another host name for
      // the same address is cross-site.
      for (const origin of [`http://127.0.0.1:${port}`, `http://localhost:${port}`]) {
        const page = await browser.newPage();
        page.setDefaultTimeout(15000);
        await page.goto(`${origin}/attack.html`);
        await page.waitForFunction(() => document.title === 'done');
        await page.close();
      }
      // A link the user follows from the other page shows the refusal.
      const page = await browser.newPage();
      page.setDefaultTimeout(15000);
      await page.goto(`http://127.0.0.1:${port}/link.html`);
      const [followed] = await Promise.all([page.waitForNavigation(), page.click('#away')]);
      await expectHtml(page, followed, 'a link on the other page', 'Quelvar: Message');
      refusedPage = await htmlMessage(page);

      // A link to the remote itself opens it: showing it runs nothing.
      await page.goto(`http://localhost:${port}/app-link.html`);
      const [app] = await Promise.all([page.waitForNavigation(), page.click('#app')]);
      assert.equal(app.status(), 200);
      assert.equal(await page.title(), 'Quelvar', 'the app, opened by a link from another site');
      // In a frame of the other site's page it does not show: clicks meant
      // for that page could otherwise land on the remote's buttons.
      await page.goto(`http://localhost:${port}/framed.html`);
      const frame = await (await page.waitForSelector('#remote')).contentFrame();
      await frame.waitForLoadState();
      assert.notEqual(frame.url(), player.url(''), 'the remote inside another site\'s frame');
      await page.close();
    } finally {
      await new Promise((resolve) => server.close(resolve));
    }

    assert.equal(refusedPage, kRefused);
    assert.deepEqual(await playerState(player), stateBefore, 'the player after the other page');
    assert.ok(fs.readFileSync(player.settingsFile).equals(settingsBefore), 'the settings file is untouched');
    // Refused, yet logged: the request log has the attempts, standard error
    // says why.
    const log = player.requestLog();
    assert.ok(log.includes('Request: play\n'), `request log:\n${log}`);
    assert.ok(log.includes('Request: settings&edit=Edit'), `request log:\n${log}`);
    assert.match(player.log(), /refused a cross-site request from 127\.0\.0\.1/);

    // The remote's own pages: a typed address runs, and so does a link on
    // the remote's own page.
    const own = await browser.newPage();
    own.setDefaultTimeout(15000);
    const typed = await own.goto(player.url('?action=play&output=html'));
    await expectHtml(own, typed, 'typed play', 'Quelvar: Current Song in Winamp');
    assert.equal((await playerState(player)).status, 'play');

    const pageWithLink = await own.goto(player.url('?action=playlist&output=html'));
    await expectHtml(own, pageWithLink, 'playlist');
    // A link placed on the remote's own page is a same-origin navigation.
    await own.evaluate((href) => {
      const link = document.createElement('a');
      link.id = 'own';
      link.href = href;
      link.textContent = 'stop';
      document.body.appendChild(link);
    }, player.url('?action=stop&output=html'));
    const sameOrigin = await Promise.all([own.waitForNavigation(), own.click('#own')]);
    await expectHtml(own, sameOrigin[0], 'stop from the remote\'s own page', 'Quelvar: Current Song in Winamp');
    assert.equal((await playerState(player)).status, 'stop');

    // A script without browser headers: runs as ever.
    const scripted = await plainGet(player.url('?action=play&output=xml'));
    assert.equal(scripted.status, 200);
    assert.match(scripted.body, /<status>play<\/status>/);

    const exit = await player.stop();
    assert.deepEqual(exit, { code: 0, signal: null }, 'exit of the player on SIGTERM');
  },
}];

module.exports = { tests };
