// The app's link to the player: what it asks to learn the player's state,
// how often, and what it shows when the player cannot be reached.
//
// The state comes from the status command (one small answer with the
// times in milliseconds, the volume and the lists' lengths) or, from a
// player without it, from the current song. While the events stream is
// open the player says when anything changed and the poll is only a
// safety net; without it the poll runs once a second. Either runs only
// while the page is visible.
//
// A request that does not reach the player at all puts the app in its
// disconnected state (a banner, the controls disabled, the clock
// stopped) and tries again after a growing wait, or at once from the
// banner's Reconnect button; the first answer ends it.

const kPollMs = 1000;
const kPollBesideStreamMs = 15000;
const kRetryMs = [1000, 2000, 4000, 8000];
// How long a stream the player refused (or does not have) waits before it
// is asked for again.
const kStreamRetryMs = 60000;

class Link {
  constructor(app) {
    this.app = app;
    this.statusCommand = undefined;  // true, false, or not known yet
    this.streamCommand = undefined;
    this.stream = null;
    this.streamOpen = false;
    this.streamRetryAt = 0;
    this.timer = 0;
    this.polling = false;
    this.again = false;
    this.offline = false;
    this.failures = 0;
    this.retryAt = 0;
    this.retryTimer = 0;
    $('reconnect').addEventListener('click', () => this.reconnect());
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) this.closeStream(); else this.schedule(0);
    });
  }

  start() { this.schedule(0); }

  schedule(delay) {
    clearTimeout(this.timer);
    this.timer = 0;
    if (document.hidden || this.app.loginShown) return;
    this.timer = setTimeout(() => this.poll(), delay);
  }

  // Asks for the state now: after a command whose answer does not carry
  // it all, or an event of the stream.
  refresh() {
    if (this.polling) {
      this.again = true;
    } else {
      this.schedule(0);
    }
  }

  async poll() {
    if (this.polling) return;
    this.polling = true;
    this.again = false;
    let failed = false;
    try {
      await this.readState();
      this.markOnline();
      this.openStream();
    } catch (error) {
      failed = true;
      if (error instanceof UnreachableError) this.markOffline(); else this.app.onFailure(error);
    } finally {
      this.polling = false;
      if (this.app.model.held) this.app.model.release();
    }
    if (failed && this.offline) {
      this.schedule(this.retryAt - Date.now());
    } else if (this.again) {
      this.schedule(0);
    } else {
      this.schedule(this.streamOpen ? kPollBesideStreamMs : kPollMs);
    }
  }

  async readState() {
    if (this.statusCommand === undefined) {
      // The first time both at once: the current song's answer shows the
      // title without waiting for a page of the playlist, and a player
      // without status costs no round trip more.
      const [answer] = await Promise.all([this.app.api.send('status'), this.app.pollCurrent()]);
      this.statusCommand = Boolean(answer.now);
      if (answer.now && answer.fresh) this.app.showNow(answer.now);
      return;
    }
    if (this.statusCommand) {
      const answer = await this.app.api.send('status');
      if (answer.now) {
        this.statusCommand = true;
        if (answer.fresh) this.app.showNow(answer.now);
        return;
      }
      // An older player, or the command turned off: the current song tells
      // nearly as much.
      this.statusCommand = false;
    }
    await this.app.pollCurrent();
  }

  // --- the events stream -----------------------------------------------------

  openStream() {
    if (this.stream || this.streamCommand === false && Date.now() < this.streamRetryAt) return;
    if (document.hidden || typeof EventSource === 'undefined') return;
    const stream = new EventSource('/?action=events&output=xml');
    this.stream = stream;
    stream.addEventListener('open', () => {
      this.streamCommand = true;
      this.streamOpen = true;
      this.schedule(kPollBesideStreamMs);
    });
    // The server names its events "status"; an unnamed one is read the same.
    stream.addEventListener('status', (event) => this.onEvent(event.data));
    stream.addEventListener('message', (event) => this.onEvent(event.data));
    stream.addEventListener('error', () => {
      this.streamOpen = false;
      // A stream that was never open is not there to have (the answer was
      // a page, not a stream); one that broke reconnects by itself.
      if (stream.readyState === EventSource.CLOSED) {
        if (this.streamCommand !== true) this.streamCommand = false;
        this.streamRetryAt = Date.now() + kStreamRetryMs;
        this.closeStream();
      }
      this.refresh();
    });
  }

  closeStream() {
    if (!this.stream) return;
    this.stream.close();
    this.stream = null;
    this.streamOpen = false;
  }

  // An event holds the state itself, or only says that it changed.
  onEvent(data) {
    if (data && data.includes('<state>')) {
      try {
        const answer = parseAnswer(data.trim().startsWith('<response') ? data
          : `<response>${data}</response>`, 200);
        if (answer.now) {
          this.app.api.heardEvent();
          this.app.showNow(answer.now);
          return;
        }
      } catch {
        // Not a document this page reads: ask for the state instead.
      }
    }
    this.refresh();
  }

  // --- the disconnected state ------------------------------------------------

  markOffline() {
    const wait = kRetryMs[Math.min(this.failures, kRetryMs.length - 1)];
    ++this.failures;
    this.retryAt = Date.now() + wait;
    this.closeStream();
    if (!this.offline) {
      this.offline = true;
      this.app.setOffline(true);
    }
    this.showRetry();
  }

  markOnline() {
    this.failures = 0;
    if (!this.offline) return;
    this.offline = false;
    clearInterval(this.retryTimer);
    this.retryTimer = 0;
    this.app.setOffline(false);
  }

  // The banner counts down to the next try.
  showRetry() {
    const show = () => {
      const seconds = Math.max(0, Math.ceil((this.retryAt - Date.now()) / 1000));
      $('offline-retry').textContent = this.polling ? 'Trying again\u2026'
        : `Trying again in ${seconds} s.`;
    };
    show();
    clearInterval(this.retryTimer);
    this.retryTimer = setInterval(show, 500);
  }

  reconnect() {
    this.failures = 0;
    this.retryAt = Date.now();
    $('offline-retry').textContent = 'Trying again\u2026';
    this.schedule(0);
  }
}
