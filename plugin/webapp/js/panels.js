// The views beside the playlist: the tabs that choose one on a phone (the
// arrow keys go along them), the song queue and the block list with their
// remove buttons, the load form, the menu of one song, and the question
// before the playlist is cleared.

function makeElement(tag, className, text) {
  const element = document.createElement(tag);
  if (className) element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

// A song in the queue or the block list: its name, and one button.
function smallListItem(entry, detail, buttonText, buttonLabel, onClick) {
  const item = makeElement('li', 'small-item');
  const text = makeElement('span', 'text');
  text.append(makeElement('span', 'title', entry.title),
              makeElement('span', 'sub', [entry.artist, detail].filter(Boolean).join(' \u00b7 ')));
  const button = makeElement('button', 'text-button', buttonText);
  button.type = 'button';
  button.setAttribute('aria-label', buttonLabel);
  button.addEventListener('click', async () => {
    button.disabled = true;
    try {
      await onClick();
    } finally {
      button.disabled = false;
    }
  });
  item.append(text, button);
  return item;
}

// A list the player would not show: its message in the list's place.
function showRefusal(list, badge, message) {
  list.replaceChildren(makeElement('li', 'empty', `The player does not show this list: ${message}`));
  badge.textContent = '';
}

class Panels {
  constructor(app) {
    this.app = app;
    this.menuPosition = -1;
    const tabs = [...document.querySelectorAll('[role="tab"]')];
    for (const tab of tabs) {
      tab.addEventListener('click', () => this.showTab(tab.dataset.tab));
      tab.addEventListener('keydown', (event) => {
        // Only the tabs shown: on a desktop the side views have none.
        const shown = tabs.filter((t) => t.getClientRects().length > 0);
        const at = shown.indexOf(tab);
        const to = { ArrowRight: at + 1, ArrowLeft: at - 1, Home: 0, End: shown.length - 1 }[event.key];
        if (to === undefined) return;
        event.preventDefault();
        const next = shown[(to + shown.length) % shown.length];
        this.showTab(next.dataset.tab);
        next.focus();
      });
    }
    $('queue-list').addEventListener('keydown', (event) => this.queueKey(event));
    attachDrag($('queue-list'), '.grip', (element) => element.closest('.small-item'),
      (item) => [...$('queue-list').children].indexOf(item),
      (from, to) => this.app.reorder.moveQueue(from, Math.min(to, $('queue-list').children.length - 1)));
    $('load-form').addEventListener('submit', (event) => {
      event.preventDefault();
      this.load(event.submitter ? event.submitter.value : 'song');
    });
    const menu = $('menu');
    menu.addEventListener('click', (event) => {
      const item = event.target.closest('[data-do]');
      if (item) this.menuAction(item.dataset.do);
    });
    menu.addEventListener('keydown', (event) => this.menuKey(event));
    document.addEventListener('pointerdown', (event) => {
      if (!menu.hidden && !menu.contains(event.target)) this.closeMenu(false);
    });
  }

  showTab(name) {
    $('app').dataset.tab = name;
    // One tab stop for the tabs: the chosen one.
    for (const tab of document.querySelectorAll('[role="tab"]')) {
      tab.setAttribute('aria-selected', String(tab.dataset.tab === name));
      tab.tabIndex = tab.dataset.tab === name ? 0 : -1;
    }
    if (name === 'queue' || name === 'block') this.refresh();
    if (name === 'playlist') this.app.list.schedule();
    if (name === 'library') this.app.library.show();
  }

  // Both lists again, after anything that may have changed them.
  async refresh() {
    await Promise.all([this.refreshQueue(), this.refreshBlock()]);
  }

  async refreshQueue() {
    const answer = await this.app.quietly('show_queue', {}, { info: 'basic' });
    if (!answer) return;
    const list = $('queue-list');
    if (answer.info) {
      showRefusal(list, $('queue-count'), answer.info);
      return;
    }
    const queued = new Map();
    const items = answer.songs.map((fields, k) => {
      const entry = makeEntry(fields, -1);
      if (!queued.has(entry.position)) queued.set(entry.position, k + 1);
      const item = smallListItem(entry, `#${entry.position + 1}`, 'Remove', `Remove from the queue: ${entry.title}`,
        async () => {
          await this.app.command('remove_queue', { id: entry.position });
          await this.refreshQueue();
        });
      if (this.app.reorder.command !== false && this.app.link.statusCommand === true) {
        const grip = makeElement('button', 'grip');
        grip.type = 'button';
        grip.innerHTML = kGripIcon;
        grip.setAttribute('aria-label', `Move in the queue: ${entry.title} (Alt with an arrow key)`);
        item.prepend(grip);
      }
      return item;
    });
    list.replaceChildren(...items);
    this.app.setMarks(queued, null);
    if (items.length === 0) list.append(makeElement('li', 'empty', 'Nothing queued. A song\u2019s menu can queue it.'));
    $('queue-count').textContent = items.length ? String(items.length) : '';
  }

  async refreshBlock() {
    // The block list knows its songs by file name; the names come with the
    // filename fields, the tags with the basic ones, in the same order.
    const [shown, names] = await Promise.all([
      this.app.quietly('show_block', {}, { info: 'basic' }),
      this.app.quietly('show_block', {}, { info: 'filename' }),
    ]);
    if (!shown || !names) return;
    const list = $('block-list');
    if (shown.info || names.info) {
      showRefusal(list, $('block-count'), shown.info || names.info);
      return;
    }
    const entries = [];
    const items = names.songs.map((named, k) => {
      const filename = named.song_filename;
      const entry = makeEntry({ ...shown.songs[k], song_filename: filename }, -1);
      entries.push(entry);
      return smallListItem(entry, baseName(filename), 'Unblock', `Unblock: ${entry.title}`,
        () => this.unblockFile(filename, entry.title));
    });
    list.replaceChildren(...items);
    if (items.length === 0) list.append(makeElement('li', 'empty', 'Nothing blocked.'));
    this.app.setMarks(null, entries);
    $('block-count').textContent = items.length ? String(items.length) : '';
  }

  async unblockFile(filename, title) {
    const position = await this.app.model.positionOf(filename).catch(() => -1);
    if (position < 0) {
      // The player unblocks a song through a playlist entry that holds it.
      this.app.toast(`${title} is not in the playlist now, so it cannot be unblocked from here.`);
      return;
    }
    await this.app.command('remove_block', { id: position });
    await this.refreshBlock();
  }

  async load(type) {
    const path = $('load-path').value.trim();
    const result = $('load-result');
    if (!path) return;
    const parameter = loadPathParameter(path);
    const answer = await this.app.command('load', { filename: parameter, type });
    if (!answer) return;
    result.textContent = friendlyText(answer.info);
    if (/Loaded/.test(answer.info || '')) this.app.model.reset();
  }

  // The menu of the song at position, beside the button that opened it.
  openMenu(position, button) {
    const entry = this.app.model.entry(position);
    const menu = $('menu');
    this.menuPosition = position;
    this.menuButton = button;
    $('menu-title').textContent = entry ? entry.title : `Entry ${position + 1}`;
    // Block or Unblock, as the song is.
    const blocked = this.app.isBlocked(position);
    menu.querySelector('[data-do="block"]').hidden = blocked;
    menu.querySelector('[data-do="unblock"]').hidden = !blocked;
    menu.hidden = false;
    const box = button.getBoundingClientRect();
    const width = menu.offsetWidth;
    const height = menu.offsetHeight;
    menu.style.left = `${Math.max(8, Math.min(box.right - width, innerWidth - width - 8))}px`;
    const below = box.bottom + 4;
    menu.style.top = `${below + height > innerHeight - 8 ? Math.max(8, box.top - height - 4) : below}px`;
    button.setAttribute('aria-expanded', 'true');
    menu.querySelector('[role="menuitem"]').focus();
  }

  closeMenu(giveFocusBack = true) {
    const menu = $('menu');
    if (menu.hidden) return;
    menu.hidden = true;
    if (this.menuButton) {
      this.menuButton.setAttribute('aria-expanded', 'false');
      if (giveFocusBack) this.menuButton.focus();
    }
  }

  menuKey(event) {
    const items = [...$('menu').querySelectorAll('[role="menuitem"]:not([hidden])')];
    const at = items.indexOf(document.activeElement);
    if (event.key === 'Escape') {
      this.closeMenu();
    } else if (event.key === 'ArrowDown') {
      items[(at + 1) % items.length].focus();
    } else if (event.key === 'ArrowUp') {
      items[(at + items.length - 1) % items.length].focus();
    } else if (event.key === 'Tab') {
      this.closeMenu(false);
      return;
    } else {
      return;
    }
    event.preventDefault();
  }

  async menuAction(what) {
    const position = this.menuPosition;
    const title = $('menu-title').textContent;
    this.closeMenu();
    if (what === 'play') {
      await this.app.playAt(position);
    } else if (what === 'queue') {
      const answer = await this.app.command('queue', { pos: position });
      if (answer && !answer.info) this.app.toast(`Queued: ${title}`);
      await this.refreshQueue();
    } else if (what === 'block') {
      const answer = await this.app.command('block', { pos: position });
      if (answer && !answer.info) this.app.toast(`Blocked: ${title}`);
      await this.refreshBlock();
    } else if (what === 'unblock') {
      await this.app.command('remove_block', { id: position });
      await this.refreshBlock();
    } else if (what === 'remove') {
      const answer = await this.app.command('remove', { pos: position }, { quiet: true });
      if (answer) {
        this.app.toast(answer.info && !/removed/.test(answer.info) ? friendlyText(answer.info)
          : `Removed: ${title}`);
        this.app.model.reset();
        await this.refresh();
      }
    }
  }

  // Alt with up or down moves a queued song; up and down alone go along
  // the queue.
  queueKey(event) {
    const item = event.target.closest('.small-item');
    if (!item || !['ArrowUp', 'ArrowDown'].includes(event.key)) return;
    const items = [...$('queue-list').children];
    const at = items.indexOf(item);
    const to = at + (event.key === 'ArrowUp' ? -1 : 1);
    event.preventDefault();
    if (to < 0 || to >= items.length) return;
    if (!event.altKey) {
      items[to].querySelector('button:last-child').focus();
      return;
    }
    this.app.reorder.moveQueue(at, to).then((moved) => {
      const again = $('queue-list').children[to];
      if (moved && again) again.querySelector('button:last-child').focus();
    });
  }

  // Clears the playlist once its user has said yes.
  confirmClear() {
    const dialog = $('confirm');
    const length = this.app.model.length;
    $('confirm-text').textContent = `Clear the playlist? Its ${length.toLocaleString()} `
      + `${length === 1 ? 'song goes' : 'songs go'}, and this cannot be undone.`;
    dialog.returnValue = '';
    dialog.addEventListener('close', async () => {
      if (dialog.returnValue !== 'ok') return;
      const answer = await this.app.command('clear_playlist', {}, { quiet: true });
      if (answer) {
        this.app.toast(friendlyText(answer.info) || 'Playlist cleared');
        this.app.model.reset(0);
        await this.refresh();
      }
    }, { once: true });
    dialog.showModal();
    $('confirm').querySelector('button[value="cancel"]').focus();
  }
}
