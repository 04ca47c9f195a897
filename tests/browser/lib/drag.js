'use strict';
// Drags as a person makes them: a mouse pressed on an element, moved in
// steps and let go, or the same with a finger through the browser's touch
// input. Either may be left in progress (for a screenshot of it).
const kDragSteps = 8;

// The middle of element's box.
async function middle(locator) {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2, height: box.height };
}

// Presses the mouse on grip, moves it by dy in steps and lets it go; with
// release false the drag is left in progress. Gives the call that ends it.
async function mouseDrag(page, grip, dy, { release = true } = {}) {
  const at = await middle(grip);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  for (let k = 1; k <= kDragSteps; ++k) await page.mouse.move(at.x, at.y + (dy * k) / kDragSteps);
  const end = () => page.mouse.up();
  if (release) await end();
  return end;
}

// The same with a finger, through the browser's touch input.
async function touchDrag(page, grip, dy, { release = true } = {}) {
  const at = await middle(grip);
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, y) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: at.x, y }],
  });
  await touch('touchStart', at.y);
  for (let k = 1; k <= kDragSteps; ++k) await touch('touchMove', at.y + (dy * k) / kDragSteps);
  const end = () => touch('touchEnd');
  if (release) await end();
  return end;
}

module.exports = { middle, mouseDrag, touchDrag };
