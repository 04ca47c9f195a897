// The now-playing block and the playback controls: each button sends one
// command, and the answer's diagnostics block (through App.applyState)
// shows what the player did.

const $ = (id) => document.getElementById(id);

// What the play/pause button does and says in each player status, and the
// status it leads to.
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
  // except where they already mean something: in a text field, on the
  // slider, in the song menu or the login form.
  onKey(event) {
    if (event.defaultPrevented || event.ctrlKey || event.metaKey || event.altKey) return;
    const target = event.target;
    if (target.closest('input, textarea, select, [contenteditable], .menu, .overlay')) return;
    if (event.key === ' ') {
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

  // The diagnostics of any answer.
  showState(state) {
    this.showStatus(state.status);
    $('shuffle').setAttribute('aria-pressed', String(state.shuffle));
    $('repeat').setAttribute('aria-pressed', String(state.repeat));
    $('time-elapsed').textContent = formatClock(state.elapsed ?? 0);
    this.elapsed = state.elapsed;
    this.showProgress();
  }

  // The current song, as the list knows it or as the poll's answer gave it.
  showSong(entry) {
    this.entry = entry;
    $('now-title').textContent = entry ? entry.title : 'Nothing to play';
    $('now-artist').textContent = entry ? [entry.artist, entry.album].filter(Boolean).join(' \u2014 ') : '';
    $('now-extra').textContent = entry ? entry.extras.join(' \u00b7 ') : '';
    $('time-total').textContent = entry && entry.length != null ? formatClock(entry.length) : '';
    this.showProgress();
  }

  // The player answered the poll with a message instead of its song.
  showRefusal(message) {
    this.showSong(null);
    $('now-title').textContent = 'The player does not say what it plays';
    $('now-artist').textContent = message;
  }

  showProgress() {
    const length = this.entry ? this.entry.length : null;
    const progress = $('progress');
    progress.hidden = !(length > 0);
    if (length > 0) progress.value = Math.min(1, (this.elapsed ?? 0) / length);
  }
}
