// The now-playing block and the playback controls: each button sends one
// command, and the answer's diagnostics block (through App.applyState)
// shows what the player did. The clock runs here between the player's
// answers, from the last elapsed time it gave; the position bar seeks.

const $ = (id) => document.getElementById(id);

// What the play/pause button does and says in each player status, and the
// status it leads to.
// How often the running clock is drawn.
const kClockTickMs = 250;
// A diagnostics block gives whole seconds: the running clock is corrected
// by it only when they are further apart than that.
const kClockSlackMs = 1500;
// The elements that take Space as their own press or text.
const kOwnsSpace = 'button, input, textarea, select, a[href], [contenteditable], [role="tab"], '
  + '[role="menuitem"], [role="slider"], summary, dialog';

const kPlayPause = {
  play: { action: 'pause', label: 'Pause', then: 'pause' },
  pause: { action: 'pause', label: 'Resume', then: 'play' },
  stop: { action: 'play', label: 'Play', then: 'play' },
};

class Transport {
  constructor(app) {
    this.app = app;
    this.status = 'stop';
    this.muted = false;
    this.volumeSending = false;
    this.volumePending = null;
    this.volumeTouched = 0;
    this.clock = { ms: 0, at: 0, running: false };
    this.lengthMs = null;
    this.lengthFromStatus = false;
    this.seekable = true;
    this.seeking = false;
    this.offline = false;
    this.artPosition = null;
    const stored = Number.parseInt(localStorage.getItem('quelvar.volume'), 10);
    if (!Number.isNaN(stored)) $('volume').value = String(stored);

    const run = (action, params) => () => this.app.command(action, params);
    $('prev').addEventListener('click', run('prev'));
    $('next').addEventListener('click', run('next'));
    $('stop').addEventListener('click', run('stop'));
    $('shuffle').addEventListener('click', run('shuffle'));
    $('repeat').addEventListener('click', run('repeat'));
    $('playpause').addEventListener('click', () => this.playPause());
    $('mute').addEventListener('click', () => this.toggleMute());
    $('volume').addEventListener('input', () => this.setVolume(Number($('volume').value)));
    const seek = $('seek');
    seek.addEventListener('input', () => {
      this.seeking = true;
      this.drawClock(Number(seek.value) * 1000);
    });
    seek.addEventListener('change', () => this.seekTo(Number(seek.value)));
    $('now-art-image').addEventListener('error', () => this.showArtImage(false));
    $('now-art-image').addEventListener('load', () => this.showArtImage(true));
    setInterval(() => this.tick(), kClockTickMs);
    document.addEventListener('keydown', (event) => this.onKey(event));
  }

  // Shows the status the press leads to at once, before the answer: a
  // second press that comes first must do the next thing, not the same one
  // again (the pause command toggles).
  playPause() {
    const press = kPlayPause[this.status];
    this.showStatus(press.then);
    this.app.command(press.action);
  }

  showStatus(status) {
    this.status = kPlayPause[status] ? status : 'stop';
    const button = $('playpause');
    button.setAttribute('aria-label', kPlayPause[this.status].label);
    button.classList.toggle('playing', this.status === 'play');
    document.body.dataset.status = this.status;
  }

  // Volume changes as the slider moves, one request at a time: values that
  // come while one is on its way are folded into the latest.
  async setVolume(value) {
    localStorage.setItem('quelvar.volume', String(value));
    this.volumeTouched = Date.now();
    this.volumePending = value;
    if (this.volumeSending) return;
    this.volumeSending = true;
    try {
      while (this.volumePending !== null) {
        const next = this.volumePending;
        this.volumePending = null;
        await this.app.command('volume', { pos: next });
      }
    } finally {
      this.volumeSending = false;
    }
    // A set volume is heard, whatever mute said before.
    this.showMuted(false);
  }

  async toggleMute() {
    if (!this.muted) {
      const answer = await this.app.command('volume', { type: 'mute' });
      if (answer) this.showMuted(true);
      return;
    }
    const answer = await this.app.command('volume', { type: 'unmute' }, { quiet: true });
    // The player had nothing to give back (muted at volume 0, or by another
    // remote): the slider's volume is set instead.
    if (answer && answer.info === kPositionInvalid) await this.setVolume(Number($('volume').value));
    if (answer) this.showMuted(false);
  }

  showMuted(muted) {
    this.muted = muted;
    $('mute').setAttribute('aria-pressed', String(muted));
    $('mute').setAttribute('aria-label', muted ? 'Unmute' : 'Mute');
  }

  // Space plays or pauses, the arrows go to the previous or next song,
  // except where they already mean something: Space presses a focused
  // button and types in a field; the arrows move in a text field, on a
  // slider, along the tabs and the list, in the song menu or the login form.
  onKey(event) {
    if (event.defaultPrevented || event.ctrlKey || event.metaKey || event.altKey) return;
    const target = event.target;
    if (target.closest('input, textarea, select, [contenteditable], .menu, .overlay, dialog')) return;
    if (target.closest('[role="tablist"], #list, .small-list')) return;
    if (event.key === ' ') {
      if (target !== document.body && target.closest(kOwnsSpace)) return;
      if (this.offline) return;
      this.playPause();
    } else if (event.key === 'ArrowLeft') {
      this.app.command('prev');
    } else if (event.key === 'ArrowRight') {
      this.app.command('next');
    } else {
      return;
    }
    event.preventDefault();
  }

  // The diagnostics of any answer: the status, the toggles, and the
  // elapsed time in whole seconds.
  showState(state) {
    this.showStatus(state.status);
    $('shuffle').setAttribute('aria-pressed', String(state.shuffle));
    $('repeat').setAttribute('aria-pressed', String(state.repeat));
    const ms = (state.elapsed ?? 0) * 1000;
    const running = state.status === 'play';
    if (running !== this.clock.running || Math.abs(ms - this.clockMs()) > kClockSlackMs) {
      this.setClock(ms, running);
    }
  }

  // The status command's answer: the times to the millisecond, the length
  // even where the song list leaves it out, and the player's own volume.
  showNow(now) {
    this.showStatus(now.state);
    $('shuffle').setAttribute('aria-pressed', String(now.shuffle));
    $('repeat').setAttribute('aria-pressed', String(now.repeat));
    this.setClock(now.elapsedMs ?? 0, now.state === 'play');
    this.lengthFromStatus = now.lengthMs != null && now.lengthMs > 0;
    if (this.lengthFromStatus) this.lengthMs = now.lengthMs;
    // The slider shows the player's volume, unless its user is moving it.
    if (now.volume != null && !this.volumeSending && Date.now() - this.volumeTouched > 1000) {
      $('volume').value = String(now.volume);
    }
    this.showMuted(now.muted);
    this.drawClock();
  }

  setClock(ms, running) {
    this.clock = { ms, at: performance.now(), running: running && !this.offline };
    this.drawClock();
  }

  // The elapsed time now: the last one given, plus the time since while it
  // plays, never past the song's end.
  clockMs() {
    let ms = this.clock.ms;
    if (this.clock.running) ms += performance.now() - this.clock.at;
    return this.lengthMs > 0 ? Math.min(ms, this.lengthMs) : ms;
  }

  tick() {
    if (this.clock.running && !this.seeking) this.drawClock();
  }

  drawClock(ms = this.clockMs()) {
    $('elapsed-text').textContent = formatClock(ms / 1000);
    $('total-text').textContent = this.lengthMs > 0 ? formatClock(this.lengthMs / 1000) : '';
    const seek = $('seek');
    seek.hidden = !(this.lengthMs > 0);
    if (this.lengthMs > 0 && !this.seeking) {
      seek.max = String(Math.max(1, Math.round(this.lengthMs / 1000)));
      seek.value = String(Math.floor(ms / 1000));
    }
    seek.setAttribute('aria-valuetext',
                      `${formatClock(ms / 1000)} of ${formatClock((this.lengthMs || 0) / 1000)}`);
  }

  // Seeks to seconds of the playing song. A player without the seek command
  // shows the bar as a bar.
  async seekTo(seconds) {
    this.seeking = false;
    if (!this.seekable) return;
    const was = this.clockMs();
    this.setClock(seconds * 1000, this.clock.running);
    const answer = await this.app.command('seek', { time: String(seconds) }, { quiet: true });
    if (answer && answer.info === kInvalidCommand) {
      this.seekable = false;
      $('seek').disabled = true;
      $('seek').title = 'This player cannot seek';
      this.setClock(was, this.clock.running);
    } else if (answer && answer.info) {
      this.app.toast(friendlyText(answer.info));
      this.app.link.refresh();
    }
  }

  setOffline(offline) {
    this.offline = offline;
    // The clock stops where it was: nothing is known to play.
    this.setClock(this.clockMs(), offline ? false : this.clock.running);
    if (!offline && !this.seekable) $('seek').disabled = true;
  }

  // The current song, as the list knows it or as the poll's answer gave it.
  showSong(entry, position = -1) {
    this.entry = entry;
    this.position = position;
    $('now-title').textContent = entry ? entry.title : position >= 0 ? '\u00a0' : 'Nothing to play';
    $('now-artist').textContent = entry ? [entry.artist, entry.album].filter(Boolean).join(' \u2014 ') : '';
    $('now-extra').textContent = entry ? entry.extras.join(' \u00b7 ') : '';
    if (!this.lengthFromStatus) this.lengthMs = entry && entry.length != null ? entry.length * 1000 : null;
    this.drawClock();
  }

  // --- cover art -------------------------------------------------------------

  // The art of the song at position: address as the status command gave
  // it, null when it said there is none, undefined from a player without
  // status (whether it has the art command is then asked once).
  showArt(address, position) {
    const image = $('now-art-image');
    if (address === undefined && this.app.artCommand === undefined) this.app.probeArt(position);
    if (position < 0 || address === null || (address === undefined && this.app.artCommand !== true)) {
      this.artPosition = position;
      image.removeAttribute('src');
      this.showArtImage(false);
      return;
    }
    const source = address || `/?action=art&pos=${position}`;
    if (image.getAttribute('src') === source) return;
    this.artPosition = position;
    image.src = source;
  }

  showArtImage(shown) {
    const image = $('now-art-image');
    image.hidden = !shown;
    $('now-art').setAttribute('aria-label', shown ? `Cover art of ${$('now-title').textContent}` : 'No cover art');
    if (shown) this.app.artCommand = true;
  }

  // A row's small picture, loaded only where the player has art at all.
  fillArt(box, position) {
    if (this.app.artCommand !== true) {
      box.replaceChildren();
      return;
    }
    let image = box.firstChild;
    if (!image) {
      image = document.createElement('img');
      image.alt = '';
      image.loading = 'lazy';
      image.decoding = 'async';
      image.addEventListener('error', () => { image.hidden = true; });
      image.addEventListener('load', () => image.classList.remove('unloaded'));
      box.append(image);
    }
    const source = `/?action=art&pos=${position}`;
    if (image.getAttribute('src') !== source) {
      // Transparent until it comes, not hidden: the browser never loads a
      // lazy picture that takes no room.
      image.hidden = false;
      image.classList.add('unloaded');
      image.src = source;
    }
  }

  // The player answered the poll with a message instead of its song.
  showRefusal(message) {
    this.showSong(null);
    $('now-title').textContent = 'The player does not say what it plays';
    $('now-artist').textContent = message;
  }

}
