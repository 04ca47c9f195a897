// The player's commands, spoken through their XML answers on this origin.
// Every answer ends with the diagnostics block (status, elapsed time,
// shuffle, repeat, playlist length), so every answer, not only the poll,
// brings the player's state.

const kLoginRequired = 'Log In Is Required Prior to Requests';
const kPositionInvalid = 'Position Parameter Is Invalid';
// What a player says of a command it does not have (one older than the
// command): the app then does without it.
const kInvalidCommand = 'Request Command Is Invalid';

class LoginRequiredError extends Error {
  constructor() {
    super(kLoginRequired);
    this.name = 'LoginRequiredError';
  }
}

// The player could not be reached at all (stopped, or the network gone).
class UnreachableError extends Error {
  constructor() {
    super('The player cannot be reached.');
    this.name = 'UnreachableError';
  }
}

function childNamed(node, name) {
  for (const child of node.children) if (child.nodeName === name) return child;
  return null;
}

// "m:ss" (or plain seconds, by the time-format setting) as seconds; null
// when there is no such text.
function parseClock(text) {
  if (text == null || text === '') return null;
  const parts = text.split(':');
  const numbers = parts.map((part) => Number.parseInt(part, 10));
  if (numbers.some((n) => Number.isNaN(n))) return null;
  return numbers.length === 1 ? numbers[0] : numbers[0] * 60 + numbers[1];
}

function formatClock(seconds) {
  if (seconds == null || seconds < 0) return '';
  const s = Math.floor(seconds);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

// One XML answer: the state of its diagnostics block, its message (the info
// child, on message pages) and its songs, each a map of field name to text.
function parseAnswer(text, httpStatus) {
  const doc = new DOMParser().parseFromString(text, 'text/xml');
  const root = doc.documentElement;
  if (!root || root.nodeName !== 'response' || doc.getElementsByTagName('parsererror').length) {
    throw new Error('The player sent an answer this page cannot read.');
  }
  const diagnostics = childNamed(root, 'diagnostics');
  const value = (name) => {
    const element = diagnostics && childNamed(diagnostics, name);
    return element ? element.textContent : null;
  };
  const songs = [];
  const list = childNamed(root, 'songlist');
  if (list) {
    for (const song of list.children) {
      if (song.nodeName !== 'song') continue;
      const fields = {};
      // A field the extended format names twice is shown once.
      for (const field of song.children) {
        if (!(field.nodeName in fields)) fields[field.nodeName] = field.textContent;
      }
      songs.push(fields);
    }
  }
  const length = Number.parseInt(value('pl_length'), 10);
  const total = childNamed(root, 'total');
  return {
    now: parseNowPlaying(doc),
    httpStatus,
    info: value('info'),
    status: value('status') || 'stop',
    elapsed: parseClock(value('time_elapsed')),
    shuffle: value('shuffle') === '1',
    repeat: value('repeat') === '1',
    length: Number.isNaN(length) ? 0 : length,
    songs,
    // The library's answers: how many match in all, and its artists or
    // albums (each a map of field name to text).
    total: total ? Number.parseInt(total.textContent, 10) : null,
    groups: listedGroups(root),
  };
}

// The rows of a library answer's artist or album list, or [].
function listedGroups(root) {
  const list = childNamed(root, 'artistlist') || childNamed(root, 'albumlist');
  if (!list) return [];
  return Array.from(list.children, (row) => {
    const fields = {};
    for (const field of row.children) fields[field.nodeName] = field.textContent;
    return fields;
  });
}

// The now-playing state of a status answer (its state element and those
// beside it), or null for any other answer.
function parseNowPlaying(doc) {
  const state = doc.getElementsByTagName('state')[0];
  if (!state || !state.parentNode) return null;
  const text = (name) => {
    const element = childNamed(state.parentNode, name);
    return element ? element.textContent : null;
  };
  const number = (name) => {
    const parsed = Number.parseInt(text(name), 10);
    return Number.isNaN(parsed) ? null : parsed;
  };
  return {
    state: text('state'),
    position: number('position'),
    elapsedMs: number('elapsed_ms'),
    lengthMs: number('length_ms'),
    volume: number('volume'),
    muted: text('muted') === '1',
    shuffle: text('shuffle') === '1',
    repeat: text('repeat') === '1',
    playlistLength: number('pl_length'),
    generation: text('pl_generation'),
    queueLength: number('queue_length'),
    blockLength: number('block_length'),
    art: text('art'),
  };
}

// The credentials of a Basic Authorization header: "user:password" in
// UTF-8, in Base64.
function basicToken(user, password) {
  const bytes = new TextEncoder().encode(`${user}:${password}`);
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

// A path as the load command reads it. The server looks for the name with
// only "%20" turned back into a space first, and when that names nothing,
// for the name with every escape decoded. So a plain path goes with its
// spaces as "%20", as it always has; any other (letters outside ASCII, "&",
// "#", quotes, a "%" of its own) goes wholly escaped, as UTF-8.
function loadPathParameter(path) {
  if (/[&#%"'<>+\u0000-\u001f\u007f-\uffff]/.test(path)) return encodeURIComponent(path);
  return path.replace(/ /g, '%20');
}

// The commands that only read. The others change the player, and their
// answers are what the user waits to see.
const kReadOnly = new Set(['current', 'status', 'art', 'playlist', 'show_queue', 'show_block',
                           'search', 'browse']);

class Api {
  constructor() {
    this.listeners = [];
    this.sent = 0;
    this.lastChangeSent = 0;
    this.appliedChange = 0;
    this.appliedRead = 0;
    this.eventAfter = 0;  // the requests sent before the last event shown
  }

  // listener(answer) is called for the answers whose state is the newest
  // known. Requests travel on connections of their own, so the server may
  // take a poll sent after a command before that command: a read's answer
  // counts only when no command was sent after it, and a command's answer
  // counts unless a later command's answer came first. Neither counts when
  // its request went out before the last event of the stream came.
  onAnswer(listener) { this.listeners.push(listener); }

  // An event of the stream was shown. The answers of requests sent before
  // it may have been made before the change it tells of, and the browser
  // may hand them over after it: they are stale. Any change made after
  // the event comes as an event of its own.
  // Thread: the page's.
  heardEvent() { this.eventAfter = this.sent; }

  // True when the answer to request number order is the newest state.
  isFresh(order, reads) {
    if (order <= this.eventAfter) return false;
    if (reads) {
      if (order < this.lastChangeSent || order < this.appliedRead) return false;
      this.appliedRead = order;
    } else {
      if (order < this.appliedChange) return false;
      this.appliedChange = order;
    }
    return true;
  }

  // Sends a command and gives its answer (its fresh flag tells whether it
  // holds the newest state). params: { name: text } in the
  // order given, each text already fit for the query. options.info picks
  // the song fields, options.auth a Basic token. Throws LoginRequiredError
  // when the player wants a login first, and an Error when it cannot be
  // reached (an UnreachableError) or answers something else than XML.
  async send(action, params = {}, { info, auth } = {}) {
    let url = `/?action=${action}`;
    for (const [name, text] of Object.entries(params)) url += `&${name}=${text}`;
    if (info) url += `&info=${info}`;
    url += '&output=xml';
    const init = { cache: 'no-store', credentials: 'omit' };
    // Credentials go in the header, never in the address: addresses end up
    // in logs and in the browser's history.
    if (auth) init.headers = { Authorization: `Basic ${auth}` };
    const order = ++this.sent;
    const reads = kReadOnly.has(action);
    if (!reads) this.lastChangeSent = order;
    let response;
    let text;
    try {
      response = await fetch(url, init);
      text = await response.text();
    } catch {
      throw new UnreachableError();
    }
    const answer = parseAnswer(text, response.status);
    answer.fresh = this.isFresh(order, reads);
    if (answer.fresh) {
      for (const listener of this.listeners) listener(answer);
    }
    if (answer.info === kLoginRequired) throw new LoginRequiredError();
    return answer;
  }

  // Logs in with connect and the Basic header; true when accepted. The
  // server reads the header only after it has sent its challenge, so the
  // first refusal may be just that challenge: a second try settles it.
  async logIn(user, password) {
    const auth = basicToken(user, password);
    for (let attempt = 0; attempt < 2; ++attempt) {
      const answer = await this.send('connect', {}, { auth });
      if (answer.httpStatus !== 401) return true;
    }
    return false;
  }
}
