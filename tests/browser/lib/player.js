'use strict';
// A real quelvar-player with the real plug-in, in a temporary folder laid out
// like an installed player: the program and the platform library side by
// side, Plugins/ with gen_quelvar.so, its stylesheet and its settings file,
// and a few tagged clips made with sox. It serves on a free port of
// 127.0.0.1 and is stopped by its own PID.
const childProcess = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { embedCover, makeCover } = require('./cover_art');

const kSection = 'Winamp Quelvar';
const kStartTimeoutMs = 10000;
const kStopTimeoutMs = 10000;
const kSoxTimeoutMs = 20000;
const kPollMs = 25;
const kClipRate = 8000;

// Used only when the shipped stylesheet is not in the tree: enough for the
// pages to render, and marked so that a screenshot says which one it shows.
const kFallbackStylesheet = `/* fallback stylesheet of the browser tests */
body { font-family: sans-serif; margin: 1rem; }
table { border-collapse: collapse; margin-bottom: 1rem; }
td { border: 1px solid #999; padding: .3rem .6rem; }
`;

// Songs of the playlist. The second one's tags hold markup characters, which
// a page must show as text; the third one's are UTF-8 beyond ASCII. A song
// may also have cover: { size, inner, outer }, a picture embedded in its
// file (lib/cover_art.js).
const kDefaultSongs = [
  { file: '01 Concert Pitch.flac', artist: 'The Test Tones', title: 'Concert Pitch',
    album: 'Sine Studies', synth: ['sine', '440'] },
  { file: '02 Rock and Roll.flac', artist: 'Ampersand & Sons', title: 'Rock & Roll <Live>',
    album: 'Sine Studies', synth: ['triangle', '330'] },
  { file: '03 Ete.flac', artist: 'Chœur des Ondes', title: 'Été à Zürich',
    album: 'Ondes', synth: ['square', '220', 'vol', '0.1'] },
];

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function canConnect(port) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port });
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// KEY=value lines of the plug-in's section; keys in upper case, as the
// plug-in matches them without regard to case.
function parseSettings(text) {
  const keys = new Map();
  let inside = false;
  for (const raw of text.split('\n')) {
    const line = raw.replace(/\r$/, '').trim();
    const header = /^\[(.*)\]$/.exec(line);
    if (header) {
      inside = header[1].trim().toLowerCase() === kSection.toLowerCase();
      continue;
    }
    const equals = line.indexOf('=');
    if (inside && equals > 0) {
      const key = line.slice(0, equals).trim().toUpperCase();
      if (!keys.has(key)) keys.set(key, line.slice(equals + 1).trim());
    }
  }
  return keys;
}

function makeClip(folder, song) {
  const result = childProcess.spawnSync('sox', [
    '-q', '-n', '-r', String(kClipRate), '-c', '1', '-b', '16',
    // An untagged song is a file with no tags at all.
    ...(song.untagged ? ['--comment', ''] : [
      '--comment', `ARTIST=${song.artist}`,
      '--add-comment', `TITLE=${song.title}`,
      '--add-comment', `ALBUM=${song.album}`,
    ]),
    ...(song.genre ? ['--add-comment', `GENRE=${song.genre}`] : []),
    ...(song.year ? ['--add-comment', `DATE=${song.year}`] : []),
    path.join(folder, song.file), 'synth', String(song.seconds || 4), ...song.synth,
  ], { timeout: kSoxTimeoutMs, encoding: 'utf8' });
  if (result.error || result.status !== 0) {
    throw new Error(`sox could not make ${song.file}: ${result.error || result.stderr}`);
  }
  if (song.cover) {
    const { size, inner, outer } = song.cover;
    embedCover(path.join(folder, song.file), makeCover(size, inner, outer), size);
  }
}

class QuelvarPlayer {
  // binaries: { player, plugin, platform, stylesheet } paths from the runner.
  // settings: extra KEY: value pairs for the settings file. entries: when
  // given, the player starts with a playlist file of that many entries, the
  // songs over and over, instead of the music folder.
  static async start(binaries, { settings = {}, songs = kDefaultSongs, entries = 0 } = {}) {
    const fixture = new QuelvarPlayer();
    try {
      await fixture.setUp(binaries, settings, songs, entries);
    } catch (error) {
      await fixture.cleanUp({ keep: true });
      throw error;
    }
    return fixture;
  }

  async setUp(binaries, settings, songs, entries) {
    this.root = fs.mkdtempSync(path.join(os.tmpdir(), 'quelvar-browser-'));
    this.pluginDir = path.join(this.root, 'Plugins');
    this.settingsFile = path.join(this.pluginDir, 'gen_quelvar.dat');
    this.logFile = path.join(this.pluginDir, 'Quelvar_Logfile.txt');
    this.playerLog = path.join(this.root, 'player.log');
    this.songs = songs;
    const musicDir = path.join(this.root, 'music');
    for (const dir of ['Plugins/Quelvar_HTML', 'music', 'home', 'cwd']) {
      fs.mkdirSync(path.join(this.root, dir), { recursive: true });
    }
    const player = path.join(this.root, 'quelvar-player');
    fs.copyFileSync(binaries.player, player);
    fs.chmodSync(player, 0o755);
    fs.copyFileSync(binaries.platform, path.join(this.root, 'libquelvar-platform.so'));
    fs.copyFileSync(binaries.plugin, path.join(this.pluginDir, 'gen_quelvar.so'));
    const stylesheet = path.join(this.pluginDir, 'Quelvar_HTML', 'stylesheet.css');
    this.shippedStylesheet = fs.existsSync(binaries.stylesheet);
    if (this.shippedStylesheet) {
      fs.copyFileSync(binaries.stylesheet, stylesheet);
    } else {
      fs.writeFileSync(stylesheet, kFallbackStylesheet);
    }
    for (const song of songs) makeClip(musicDir, song);
    let start = musicDir;
    if (entries > 0) {
      start = path.join(musicDir, 'long.m3u');
      const lines = Array.from({ length: entries }, (_, k) => songs[k % songs.length].file);
      fs.writeFileSync(start, lines.join('\n') + '\n');
    }

    this.port = await freePort();
    const lines = [`[${kSection}]`, 'ENABLED=1', `PORT_NUMBER=${this.port}`];
    for (const [key, value] of Object.entries(settings)) lines.push(`${key}=${value}`);
    fs.writeFileSync(this.settingsFile, lines.join('\n') + '\n');

    this.start = start;
    await this.launch();
  }

  // Starts the player of this folder on its port; resolves once it listens.
  async launch() {
    const player = path.join(this.root, 'quelvar-player');
    const start = this.start;
    const log = fs.openSync(this.playerLog, 'a');
    this.exited = null;
    // Silent: the pages are under test, not the sound, and a test run must
    // not play out loud.
    this.process = childProcess.spawn(player, ['--headless', '--output', 'null', '--', start], {
      cwd: path.join(this.root, 'cwd'),
      // The library's file too stays in the folder, whatever the caller's
      // XDG_DATA_HOME says.
      env: { ...process.env, HOME: path.join(this.root, 'home'),
             XDG_DATA_HOME: path.join(this.root, 'home', '.local', 'share') },
      stdio: ['ignore', log, log],
    });
    fs.closeSync(log);
    this.exitPromise = new Promise((resolve) => {
      this.process.once('exit', (code, signal) => {
        this.exited = { code, signal };
        resolve(this.exited);
      });
    });
    const deadline = Date.now() + kStartTimeoutMs;
    while (!(await canConnect(this.port))) {
      if (this.exited) {
        throw new Error(`quelvar-player exited (${JSON.stringify(this.exited)}) before it listened:\n${this.log()}`);
      }
      if (Date.now() > deadline) {
        this.kill();
        throw new Error(`quelvar-player did not listen on ${this.port} in time:\n${this.log()}`);
      }
      await sleep(kPollMs);
    }
  }

  // Stops the player (SIGTERM) and starts it again in the same folder, on
  // the same port, with the settings it saved.
  async restart() {
    await this.stop();
    await this.launch();
  }

  url(query) { return `http://127.0.0.1:${this.port}/${query}`; }

  log() {
    try { return fs.readFileSync(this.playerLog, 'utf8'); } catch { return '(no player log)'; }
  }

  settings() { return parseSettings(fs.readFileSync(this.settingsFile, 'utf8')); }

  requestLog() {
    try { return fs.readFileSync(this.logFile, 'utf8'); } catch { return ''; }
  }

  // Sends SIGTERM to the player's own PID and waits for its exit; gives
  // { code, signal }. Throws when it does not stop in time.
  async stop() {
    if (this.exited) return this.exited;
    process.kill(this.process.pid, 'SIGTERM');
    const timeout = sleep(kStopTimeoutMs).then(() => null);
    const result = await Promise.race([this.exitPromise, timeout]);
    if (!result) {
      this.kill();
      throw new Error(`quelvar-player did not stop on SIGTERM in ${kStopTimeoutMs} ms:\n${this.log()}`);
    }
    return result;
  }

  // For a player left running by a failed check.
  kill() {
    if (this.process && !this.exited) {
      try { process.kill(this.process.pid, 'SIGKILL'); } catch { /* already gone */ }
    }
  }

  // Removes the folder; keep=true leaves it for a look after a failure.
  async cleanUp({ keep = false } = {}) {
    if (this.process && !this.exited) {
      this.kill();
      await Promise.race([this.exitPromise, sleep(kStopTimeoutMs)]);
    }
    if (!this.root) return;
    if (keep) {
      console.log(`  kept ${this.root} (player log: ${this.playerLog})`);
    } else {
      fs.rmSync(this.root, { recursive: true, force: true });
    }
  }
}

module.exports = { QuelvarPlayer, parseSettings, kDefaultSongs };
