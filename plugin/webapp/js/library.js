// The Library tab: the player's music library searched as it is typed and
// browsed from its artists to their albums and an album's songs. Any song
// found can be played (added, then played), added to the end of the
// playlist, or queued to play next. The lists come in pages as they are
// scrolled (LibraryFeed). Like the playlist, the list is one tab stop whose
// arrows walk the results; left and right go between a song's buttons.
//
// No command gives the picture of a library song (art knows playlist
// entries only), so the rows show the placeholder.

// Long enough that a word typed at speed asks once, short enough that the
// results seem to follow the typing.
const kSearchDebounceMs = 150;
// The next page is asked for when the end of the list is this near.
const kLibraryAheadPx = 600;
const kNoLibrary = 'Music Library Not Available';
const kLibraryPhrases = new Map([
  [kNoLibrary, 'The player keeps no library. Started with a music folder '
   + '(quelvar-player ~/Music), it can be searched and browsed here.'],
  [kInvalidCommand, 'This player has no library to search.'],
  ['Song ID was not in Library', 'That song is no longer in the library.'],
  ['Playlist Full, Song Not Added', 'The playlist is full: nothing was added.'],
]);

const kAddIcon = '<svg viewBox="0 0 24 24" aria-hidden="true"><path class="line" d="M12 5v14M5 12h14"/></svg>';
const kQueueIcon = '<svg viewBox="0 0 24 24" aria-hidden="true">'
  + '<path class="line" d="M4 6h12M4 11h12M4 16h7M17 13v8M13 17h8"/></svg>';
const kOpenIcon = '<svg viewBox="0 0 24 24" aria-hidden="true"><path class="line" d="M9 5l7 7-7 7"/></svg>';

// The words shown for a message of the player about its library.
function libraryText(message) {
  return kLibraryPhrases.get(message) || friendlyText(message);
}

function plural(n, one, many) { return `${count(n)} ${n === 1 ? one : many}`; }

// The name of an artist or album, or what stands for none.
function groupName(name, kind) {
  if (name) return name;
  return kind === 'artists' ? '(no artist)' : '(no album)';
}

function iconButton(className, icon, label) {
  const button = makeElement('button', className);
  button.type = 'button';
  button.tabIndex = -1;
  button.innerHTML = icon;
  button.setAttribute('aria-label', label);
  return button;
}

function placeholderArt() {
  const art = makeElement('span', 'art lib-art');
  art.setAttribute('aria-hidden', 'true');
  return art;
}

// A result that opens a level further: an artist or an album.
function groupItem(group, kind, index) {
  const item = makeElement('li', 'lib-item');
  item.dataset.index = String(index);
  const open = makeElement('button', 'lib-open');
  open.type = 'button';
  open.tabIndex = -1;
  const text = makeElement('span', 'text');
  const details = kind === 'albums' ? [group.year, plural(group.tracks, 'song', 'songs')]
    : [plural(group.tracks, 'song', 'songs')];
  text.append(makeElement('span', 'title', groupName(group.name, kind)),
              makeElement('span', 'sub', details.filter(Boolean).join(' \u00b7 ')));
  if (kind === 'albums') open.append(placeholderArt());
  open.append(text);
  open.insertAdjacentHTML('beforeend', kOpenIcon);
  item.append(open);
  return item;
}

// A song: its button plays it; beside it Add and Queue.
function trackItem(entry, index) {
  const item = makeElement('li', 'lib-item lib-track');
  item.dataset.index = String(index);
  item.dataset.id = String(entry.libraryId);
  const play = makeElement('button', 'lib-play');
  play.type = 'button';
  play.tabIndex = -1;
  const text = makeElement('span', 'text');
  text.append(makeElement('span', 'title', entry.title),
              makeElement('span', 'sub', [entry.artist, entry.album, ...entry.extras].filter(Boolean)
                .join(' \u00b7 ')));
  play.append(makeElement('span', 'visually-hidden', 'Play '), placeholderArt(), text,
              makeElement('span', 'len', entry.length != null ? formatClock(entry.length) : ''));
  play.title = [entry.title, entry.artist, entry.album].filter(Boolean).join(' \u2014 ');
  item.append(play, iconButton('lib-add', kAddIcon, `Add to the playlist: ${entry.title}`),
              iconButton('lib-queue', kQueueIcon, `Queue next: ${entry.title}`));
  return item;
}

class Library {
  constructor(app) {
    this.app = app;
    // The browse path, artists first; the last level is shown unless a
    // search is. Each level keeps the row its reader was on.
    this.levels = [{ kind: 'artists', activeIndex: 0 }];
    this.query = '';
    this.searchTimer = 0;
    this.opened = false;
    this.activeIndex = 0;
    this.activeColumn = 0;
    this.focusOnLoad = false;
    this.feed = new LibraryFeed(app.api, (rows, first) => this.onPage(rows, first),
                                (error, first) => this.onError(error, first));
    const search = $('library-search');
    search.addEventListener('input', () => this.onType());
    search.addEventListener('keydown', (event) => {
      if ((event.key === 'ArrowDown' || event.key === 'Enter') && this.feed.rows.length > 0) {
        event.preventDefault();
        this.focusRow(0, 0);
      }
    });
    const list = $('library-list');
    list.addEventListener('click', (event) => this.onClick(event));
    list.addEventListener('keydown', (event) => this.onKey(event));
    list.addEventListener('focusin', (event) => {
      const item = event.target.closest('.lib-item');
      if (!item) return;
      this.activeIndex = Number(item.dataset.index);
      this.activeColumn = Math.max(0, [...item.children].indexOf(event.target));
      this.placeTabStop();
    });
    $('library-path').addEventListener('click', (event) => {
      const button = event.target.closest('button');
      if (button) this.goTo(Number(button.dataset.level), true);
    });
    $('library-retry').addEventListener('click', () => this.retry());
    $('library-scroller').addEventListener('scroll', () => this.askAhead(), { passive: true });
  }

  // The tab is shown: its first list is asked for the first time only.
  show() {
    if (!this.opened) this.reload();
  }

  // --- what is shown ---------------------------------------------------------

  onType() {
    clearTimeout(this.searchTimer);
    const text = $('library-search').value.trim();
    this.searchTimer = setTimeout(() => {
      if (text === this.query) return;
      this.query = text;
      this.activeIndex = 0;
      this.reload();
    }, text ? kSearchDebounceMs : 0);
  }

  // Opens the list of the search, or of the level shown, from its start.
  reload() {
    this.opened = true;
    this.drawPath();
    $('library-retry').hidden = true;
    $('library-list').setAttribute('aria-busy', 'true');
    // A search keeps the results (and their count) before it until its own
    // come, so the list does not blink at every letter and a screen reader
    // hears each count, not a word between; a new level starts empty.
    if (!this.query) $('library-list').replaceChildren();
    if (!this.query || this.feed.rows.length === 0) this.setNote(this.query ? 'Searching\u2026' : 'Loading\u2026');
    $('library-end').textContent = '';
    this.feed.open(this.queryShown());
  }

  queryShown() {
    const encode = encodeURIComponent;
    if (this.query) return { action: 'search', kind: 'tracks', params: { q: encode(this.query) } };
    const level = this.levels[this.levels.length - 1];
    const params = { kind: level.kind };
    if (level.kind !== 'artists') params.artist = encode(level.artist);
    if (level.kind === 'tracks') params.album = encode(level.album);
    return { action: 'browse', kind: level.kind, params };
  }

  onPage(rows, first) {
    const list = $('library-list');
    const { kind } = this.feed.query;
    const start = this.feed.rows.length - rows.length;
    const items = rows.map((row, k) => (kind === 'tracks' ? trackItem(row, start + k)
      : groupItem(row, kind, start + k)));
    if (first) list.replaceChildren(...items); else list.append(...items);
    list.removeAttribute('aria-busy');
    if (first) {
      this.activeIndex = Math.min(this.activeIndex, Math.max(0, rows.length - 1));
      this.activeColumn = 0;
      $('library-scroller').scrollTop = 0;
    }
    this.setNote(this.describe());
    this.placeTabStop();
    if (first && this.focusOnLoad && rows.length > 0) this.focusRow(this.activeIndex, 0);
    this.focusOnLoad = false;
    $('library-end').textContent = this.feed.complete ? '' : 'Loading more\u2026';
    this.askAhead();
  }

  // What the list holds, or why it is empty.
  describe() {
    const total = this.feed.total;
    if (this.query) {
      return total === 0 ? `Nothing in the library matches \u201c${this.query}\u201d.`
        : `${plural(total, 'song', 'songs')} found`;
    }
    const level = this.levels[this.levels.length - 1];
    if (level.kind === 'artists') {
      return total === 0 ? 'The library is empty: the player has found no music in its folders (yet).'
        : plural(total, 'artist', 'artists');
    }
    if (level.kind === 'albums') return `${plural(total, 'album', 'albums')} of ${groupName(level.artist, 'artists')}`;
    return plural(total, 'song', 'songs');
  }

  onError(error, first) {
    let text;
    if (error instanceof LibraryRefusal) {
      text = libraryText(error.message);
    } else {
      this.app.onFailure(error);
      text = error instanceof LoginRequiredError ? 'Log in first.' : error.message;
    }
    $('library-list').removeAttribute('aria-busy');
    if (first) {
      $('library-list').replaceChildren();
      this.setNote(text);
    } else {
      $('library-end').textContent = '';
      this.setNote(`${this.describe()}. The rest could not be had: ${text}`);
    }
    $('library-retry').hidden = false;
  }

  retry() {
    $('library-retry').hidden = true;
    if (this.feed.rows.length === 0) this.reload(); else this.feed.retry();
  }

  // A status line said again would be read out again.
  setNote(text) {
    if ($('library-note').textContent !== text) $('library-note').textContent = text;
  }

  // Near the end of what is here: the next page.
  askAhead() {
    const box = $('library-scroller');
    if (box.clientHeight === 0) return;
    if (box.scrollTop + box.clientHeight + kLibraryAheadPx >= box.scrollHeight) this.feed.next();
  }

  // The levels as a path back: each but the last a button.
  drawPath() {
    const path = $('library-path');
    path.hidden = Boolean(this.query);
    const parts = [];
    this.levels.forEach((level, k) => {
      // Level 1 is an artist's albums, level 2 an album's songs.
      const name = k === 0 ? 'Artists' : k === 1 ? groupName(level.artist, 'artists')
        : groupName(level.album, 'albums');
      if (k > 0) {
        const separator = makeElement('span', 'separator', '\u203a');
        separator.setAttribute('aria-hidden', 'true');
        parts.push(separator);
      }
      const last = k === this.levels.length - 1;
      const part = makeElement(last ? 'span' : 'button', last ? 'here' : 'text-button', name);
      if (last) {
        part.setAttribute('aria-current', 'location');
      } else {
        part.type = 'button';
        part.dataset.level = String(k);
      }
      parts.push(part);
    });
    path.replaceChildren(...parts);
  }

  // Back to level k of the path (0: the artists).
  goTo(k, focus) {
    if (k < 0 || k >= this.levels.length - 1) return;
    this.levels.length = k + 1;
    this.activeIndex = this.levels[k].activeIndex;
    this.focusOnLoad = focus;
    this.reload();
  }

  // An artist's albums, or an album's songs.
  openGroup(group) {
    const level = this.levels[this.levels.length - 1];
    level.activeIndex = this.activeIndex;
    if (level.kind === 'artists') {
      this.levels.push({ kind: 'albums', artist: group.name, activeIndex: 0 });
    } else {
      this.levels.push({ kind: 'tracks', artist: level.artist, album: group.name, activeIndex: 0 });
    }
    this.activeIndex = 0;
    this.focusOnLoad = true;
    this.reload();
  }

  // --- the results' buttons --------------------------------------------------

  onClick(event) {
    const button = event.target.closest('button');
    const item = button && button.closest('.lib-item');
    if (!item) return;
    const row = this.feed.rows[Number(item.dataset.index)];
    if (!row) return;
    this.activeIndex = Number(item.dataset.index);
    if (button.classList.contains('lib-open')) {
      this.openGroup(row);
    } else {
      const what = button.classList.contains('lib-play') ? 'play'
        : button.classList.contains('lib-queue') ? 'queue' : 'add';
      this.runOn(item, () => this.useTrack(row, what));
    }
  }

  // The item's buttons are disabled while its command runs: a second tap
  // adds nothing twice.
  async runOn(item, work) {
    const buttons = [...item.querySelectorAll('button')];
    for (const button of buttons) button.disabled = true;
    try {
      await work();
    } finally {
      for (const button of buttons) button.disabled = false;
    }
  }

  // Plays (adds, then plays), adds or queues the song.
  async useTrack(entry, what) {
    const params = { id: entry.libraryId };
    if (what === 'queue') params.to = 'queue';
    const answer = await this.app.command('add', params, { quiet: true, info: 'id' });
    if (!answer) return;
    const song = answer.songs[0];
    const position = song ? Number.parseInt(song.playlist_id, 10) : Number.NaN;
    if (answer.info || Number.isNaN(position)) {
      this.app.toast(libraryText(answer.info) || 'The player did not say where it added the song.');
      return;
    }
    if (what === 'play') {
      await this.app.playAt(position);
    } else if (what === 'queue') {
      this.app.toast(`Queued: ${entry.title}`);
      await this.app.panels.refreshQueue();
    } else {
      this.app.toast(`Added: ${entry.title}`);
    }
  }

  // --- keys ------------------------------------------------------------------

  // Up and down (Home, End, Page Up, Page Down) go from result to result in
  // the same column, left and right between a song's buttons; up from the
  // first goes back to the search box, Escape back a level.
  onKey(event) {
    const item = event.target.closest('.lib-item');
    if (!item || event.ctrlKey || event.metaKey || event.altKey) return;
    const index = Number(item.dataset.index);
    const column = Math.max(0, [...item.children].indexOf(event.target));
    const last = $('library-list').children.length - 1;
    const box = $('library-scroller');
    const rowHeight = item.offsetHeight || 1;
    const page = Math.max(1, Math.floor(box.clientHeight / rowHeight) - 1);
    const to = {
      ArrowDown: [index + 1, column], ArrowUp: [index - 1, column],
      PageDown: [index + page, column], PageUp: [index - page, column],
      Home: [0, column], End: [last, column],
      ArrowRight: [index, column + 1], ArrowLeft: [index, column - 1],
    }[event.key];
    if (event.key === 'Escape' && !this.query && this.levels.length > 1) {
      event.preventDefault();
      this.goTo(this.levels.length - 2, true);
      return;
    }
    if (!to) return;
    event.preventDefault();
    if (event.key === 'ArrowUp' && index === 0) {
      $('library-search').focus();
      return;
    }
    this.focusRow(Math.max(0, Math.min(last, to[0])), to[1]);
  }

  // The one tab stop of the list: the active row's button in the active
  // column (or the nearest one it has).
  placeTabStop() {
    const list = $('library-list');
    for (const button of list.querySelectorAll('button[tabindex="0"]')) button.tabIndex = -1;
    const item = list.children[Math.min(this.activeIndex, list.children.length - 1)];
    if (!item) return null;
    const buttons = item.children;
    const button = buttons[Math.max(0, Math.min(this.activeColumn, buttons.length - 1))];
    button.tabIndex = 0;
    return button;
  }

  focusRow(index, column) {
    this.activeIndex = index;
    this.activeColumn = column;
    const button = this.placeTabStop();
    if (!button) return;
    button.focus();
    this.askAhead();
  }
}
