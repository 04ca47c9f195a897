// Moving songs in the playlist and the queue with the move command: by a
// drag of a row's grip (mouse or finger) or by Alt with the up and down
// arrows. While a filter is set the list is not in playlist order, so
// nothing moves. A player without the command says so once, and the grips
// go.

const kDragClass = 'dragging';

// Lets the items of container be dragged by their grips. itemOf(element)
// gives the item an event is in (or null), indexOf(item) its index; drop
// (from, to) is called with both indexes when a drag ends elsewhere. The
// items are all as tall as the one dragged.
function attachDrag(container, gripSelector, itemOf, indexOf, drop) {
  let drag = null;
  container.addEventListener('pointerdown', (event) => {
    const grip = event.target.closest(gripSelector);
    const item = grip && itemOf(grip);
    if (!item || event.button !== 0) return;
    event.preventDefault();
    grip.setPointerCapture(event.pointerId);
    drag = { grip, item, from: indexOf(item), startY: event.clientY, height: item.offsetHeight,
             base: item.style.transform, to: indexOf(item) };
    item.classList.add(kDragClass);
    document.body.classList.add('reordering');
  });
  container.addEventListener('pointermove', (event) => {
    if (!drag) return;
    const dy = event.clientY - drag.startY;
    drag.item.style.translate = `0 ${dy}px`;
    drag.to = Math.max(0, drag.from + Math.round(dy / drag.height));
  });
  const end = (event) => {
    if (!drag) return;
    const { item, from, to } = drag;
    drag = null;
    item.classList.remove(kDragClass);
    item.style.translate = '';
    document.body.classList.remove('reordering');
    if (event.type === 'pointerup' && to !== from) drop(from, to);
  };
  container.addEventListener('pointerup', end);
  container.addEventListener('pointercancel', end);
}

class Reorder {
  constructor(app) {
    this.app = app;
    // Unknown until the player answers a move; shown where the player has
    // the status command, which came with it.
    this.command = undefined;
    attachDrag($('list'), '.grip', (element) => element.closest('.row'),
      (row) => Number(row.dataset.index),
      (from, to) => this.movePlaylist(this.app.list.source.positionAt(from),
                                      Math.min(to, this.app.model.length - 1)));
  }

  get available() {
    return this.command !== false && this.app.link.statusCommand === true && !this.app.filtered;
  }

  // Alt+Up or Alt+Down on the row at index.
  async moveByKey(index, by) {
    if (!this.available) return;
    const to = index + by;
    if (to < 0 || to >= this.app.model.length) return;
    const moved = await this.movePlaylist(index, to);
    if (moved) this.app.focusRow(to);
  }

  // Moves the playlist entry at from to to; true when the player did.
  async movePlaylist(from, to) {
    if (!this.available || from === to) return false;
    const title = (this.app.model.entry(from) || {}).title || `Entry ${from + 1}`;
    const moved = await this.send({ from, to });
    if (!moved) return false;
    // Where the current song went: the player keeps it current.
    const current = this.app.current;
    if (current === from) {
      this.app.current = to;
    } else if (from < current && to >= current) {
      this.app.current = current - 1;
    } else if (from > current && to <= current) {
      this.app.current = current + 1;
    }
    this.app.model.reset();
    this.app.panels.refresh();
    this.app.toast(`Moved ${title} to ${to + 1}`);
    return true;
  }

  // Moves the queue's entry at from to to.
  async moveQueue(from, to) {
    if (this.command === false || from === to) return false;
    const moved = await this.send({ from, to, list: 'queue' });
    if (moved) await this.app.panels.refreshQueue();
    return moved;
  }

  async send(params) {
    const answer = await this.app.command('move', params, { quiet: true });
    if (!answer) return false;
    if (answer.info === kInvalidCommand) {
      this.command = false;
      this.app.toast('This player cannot reorder its lists.');
      this.app.list.schedule();
      this.app.panels.refreshQueue();
      return false;
    }
    this.command = true;
    // A refusal (a position out of range, say) or the player's own word for
    // the move: either way the lists are read again.
    if (answer.info) this.app.toast(friendlyText(answer.info));
    return true;
  }
}
