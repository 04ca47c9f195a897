// A list of any length in a scrolling box: only the rows on screen (and a
// few beyond) exist, reused as the box scrolls, placed over a spacer as tall
// as the whole list. Rows are all one height, --row-h of the stylesheet.

const kOverscanRows = 6;

class VirtualList {
  // scroller: the scrolling box, holding spacer. source: { count(),
  // positionAt(index), entry(position), want(firstPosition, lastPosition) },
  // where an index counts the rows shown and a position the playlist's
  // entries (they differ while a filter is set). fill(row, entry, position)
  // draws one row, entry undefined while its page is on its way; makeRow()
  // makes an empty row element.
  constructor(scroller, spacer, source, fill, makeRow) {
    this.scroller = scroller;
    this.spacer = spacer;
    this.source = source;
    this.fill = fill;
    this.makeRow = makeRow;
    this.rows = [];
    this.visible = [0, -1];   // the indexes on screen at the last drawing
    this.rowHeight = 56;
    this.scheduled = false;
    this.lastUserScroll = -Infinity;
    this.programmatic = false;
    scroller.addEventListener('scroll', () => {
      if (!this.programmatic) this.lastUserScroll = performance.now();
      this.programmatic = false;
      this.schedule();
    }, { passive: true });
    new ResizeObserver(() => { this.measure(); this.schedule(); }).observe(scroller);
    this.measure();
  }

  measure() {
    const value = Number.parseFloat(getComputedStyle(this.scroller).getPropertyValue('--row-h'));
    if (value > 0) this.rowHeight = value;
  }

  // Redraws at the next frame; many calls in one frame draw once.
  schedule() {
    if (this.scheduled) return;
    this.scheduled = true;
    requestAnimationFrame(() => {
      this.scheduled = false;
      this.render();
    });
  }

  // The indexes of the list on screen, without the overscan.
  visibleRange() {
    const count = this.source.count();
    const first = Math.floor(this.scroller.scrollTop / this.rowHeight);
    const last = Math.ceil((this.scroller.scrollTop + this.scroller.clientHeight) / this.rowHeight);
    return [Math.max(0, first), Math.min(count - 1, last)];
  }

  render() {
    const count = this.source.count();
    this.spacer.style.height = `${count * this.rowHeight}px`;
    const [first, last] = this.visibleRange();
    const from = Math.max(0, first - kOverscanRows);
    const to = Math.min(count - 1, last + kOverscanRows);
    const needed = Math.max(0, to - from + 1);
    this.visible = [first, last];
    while (this.rows.length < needed) {
      const row = this.makeRow();
      this.spacer.appendChild(row);
      this.rows.push(row);
    }
    for (let k = 0; k < this.rows.length; ++k) {
      const row = this.rows[k];
      if (k >= needed) {
        row.hidden = true;
        continue;
      }
      const index = from + k;
      const position = this.source.positionAt(index);
      row.hidden = false;
      row.dataset.index = String(index);
      row.style.transform = `translateY(${index * this.rowHeight}px)`;
      this.fill(row, this.source.entry(position), position);
    }
    if (count > 0 && last >= first) {
      this.source.want(this.source.positionAt(from), this.source.positionAt(to));
    }
  }

  // The row element drawn for index, or null when it is not drawn.
  rowAt(index) {
    return this.rows.find((row) => !row.hidden && Number(row.dataset.index) === index) || null;
  }

  // True when the user scrolled the list within the last ms milliseconds.
  userScrolledWithin(ms) { return performance.now() - this.lastUserScroll < ms; }

  // Scrolls so that the row at index is in the middle of the box, unless it
  // is wholly on screen already and force is not set.
  reveal(index, { force = false } = {}) {
    const top = index * this.rowHeight;
    const box = this.scroller;
    const inView = top >= box.scrollTop && top + this.rowHeight <= box.scrollTop + box.clientHeight;
    if (inView && !force) return;
    // The spacer first: a list that has just grown may not be drawn yet.
    this.spacer.style.height = `${this.source.count() * this.rowHeight}px`;
    const target = Math.max(0, Math.round(top - (box.clientHeight - this.rowHeight) / 2));
    if (Math.abs(box.scrollTop - target) >= 1) {
      this.programmatic = true;
      box.scrollTop = target;
    }
    this.schedule();
  }
}
