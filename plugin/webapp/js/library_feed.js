// One list of the player's library as the Library tab shows it (the songs
// a search finds, the artists, an artist's albums or an album's songs),
// fetched in pages as it is scrolled: one page on its way at a time, the
// next asked for only when the reader nears the end, so a phone on a slow
// link waits for one small answer before it sees anything. Opening another
// list makes every answer still on its way for the one before count for
// nothing: the answers to a search typed letter by letter, each on a
// connection of its own, may come back in any order.

// 40 songs are about 12 kB of XML: a quarter of a second at 400 kbit/s,
// and more than a phone shows at once.
const kLibraryPageSize = 40;

// The player answered with a message (its text) instead of a list.
class LibraryRefusal extends Error {}

// A song of the library as a row shows it: the playlist's entry of its
// fields (position -1: it is in no playlist) with its library id.
function makeLibraryTrack(fields) {
  const entry = makeEntry(fields, -1);
  entry.libraryId = Number.parseInt(fields.library_id, 10);
  return entry;
}

// An artist or an album: its name (empty for the songs without one), the
// album's year, and how many songs it holds.
function makeLibraryGroup(fields) {
  const tracks = Number.parseInt(fields.tracks, 10);
  return { name: fields.name || '', year: fields.year || '', tracks: Number.isNaN(tracks) ? 0 : tracks };
}

class LibraryFeed {
  // api: the app's Api. onPage(rows, first) gets the rows each page added
  // (first: the list's first page, which replaces what was shown);
  // onError(error, first) a failure (a LibraryRefusal when the player
  // answered with a message). Both only for the list open now.
  constructor(api, onPage, onError) {
    this.api = api;
    this.onPage = onPage;
    this.onError = onError;
    this.generation = 0;
    this.query = null;
    this.rows = [];
    this.total = null;
    this.loading = false;
    this.failed = false;
    // Set from the first songs: true when the extended format names none of
    // the fields a row is known by, so the basic ones are asked for too.
    this.withBasic = undefined;
  }

  // Shows the list of query from its start. query: { action: 'search' or
  // 'browse', kind: 'tracks', 'artists' or 'albums', params: { name: text }
  // already fit for the address }.
  open(query) {
    ++this.generation;
    this.query = query;
    this.rows = [];
    this.total = null;
    this.loading = false;
    this.failed = false;
    return this.next();
  }

  // True once every row of the list is here.
  get complete() { return this.total !== null && this.rows.length >= this.total; }

  // Asks for the next page, unless one is on its way, the list is whole, or
  // its last page failed (retry() asks for it again).
  async next() {
    if (!this.query || this.loading || this.complete || this.failed) return;
    const generation = this.generation;
    const first = this.rows.length === 0;
    this.loading = true;
    let page;
    try {
      page = await this.fetchPage(this.rows.length);
    } catch (error) {
      if (generation !== this.generation) return;
      this.loading = false;
      this.failed = true;
      this.onError(error, first);
      return;
    }
    if (generation !== this.generation) return;
    this.loading = false;
    this.rows.push(...page.rows);
    // A library that shrank while it was read ends where its rows end.
    this.total = page.rows.length === 0 ? this.rows.length : Math.max(page.total, this.rows.length);
    this.onPage(page.rows, first);
  }

  retry() {
    this.failed = false;
    return this.next();
  }

  async fetchPage(offset) {
    const { action, kind, params } = this.query;
    const asked = { ...params, offset, limit: kLibraryPageSize };
    const tracks = kind === 'tracks';
    const answer = await this.api.send(action, asked, tracks ? { info: 'extended' } : {});
    if (answer.info) throw new LibraryRefusal(answer.info);
    if (answer.total === null) throw new Error('The player sent an answer this page cannot read.');
    if (!tracks) return { total: answer.total, rows: answer.groups.map(makeLibraryGroup) };
    let songs = answer.songs;
    if (this.withBasic === undefined && songs.length > 0) {
      this.withBasic = !songs.some((s) => 'song_title' in s || 'song_artist' in s || 'song_filename' in s);
    }
    if (this.withBasic) {
      const basic = await this.api.send(action, asked, { info: 'basic' });
      songs = songs.map((fields, k) => ({ ...basic.songs[k], ...fields }));
    }
    return { total: answer.total, rows: songs.map(makeLibraryTrack) };
  }
}
