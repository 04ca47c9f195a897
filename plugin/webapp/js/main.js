// The app: polls the player's state about once a second while the page is
// visible (and not at all while it is hidden), shows the playlist in a
// virtual list with the current song marked, and runs the commands of the
// controls, asking for a login whenever an answer says one is needed.

const kPollMs = 1000;
// The list follows the current song unless its user scrolled this recently.
const kFollowAfterMs = 5000;
const kToastMs = 3500;
// The commands that answer with the current song.
const kCurrentSongAnswers = new Set(['play', 'stop', 'next', 'prev', 'pause', 'shuffle', 'repeat',
                                     'volume']);

const kMoreIcon = '<svg viewBox="0 0 24 24" aria-hidden="true"><circle cx="12" cy="5" r="2"/>'
  + '<circle cx="12" cy="12" r="2"/><circle cx="12" cy="19" r="2"/></svg>';

// 10000 as "10,000", in the reader's own way.
const count = (n) => n.toLocaleString();

function makeRow() {
  const row = makeElement('div', 'row');
  row.setAttribute('role', 'listitem');
  const song = makeElement('button', 'song');
  song.type = 'button';
  const text = makeElement('span', 'text');
  text.append(makeElement('span', 'title'), makeElement('span', 'sub'));
  song.append(makeElement('span', 'pos'), text, makeElement('span', 'len'));
  const more = makeElement('button', 'more');
  more.type = 'button';
  more.setAttribute('aria-haspopup', 'menu');
  more.innerHTML = kMoreIcon;
  row.append(song, more);
  return row;
}

class App {
  constructor() {
    this.api = new Api();
    this.model = new PlaylistModel(this.api);
    this.current = -1;
    this.filterQuery = '';
    this.filtered = null;      // positions shown while a filter is set
    this.pollTimer = 0;
    this.polling = false;
    // The poll asks for the extended fields, or for the basic ones when the
    // extended format leaves out the playlist position.
    this.pollInfo = 'extended';
    this.loginShown = false;
    this.transport = new Transport(this);
    this.panels = new Panels(this);
    this.list = new VirtualList($('list'), $('list-spacer'), {
      count: () => (this.model.refused ? 0 : this.filtered ? this.filtered.length : this.model.length),
      positionAt: (index) => (this.filtered ? this.filtered[index] : index),
      entry: (position) => this.model.entry(position),
      want: (first, last) => this.model.want(first, last),
    }, (row, entry, position) => this.fillRow(row, entry, position), makeRow);

    this.api.onAnswer((answer) => this.applyState(answer));
    this.model.onPage = () => {
      // Rows waiting for this page are filled at once, not a frame later.
      if (!this.filtered) this.list.render();
      this.onPlaylistChanged();
    };
    this.model.onReset = () => this.onPlaylistChanged();
    $('list').addEventListener('click', (event) => this.onListClick(event));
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
    document.addEventListener('visibilitychange', () => this.schedulePoll(0));
  }

  // The state and the playlist come first; the queue and the block list
  // once the first poll is answered.
  start() {
    this.schedulePoll(0);
  }

  // --- state -----------------------------------------------------------------

  // The diagnostics block of every answer.
  applyState(answer) {
    this.transport.showState(answer);
    this.model.setLength(answer.length);
    const words = { play: 'Playing', pause: 'Paused', stop: 'Stopped' };
    $('link-state').textContent = words[answer.status] || '';
  }

  schedulePoll(delay) {
    clearTimeout(this.pollTimer);
    this.pollTimer = 0;
    if (document.hidden || this.loginShown) return;
    this.pollTimer = setTimeout(() => this.poll(), delay);
  }

  async poll() {
    if (this.polling) return;
    this.polling = true;
    try {
      const answer = await this.api.send('current', {}, { info: this.pollInfo });
      const song = answer.songs[0];
      if (song && !('playlist_id' in song)) {
        this.pollInfo = 'basic';
        this.polling = false;
        this.poll();
        return;
      }
      // A message instead of the song: the player will not tell it.
      if (answer.fresh && answer.info) {
        this.transport.showRefusal(answer.info);
      } else if (answer.fresh) {
        this.showCurrent(song);
      }
      if (!this.panelsShown) {
        this.panelsShown = true;
        this.panels.refresh();
      }
    } catch (error) {
      this.onFailure(error);
    } finally {
      this.polling = false;
    }
    this.schedulePoll(kPollMs);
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
    this.transport.showSong(this.model.entry(position) || entry);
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
      if (answer.info && !quiet) this.toast(answer.info);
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
    const song = row.firstChild;
    const [pos, text, len] = song.children;
    const isCurrent = position === this.current;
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
    len.textContent = entry && entry.length != null ? formatClock(entry.length) : '';
    row.lastChild.setAttribute('aria-label', `More for ${title}`);
  }

  onListClick(event) {
    const row = event.target.closest('.row');
    if (!row) return;
    const position = Number(row.dataset.position);
    if (event.target.closest('.more')) {
      this.panels.openMenu(position, event.target.closest('.more'));
    } else if (event.target.closest('.song')) {
      this.playAt(position);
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
        if (entry) this.transport.showSong(entry);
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
    this.schedulePoll(0);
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
    this.schedulePoll(0);
  }

  async logOut() {
    const answer = await this.command('logout');
    if (!answer) return;
    sessionStorage.removeItem('quelvar.loggedIn');
    $('logout').hidden = true;
    this.schedulePoll(0);
  }
}

new App().start();
