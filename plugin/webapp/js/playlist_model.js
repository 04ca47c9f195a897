// The player's playlist as far as it has been fetched: pages of kPageSize
// entries asked for with the playlist command as the list shows them, at
// most kPagesInFlight at a time, nearest to what is on screen first. A
// change of the playlist's length (from any answer) or an edit made here
// drops every page, so nothing stale is shown.

// A page of 100 rows is about 20 kB of XML: on a slow link (400 kbit/s) it
// comes in under half a second, where one of 300 took well over a second
// and held back the rows on screen.
const kPageSize = 100;
const kPagesInFlight = 2;
// How long a playlist the player refused to list waits before it is asked
// for again (its command may be turned back on).
const kRefusedRetryMs = 10000;

// The player answered a read with a message instead of songs (the command is
// turned off): the message says why.
class RefusedError extends Error {}

function baseName(path) {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut >= 0 ? path.slice(cut + 1) : path;
}

// What a row shows of a song, from the fields the answer carried: the
// extended format decides which, so any of them may be missing.
function makeEntry(fields, position) {
  const id = Number.parseInt(fields.playlist_id, 10);
  const entry = {
    position: Number.isNaN(id) ? position : id,
    title: fields.song_title || (fields.song_filename ? baseName(fields.song_filename) : ''),
    artist: fields.song_artist || '',
    album: fields.song_album || '',
    filename: fields.song_filename,
    length: parseClock(fields.song_length),
    extras: [],
    fields,
  };
  if (fields.song_track) entry.extras.push(`#${fields.song_track}`);
  if (fields.song_year) entry.extras.push(fields.song_year);
  if (fields.song_genre) entry.extras.push(fields.song_genre);
  if (fields.song_comments) entry.extras.push(fields.song_comments);
  if (!entry.title) entry.title = `Entry ${entry.position + 1}`;
  entry.search = [entry.title, entry.artist, entry.album, fields.song_filename || '', ...entry.extras]
    .join('\n').toLowerCase();
  return entry;
}

// What tells a song from another where its file name is not known: its
// title, artist and album.
function songKey(entry) {
  return [entry.title, entry.artist, entry.album].join('\n');
}

// Whether two entries may be one song: every field that both answers
// carried (the position aside) is the same. The poll and the pages may ask
// for different fields, so only those they share can tell.
function sameSong(a, b) {
  for (const [name, text] of Object.entries(a.fields)) {
    if (name !== 'playlist_id' && name in b.fields && b.fields[name] !== text) return false;
  }
  return true;
}

class PlaylistModel {
  constructor(api) {
    this.api = api;
    this.length = 0;
    this.pages = new Map();   // page number -> entries
    this.inFlight = new Set();
    this.generation = 0;
    this.wanted = [0, -1];    // first and last page on screen
    this.everything = false;  // fetch every page (for the filter)
    this.refused = '';        // the player's message while it refuses to list the playlist
    // Set from the first page: true when the extended format names none of
    // the fields a row is known by, so the basic fields are fetched too.
    this.withBasic = undefined;
    // Nothing is fetched until the first state is known: the list would
    // ask for its top while the current song is elsewhere.
    this.held = true;
    this.onPage = () => {};
    this.onReset = () => {};
  }

  get pageCount() { return Math.ceil(this.length / kPageSize); }
  get loadedCount() {
    let count = 0;
    for (const entries of this.pages.values()) count += entries.length;
    return count;
  }

  // A new length: the playlist has changed, every page goes.
  setLength(length) {
    if (length !== this.length) this.reset(length);
  }

  // Drops every page, for a playlist changed by this page or by anyone. The
  // fetching starts a moment later, once the caller has said (want) where
  // the list is to show: an answer that brings a new length usually brings
  // the current song too.
  reset(length = this.length) {
    this.length = length;
    this.refused = '';
    this.pages.clear();
    this.inFlight.clear();
    ++this.generation;
    this.onReset();
    setTimeout(() => this.pump(), 0);
  }

  // The entry at position, or undefined while its page is not here.
  entry(position) {
    const entries = this.pages.get(Math.floor(position / kPageSize));
    return entries ? entries[position % kPageSize] : undefined;
  }

  // The positions first..last are on screen: their pages come first.
  want(first, last) {
    this.wanted = [Math.floor(first / kPageSize), Math.floor(Math.max(first, last) / kPageSize)];
    this.pump();
  }

  // Fetches every page (for a filter over the whole playlist).
  loadEverything(on) {
    this.everything = on;
    this.pump();
  }

  nextPageToFetch() {
    if (this.refused) return -1;
    const [first, last] = this.wanted;
    const missing = (page) => page >= 0 && page < this.pageCount && !this.pages.has(page)
      && !this.inFlight.has(page);
    for (let page = first; page <= last; ++page) if (missing(page)) return page;
    // One page beyond each edge, so a slow scroll finds its rows waiting.
    if (missing(last + 1)) return last + 1;
    if (missing(first - 1)) return first - 1;
    if (this.everything) {
      for (let page = 0; page < this.pageCount; ++page) if (missing(page)) return page;
    }
    return -1;
  }

  // The first state is known (or could not be had): fetching may start.
  release() {
    this.held = false;
    this.pump();
  }

  pump() {
    if (this.held) return;
    while (this.inFlight.size < kPagesInFlight) {
      const page = this.nextPageToFetch();
      if (page < 0) return;
      this.fetchPage(page);
    }
  }

  async fetchPage(page) {
    const generation = this.generation;
    this.inFlight.add(page);
    let entries = null;
    try {
      entries = await this.fetchEntries(page * kPageSize, kPageSize);
    } catch (error) {
      if (generation !== this.generation) return;
      this.inFlight.delete(page);
      if (error instanceof RefusedError) {
        this.refused = error.message;
        this.onReset();
        setTimeout(() => { if (generation === this.generation) this.reset(); }, kRefusedRetryMs);
      } else if (!(error instanceof LoginRequiredError)) {
        console.warn(error);
      }
      return;
    }
    if (generation !== this.generation) return;
    this.inFlight.delete(page);
    this.pages.set(page, entries);
    this.onPage(page);
    this.pump();
  }

  // Entries offset.. (at most limit) as rows show them.
  async fetchEntries(offset, limit) {
    const params = { offset, limit };
    const answer = await this.api.send('playlist', params, { info: 'extended' });
    if (answer.info) throw new RefusedError(answer.info);
    let songs = answer.songs;
    if (this.withBasic === undefined && songs.length > 0) {
      this.withBasic = !songs.some((s) => 'song_title' in s || 'song_artist' in s
                                         || 'song_filename' in s);
    }
    if (this.withBasic) {
      const basic = await this.api.send('playlist', params, { info: 'basic' });
      songs = songs.map((fields, k) => ({ ...basic.songs[k], ...fields }));
    }
    return songs.map((fields, k) => makeEntry(fields, offset + k));
  }

  // The positions whose entry holds every word of query, of the pages here.
  matches(query) {
    const words = query.toLowerCase().split(/\s+/).filter(Boolean);
    const found = [];
    const pages = [...this.pages.keys()].sort((a, b) => a - b);
    for (const page of pages) {
      for (const entry of this.pages.get(page)) {
        if (words.every((word) => entry.search.includes(word))) found.push(entry.position);
      }
    }
    return found;
  }

  // A playlist position that holds the file, or -1. The block list knows
  // songs by file name, and the player unblocks by position, so this reads
  // the file names of the playlist until it finds one.
  async positionOf(filename) {
    const kStep = 1000;
    for (let offset = 0; offset < this.length; offset += kStep) {
      const answer = await this.api.send('playlist', { offset, limit: kStep }, { info: 'filename' });
      const k = answer.songs.findIndex((song) => song.song_filename === filename);
      if (k >= 0) return offset + k;
      if (answer.songs.length === 0) break;
    }
    return -1;
  }
}
