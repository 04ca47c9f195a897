// The app: follows the player's state (through its Link), shows the
// playlist in a virtual list with the current song, the queued and the
// blocked songs marked, and runs the commands of the controls, asking for a
// login whenever an answer says one is needed.

// The list follows the current song unless its user scrolled this recently.
const kFollowAfterMs = 5000;
const kToastMs = 3500;
// The commands that answer with the current song.
const kCurrentSongAnswers = new Set(['play', 'stop', 'next', 'prev', 'pause', 'shuffle', 'repeat',
                                     'volume']);

// A press held this long on a row shows its whole title.
const kLongPressMs = 550;
const kGripIcon = '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M4 8h16M4 12h16M4 16h16" class="line"/></svg>';

const kMoreIcon = '<svg viewBox="0 0 24 24" aria-hidden="true"><circle cx="12" cy="5" r="2"/>'
  + '<circle cx="12" cy="12" r="2"/><circle cx="12" cy="19" r="2"/></svg>';

// 10000 as "10,000", in the reader's own way.
const count = (n) => n.toLocaleString();

// A row: the song's button (position, art, title over the artist and album
// on a phone, in columns on a desktop, its marks and length), the grip that
// drags it and the button of its menu. Only one row's buttons are in the
// tab order (see App.focusRow).
function makeRow() {
  const row = makeElement('div', 'row');
  row.setAttribute('role', 'listitem');
  const song = makeElement('button', 'song');
  song.type = 'button';
  song.tabIndex = -1;
  const text = makeElement('span', 'text');
  text.append(makeElement('span', 'title'), makeElement('span', 'sub'));
  const art = makeElement('span', 'art row-art');
  art.setAttribute('aria-hidden', 'true');
  song.append(makeElement('span', 'pos'), art, text, makeElement('span', 'col-artist'),
              makeElement('span', 'col-album'), makeElement('span', 'marks'), makeElement('span', 'len'));
  const grip = makeElement('button', 'grip');
  grip.type = 'button';
  grip.tabIndex = -1;
  grip.innerHTML = kGripIcon;
  const more = makeElement('button', 'more');
  more.type = 'button';
  more.tabIndex = -1;
  more.setAttribute('aria-haspopup', 'menu');
  more.innerHTML = kMoreIcon;
  row.append(song, grip, more);
  return row;
}

class App {
  constructor() {
    this.api = new Api();
    this.model = new PlaylistModel(this.api);
    this.current = -1;
    this.filterQuery = '';
    this.filtered = null;      // positions shown while a filter is set
    this.activeIndex = 0;      // the row of the list's one tab stop
    this.generation = null;    // the playlist's, as the status command tells it
    this.listLengths = null;   // the queue's and the block list's, likewise
    this.queued = new Map();   // position -> its place in the queue (1, 2...)
    this.blockedKeys = new Set();
    this.artCommand = undefined;
    this.link = new Link(this);
    // The poll asks for the extended fields, or for the basic ones when the
    // extended format leaves out the playlist position.
    this.pollInfo = 'extended';
    this.loginShown = false;
    this.transport = new Transport(this);
    this.panels = new Panels(this);
    this.library = new Library(this);
    this.list = new VirtualList($('list'), $('list-spacer'), {
      count: () => (this.model.refused ? 0 : this.filtered ? this.filtered.length : this.model.length),
      positionAt: (index) => (this.filtered ? this.filtered[index] : index),
      entry: (position) => this.model.entry(position),
      want: (first, last) => this.model.want(first, last),
    }, (row, entry, position) => this.fillRow(row, entry, position), makeRow);
    this.reorder = new Reorder(this);

    this.api.onAnswer((answer) => this.applyState(answer));
    this.model.onPage = () => {
      // Rows waiting for this page are filled at once, not a frame later.
      if (!this.filtered) this.list.render();
      this.onPlaylistChanged();
    };
    this.model.onReset = () => this.onPlaylistChanged();
    $('list').addEventListener('click', (event) => this.onListClick(event));
    $('list').addEventListener('keydown', (event) => this.onListKey(event));
    $('list').addEventListener('focusin', (event) => {
      const row = event.target.closest('.row');
      if (row) this.activeIndex = Number(row.dataset.index);
    });
    this.watchLongPress();
    $('clear-playlist').addEventListener('click', () => this.panels.confirmClear());
    // The menu belongs to a row; once the rows move it would point elsewhere.
    $('list').addEventListener('scroll', () => this.panels.closeMenu(false), { passive: true });
    $('filter').addEventListener('input', () => this.setFilter($('filter').value));
    $('jump').addEventListener('click', () => this.revealCurrent(true));
    $('login-form').addEventListener('submit', (event) => {
      event.preventDefault();
      this.logIn();
    });
    $('logout').addEventListener('click', () => this.logOut());
    $('logout').hidden = sessionStorage.getItem('quelvar.loggedIn') !== '1';
  }

  // The state and the playlist come first; the queue and the block list
  // once the first poll is answered.
  start() {
    installIcons();
    this.link.start();
  }

  // --- state -----------------------------------------------------------------

  // The diagnostics block of every answer.
  applyState(answer) {
    // The status command's own elements say it all, to the millisecond.
    if (answer.now) return;
    this.transport.showState(answer);
    this.model.setLength(answer.length);
    const words = { play: 'Playing', pause: 'Paused', stop: 'Stopped' };
    $('link-state').textContent = words[answer.status] || '';
  }

  // The poll of a player without the status command: the current song.
  async pollCurrent() {
    const answer = await this.api.send('current', {}, { info: this.pollInfo });
    const song = answer.songs[0];
    if (song && !('playlist_id' in song)) {
      this.pollInfo = 'basic';
      await this.pollCurrent();
      return;
    }
    // A message instead of the song: the player will not tell it.
    if (answer.fresh && answer.info) {
      this.transport.showRefusal(answer.info);
    } else if (answer.fresh) {
      this.showCurrent(song);
    }
    this.showPanelsOnce();
  }

  showPanelsOnce() {
    if (this.panelsShown) return;
    this.panelsShown = true;
    this.panels.refresh();
  }

  // The answer of the status command (or an event): everything the
  // now-playing area shows, and the generations that say whether the lists
  // here are stale.
  showNow(now) {
    this.transport.showNow(now);
    const words = { play: 'Playing', pause: 'Paused', stop: 'Stopped' };
    $('link-state').textContent = words[now.state] || '';
    if (now.playlistLength != null) this.model.setLength(now.playlistLength);
    if (this.generation !== null && now.generation !== this.generation) this.model.reset();
    this.generation = now.generation;
    const lengths = `${now.queueLength}/${now.blockLength}`;
    if (this.panelsShown && this.listLengths !== null && lengths !== this.listLengths) this.panels.refresh();
    this.listLengths = lengths;
    this.showPanelsOnce();
    const position = now.position == null ? -1 : now.position;
    if (position !== this.current) {
      this.current = position;
      if (position >= 0 && !this.filtered) this.model.want(position, position);
      this.list.schedule();
      this.revealCurrent(false);
      if (this.panelsShown) this.panels.refreshQueue();
    }
    // The song as the list knows it; until its page comes, what the
    // current song's answer showed for this position stays.
    const entry = this.model.entry(position);
    if (entry || position !== this.transport.position) this.transport.showSong(entry || null, position);
    this.transport.showArt(now.art, position);
  }

  // The current-song answer's song (none for an empty playlist).
  showCurrent(fields) {
    const entry = fields ? makeEntry(fields, this.current) : null;
    const position = entry ? entry.position : -1;
    // A playlist replaced by one of the same length (by another remote, say)
    // shows in the current song: what the list holds there is stale.
    const known = this.model.entry(position);
    if (entry && known && !sameSong(known, entry)) {
      this.model.reset();
    }
    if (position !== this.current) {
      this.current = position;
      if (position >= 0 && !this.filtered) this.model.want(position, position);
      this.list.schedule();
      this.revealCurrent(false);
      // The queue's front is taken when it starts playing.
      if (this.panelsShown) this.panels.refreshQueue();
    }
    this.transport.showSong(this.model.entry(position) || entry, position);
    if (this.link.statusCommand !== true) this.transport.showArt(undefined, position);
  }

  revealCurrent(force) {
    if (this.current < 0) return;
    if (!force && this.list.userScrolledWithin(kFollowAfterMs)) return;
    const index = this.filtered ? this.filtered.indexOf(this.current) : this.current;
    if (index >= 0) this.list.reveal(index, { force });
  }

  onFailure(error) {
    if (error instanceof LoginRequiredError) {
      this.showLogin();
    } else if (error instanceof UnreachableError) {
      this.link.markOffline();
      this.link.schedule(this.link.retryAt - Date.now());
    } else {
      $('link-state').textContent = error.message;
    }
  }

  // --- commands --------------------------------------------------------------

  // Runs a command and gives its answer, or null when it failed (the
  // failure is shown). A message the player answered with is shown too,
  // unless quiet is set.
  async command(action, params = {}, { quiet = false, info } = {}) {
    try {
      const answer = await this.api.send(action, params, { info });
      if (answer.info && !quiet) this.toast(friendlyText(answer.info));
      if (!kReadOnly.has(action) && this.link.statusCommand) this.link.refresh();
      if (kCurrentSongAnswers.has(action) && answer.fresh && answer.songs.length === 1) {
        this.showCurrent(answer.songs[0]);
      }
      return answer;
    } catch (error) {
      this.onFailure(error);
      if (!(error instanceof LoginRequiredError)) this.toast(error.message);
      return null;
    }
  }

  // A command whose answer only fills a view: failures are not announced.
  async quietly(action, params, options) {
    try {
      return await this.api.send(action, params, options);
    } catch (error) {
      this.onFailure(error);
      return null;
    }
  }

  async playAt(position) {
    await this.command('play', { pos: position }, { info: 'extended' });
  }

  toast(text) {
    const toast = $('toast');
    toast.textContent = text;
    toast.classList.add('shown');
    clearTimeout(this.toastTimer);
    this.toastTimer = setTimeout(() => toast.classList.remove('shown'), kToastMs);
  }

  // --- the list --------------------------------------------------------------

  fillRow(row, entry, position) {
    const [song, grip, more] = row.children;
    const [pos, art, text, artist, album, marks, len] = song.children;
    const isCurrent = position === this.current;
    const index = Number(row.dataset.index);
    row.classList.toggle('current', isCurrent);
    row.classList.toggle('loading', !entry);
    row.setAttribute('aria-posinset', String(position + 1));
    row.setAttribute('aria-setsize', String(this.model.length));
    row.dataset.position = String(position);
    if (isCurrent) song.setAttribute('aria-current', 'true'); else song.removeAttribute('aria-current');
    pos.textContent = String(position + 1);
    const title = entry ? entry.title : '\u2026';
    text.firstChild.textContent = title;
    text.lastChild.textContent = entry ? [entry.artist, entry.album, ...entry.extras].filter(Boolean).join(' \u00b7 ') : '';
    artist.textContent = entry ? entry.artist : '';
    album.textContent = entry ? [entry.album, ...entry.extras].filter(Boolean).join(' \u00b7 ') : '';
    len.textContent = entry && entry.length != null ? formatClock(entry.length) : '';
    // The whole title on hover, where the row cuts it short.
    song.title = entry ? [entry.title, entry.artist, entry.album].filter(Boolean).join(' \u2014 ') : '';
    const queuedAt = this.queued.get(position);
    const blocked = Boolean(entry) && this.blockedKeys.has(songKey(entry));
    row.classList.toggle('queued', queuedAt !== undefined);
    row.classList.toggle('blocked', blocked);
    const markTexts = [];
    if (queuedAt !== undefined) markTexts.push(`Queued ${queuedAt}`);
    if (blocked) markTexts.push('Blocked');
    marks.textContent = markTexts.join(' ');
    this.transport.fillArt(art, position);
    grip.hidden = !this.reorder.available;
    grip.setAttribute('aria-label', `Move ${title}`);
    more.setAttribute('aria-label', `More for ${title}`);
    // The list's one tab stop: the active row's song button, or the nearest
    // row on screen while the active one is scrolled away.
    const [first, last] = this.list.visible;
    const stop = Math.max(first, Math.min(last, this.activeIndex));
    song.tabIndex = index === stop ? 0 : -1;
  }

  // Up and down (and Home, End, Page Up, Page Down) go from row to row,
  // right and left between a row's song and its menu button; Alt with up or
  // down moves the song.
  onListKey(event) {
    const row = event.target.closest('.row');
    if (!row || event.ctrlKey || event.metaKey) return;
    const index = Number(row.dataset.index);
    const count = this.list.source.count();
    const page = Math.max(1, Math.floor(this.list.scroller.clientHeight / this.list.rowHeight) - 1);
    let to = null;
    if (event.altKey) {
      if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
        event.preventDefault();
        this.reorder.moveByKey(index, event.key === 'ArrowUp' ? -1 : 1);
      }
      return;
    }
    switch (event.key) {
      case 'ArrowDown': to = index + 1; break;
      case 'ArrowUp': to = index - 1; break;
      case 'PageDown': to = index + page; break;
      case 'PageUp': to = index - page; break;
      case 'Home': to = 0; break;
      case 'End': to = count - 1; break;
      case 'ArrowRight':
        row.querySelector('.more').focus();
        event.preventDefault();
        return;
      case 'ArrowLeft':
        row.querySelector('.song').focus();
        event.preventDefault();
        return;
      default: return;
    }
    event.preventDefault();
    this.focusRow(Math.max(0, Math.min(count - 1, to)));
  }

  // Makes the row at index the list's tab stop and gives it the focus,
  // scrolling it into view (and drawing it) first.
  focusRow(index) {
    this.activeIndex = index;
    this.list.reveal(index);
    this.list.render();
    const row = this.list.rowAt(index);
    if (row) row.querySelector('.song').focus({ preventScroll: true });
  }

  onListClick(event) {
    const row = event.target.closest('.row');
    if (!row) return;
    if (this.longPressed) {
      this.longPressed = false;
      return;
    }
    const position = Number(row.dataset.position);
    this.activeIndex = Number(row.dataset.index);
    if (event.target.closest('.more')) {
      this.panels.openMenu(position, event.target.closest('.more'));
    } else if (event.target.closest('.song')) {
      this.playAt(position);
    }
  }

  // A press held on a row shows its whole title (a finger has no hover);
  // the tap it ends in plays nothing.
  watchLongPress() {
    let timer = 0;
    const cancel = () => clearTimeout(timer);
    $('list').addEventListener('pointerdown', (event) => {
      const song = event.target.closest('.song');
      if (!song || event.pointerType === 'mouse') return;
      this.longPressed = false;
      timer = setTimeout(() => {
        const position = Number(song.closest('.row').dataset.position);
        const entry = this.model.entry(position);
        if (!entry) return;
        this.longPressed = true;
        this.toast([entry.title, entry.artist, entry.album].filter(Boolean).join(' \u2014 '));
      }, kLongPressMs);
    });
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) {
      $('list').addEventListener(type, cancel);
    }
    $('list').addEventListener('scroll', cancel, { passive: true });
    $('list').addEventListener('contextmenu', (event) => {
      if (event.target.closest('.song') && event.pointerType !== 'mouse') event.preventDefault();
    });
  }

  // The queue and the block list as the rows mark them. The block list
  // knows its songs by file; a row is marked when its tags are those of a
  // blocked file.
  setMarks(queued, blockedEntries) {
    if (queued) this.queued = queued;
    if (blockedEntries) this.blockedKeys = new Set(blockedEntries.map(songKey));
    this.list.schedule();
  }

  isBlocked(position) {
    const entry = this.model.entry(position);
    return Boolean(entry) && this.blockedKeys.has(songKey(entry));
  }

  // Whether the player has the art command, asked once (for its XML, so a
  // player without it costs one small answer). Without it no picture is
  // asked for.
  async probeArt(position) {
    if (this.artProbing || position == null || position < 0) return;
    this.artProbing = true;
    try {
      const answer = await this.api.send('art', { pos: position });
      this.artCommand = answer.info !== kInvalidCommand;
    } catch (error) {
      // Not an XML answer: the command is there and sent something else.
      this.artCommand = !(error instanceof UnreachableError) && !(error instanceof LoginRequiredError);
    } finally {
      this.artProbing = false;
    }
    if (this.artCommand) {
      this.list.schedule();
      this.transport.showArt(undefined, this.current);
    }
  }

  // --- the disconnected state ------------------------------------------------

  setOffline(offline) {
    $('offline').hidden = !offline;
    $('app').classList.toggle('disconnected', offline);
    for (const control of document.querySelectorAll('.transport button, .transport input, #seek, #clear-playlist')) {
      control.disabled = offline;
    }
    this.transport.setOffline(offline);
    if (offline) {
      $('link-state').textContent = 'Not connected';
      this.panels.closeMenu(false);
    } else {
      // The player may have been restarted with another playlist.
      this.generation = null;
      this.model.reset();
      this.panels.refresh();
    }
  }

  setFilter(text) {
    this.filterQuery = text.trim();
    this.model.loadEverything(this.filterQuery !== '');
    this.applyFilter();
    this.list.scroller.scrollTop = 0;
  }

  applyFilter() {
    this.filtered = this.filterQuery ? this.model.matches(this.filterQuery) : null;
    const note = $('list-note');
    const total = this.model.length;
    if (this.model.refused) {
      note.textContent = `The player does not list its playlist: ${this.model.refused}`;
    } else if (this.filtered) {
      const loaded = this.model.loadedCount;
      note.textContent = `${count(this.filtered.length)} found`
        + (loaded < total ? `, ${count(loaded)} of ${count(total)} searched` : '');
    } else {
      note.textContent = total === 0 ? 'The playlist is empty: load a song or a playlist by its path.'
        : `${count(total)} ${total === 1 ? 'song' : 'songs'}`;
    }
    this.list.schedule();
  }

  onPlaylistChanged() {
    // Many pages may come in one frame; the filter runs once for them,
    // asked for before the list's own redraw so both happen in that frame.
    if (!this.changePending) {
      this.changePending = true;
      requestAnimationFrame(() => {
        this.changePending = false;
        this.applyFilter();
        const entry = this.model.entry(this.current);
        if (entry) this.transport.showSong(entry, this.current);
        this.revealCurrent(false);
      });
    }
    this.list.schedule();
  }

  // --- login -----------------------------------------------------------------

  showLogin() {
    if (this.loginShown) return;
    this.loginShown = true;
    $('login').hidden = false;
    $('app').inert = true;
    $('login-error').textContent = '';
    $('login-user').focus();
    this.link.schedule(0);
  }

  async logIn() {
    const button = $('login-form').querySelector('button');
    button.disabled = true;
    $('login-error').textContent = '';
    try {
      const accepted = await this.api.logIn($('login-user').value, $('login-password').value);
      if (!accepted) {
        $('login-error').textContent = 'The user name or the password was not accepted.';
        $('login-password').select();
        return;
      }
    } catch (error) {
      $('login-error').textContent = error.message;
      return;
    } finally {
      button.disabled = false;
    }
    $('login-password').value = '';
    sessionStorage.setItem('quelvar.loggedIn', '1');
    $('logout').hidden = false;
    $('login').hidden = true;
    $('app').inert = false;
    this.loginShown = false;
    this.model.reset();
    this.panels.refresh();
    this.link.schedule(0);
  }

  async logOut() {
    const answer = await this.command('logout');
    if (!answer) return;
    sessionStorage.removeItem('quelvar.loggedIn');
    $('logout').hidden = true;
    this.link.schedule(0);
  }
}

new App().start();
