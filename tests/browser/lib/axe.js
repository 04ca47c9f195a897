'use strict';
// axe-core over the page as it is now, for the tests of the app's
// accessibility.
const path = require('path');

const kAxe = path.join(__dirname, '..', 'node_modules', 'axe-core', 'axe.min.js');

// axe-core's violations of the page as it is now, as "rule: target" lines.
async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe !== 'undefined'))) {
    await page.addScriptTag({ path: kAxe });
  }
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return result.violations.flatMap((v) => v.nodes.map((n) => `${v.id} (${v.impact}): ${n.target.join(' ')}`));
}

module.exports = { axeViolations };
