'use strict';
// The settings form as a user meets it: chromium opens the page the real
// player serves, a few controls are changed, the form's own Edit button sends
// it, and the answer, the pages after it and the settings file show the
// change.
const assert = require('assert/strict');
const path = require('path');
const { child, childrenNamed, expectHtml, expectXml, xmlInfo } = require('./lib/pages');

// Spaces and a '%' must survive the browser's form encoding and the
// plug-in's decoding; only the tokens are kept.
const kExtendedFormat = '$song_title$ by $song_artist$ 100%';
const kNormalisedFormat = '$song_title$$song_artist$';
// The form grew by seek, status, move, art, events (ids 22 to 26), search, browse and add (27 to 29).
const kCommandCount = 30;
const kPrevCommand = 3;
const kConfirmation = 'The Settings Have Successfully Been Changed';

// What the form sends, in document order, once the XML format, the request
// log and "prev" disabled are chosen and the other boxes are left clear.
// szAllowedHosts, the last row, came with the Host check.
const kSubmittedNames = [
  'action', 'bIsPluginEnabled', 'nPortNum', 'nResponseFormat', 'szStylesheet',
  ...Array.from({ length: kCommandCount }, (_, id) => `nCmd${id}`),
  'szExtendedFormat', 'nTimeFormat', 'bLogEnabled', 'szLogFile', 'szAllowedHosts', 'edit',
];

function formState(page) {
  return page.evaluate(() => {
    const form = document.querySelector('form#form');
    const value = (name) => form.elements[name].value;
    const checked = (selector) => form.querySelector(selector).checked;
    return {
      responseFormat: value('nResponseFormat'),
      logEnabled: checked('input[name="bLogEnabled"]'),
      prevDisabled: checked('input[name="nCmd3"][value="disabled"]'),
      prevEnabled: checked('input[name="nCmd3"][value="enabled"]'),
      extendedFormat: value('szExtendedFormat'),
      action: form.getAttribute('action'),
    };
  });
}

async function submitSettingsForm(page, player) {
  const shown = await page.goto(player.url('?action=settings'));
  assert.equal(shown.status(), 200);
  await expectHtml(page, shown, 'settings page', 'Quelvar: Settings');

  const before = await formState(page);
  assert.deepEqual(before, {
    responseFormat: '0', logEnabled: false, prevDisabled: false, prevEnabled: true,
    extendedFormat: '$playlist_id$$song_artist$$song_title$$song_album$',
    action: `http://127.0.0.1:${player.port}`,
  }, 'the form before the change');

  await page.selectOption('select[name="nResponseFormat"]', '1');
  await page.check('input[name="bLogEnabled"]');
  await page.fill('input[name="szExtendedFormat"]', kExtendedFormat);
  await page.check(`input[name="nCmd${kPrevCommand}"][value="disabled"]`);
  const [answer] = await Promise.all([page.waitForNavigation(), page.click('#formEdit')]);
  return answer;
}

function checkSubmittedQuery(url, player) {
  const query = new URL(url).searchParams;
  assert.deepEqual([...query.keys()], kSubmittedNames, 'the fields the form sent');
  assert.equal(query.get('action'), 'settings');
  assert.equal(query.get('edit'), 'Edit');
  assert.equal(query.get('nPortNum'), String(player.port));
  assert.equal(query.get('nResponseFormat'), '1');
  assert.equal(query.get('bLogEnabled'), 'on');
  assert.equal(query.get('szExtendedFormat'), kExtendedFormat);
  for (let id = 0; id < kCommandCount; ++id) {
    assert.equal(query.get(`nCmd${id}`), id === kPrevCommand ? 'disabled' : 'enabled', `nCmd${id}`);
  }
}

function checkSettingsFile(player, when) {
  const keys = player.settings();
  const expected = {
    ENABLED: '1',
    PORT_NUMBER: String(player.port),
    REQUIRE_LOGIN: '0',
    USERNAME: 'admin',
    ENABLE_LOG: '1',
    OUTPUT_FORMAT: '1',
    TIME_FORMAT: '0',
    EXTENDED_FORMAT: kNormalisedFormat,
    STYLESHEET: path.join(player.pluginDir, 'Quelvar_HTML', 'stylesheet.css'),
    LOGFILE: path.join(player.pluginDir, 'Quelvar_Logfile.txt'),
    COMMAND_NUM: String(kCommandCount),
  };
  for (let id = 0; id < kCommandCount; ++id) {
    expected[`COMMAND${id}_ACTIVE`] = id === kPrevCommand ? '0' : '1';
  }
  for (const [key, value] of Object.entries(expected)) {
    assert.equal(keys.get(key), value, `${key} in the settings file ${when}`);
  }
}

const tests = [{
  name: 'settings form: a change submitted from the browser is applied, answered in the new format and saved',
  async run(ctx) {
    const player = await ctx.startPlayer();
    const page = await (await ctx.browser()).newPage();
    page.setDefaultTimeout(15000);

    const answer = await submitSettingsForm(page, player);
    checkSubmittedQuery(answer.url(), player);
    assert.equal(answer.status(), 200);
    // XML was chosen and the form names no output, so the confirmation is
    // already an XML document.
    assert.equal(xmlInfo(await expectXml(page, answer, 'confirmation')), kConfirmation);
    checkSettingsFile(player, 'after the edit');

    const current = await expectXml(page, await page.goto(player.url('?action=current')),
                                    'current without &output=');
    assert.equal(childrenNamed(child(current, 'songlist'), 'song').length, 1, 'the current song');

    const prev = await expectXml(page, await page.goto(player.url('?action=prev')), 'prev');
    assert.equal(xmlInfo(prev), 'Request Command Is Disabled');

    // The extended list is the normalised format's, at once.
    const playlist = await expectXml(page, await page.goto(player.url('?action=playlist&info=extended')),
                                     'playlist');
    const songs = childrenNamed(child(playlist, 'songlist'), 'song');
    assert.equal(songs.length, player.songs.length, 'songs in the playlist');
    songs.forEach((song, i) => {
      assert.deepEqual(song.children.map((field) => [field.name, field.text]),
                       [['song_title', player.songs[i].title], ['song_artist', player.songs[i].artist]]);
    });

    // The form shows the new state: XML first in its select, the boxes set.
    const again = await page.goto(player.url('?action=settings&output=html'));
    await expectHtml(page, again, 'settings page with &output=html', 'Quelvar: Settings');
    const after = await formState(page);
    assert.deepEqual(after, {
      responseFormat: '1', logEnabled: true, prevDisabled: true, prevEnabled: false,
      extendedFormat: kNormalisedFormat, action: `http://127.0.0.1:${player.port}`,
    }, 'the form after the change');

    // Logging took effect with the edit: the later requests are recorded.
    const log = player.requestLog();
    for (const request of ['current', 'prev', 'playlist&info=extended']) {
      assert.ok(log.includes(`Request: ${request}\n`), `request log lacks ${request}:\n${log}`);
    }

    const exit = await player.stop();
    assert.deepEqual(exit, { code: 0, signal: null }, 'exit of the player on SIGTERM');
    checkSettingsFile(player, 'after the stop');
  },
}];

module.exports = { tests };
