'use strict';
// Runs the browser tests: each one gets its own chromium and starts its own
// quelvar-player(s) on 127.0.0.1. Exit status 0 when every test passed.
//
//   node run.js --player BIN --plugin SO --platform SO --artifacts DIR
//               [--stylesheet CSS] [--files A.js,B.js] [NAME-PART...]
//
// --player, --plugin, --platform  the built quelvar-player, gen_quelvar.so and
//                                 libquelvar-platform.so
// --artifacts                     where screenshots are kept
// --stylesheet                    the shipped stylesheet (default: the tree's)
// --files                         run only these test files (default: all), so
//                                 that ctest can run groups of them side by side
// NAME-PART                       run only the tests whose name contains one
const fs = require('fs');
const path = require('path');

const kTestFiles = ['settings_form_test.js', 'basic_login_test.js', 'navigation_test.js',
                    'screenshots_test.js', 'cross_site_test.js', 'rebinding_test.js',
                    'webapp_test.js', 'webapp_access_test.js', 'webapp_now_playing_test.js', 'webapp_reorder_test.js',
                    'webapp_screens_test.js', 'webapp_bench.js', 'webapp_slow_link_bench.js',
                    'library_tab_test.js', 'library_screens_test.js'];
const kDefaultTimeoutMs = 90000;

function parseArguments(argv) {
  const options = {
    stylesheet: path.resolve(__dirname, '../../plugin/Quelvar_HTML/stylesheet.css'),
    filters: [],
  };
  const valued = new Set(['player', 'plugin', 'platform', 'artifacts', 'stylesheet']);
  for (let i = 0; i < argv.length; ++i) {
    const match = /^--([a-z]+)$/.exec(argv[i]);
    if (match && valued.has(match[1]) && i + 1 < argv.length) {
      options[match[1]] = path.resolve(argv[++i]);
    } else if (match && match[1] === 'files' && i + 1 < argv.length) {
      options.files = argv[++i].split(',');
      const unknown = options.files.filter((file) => !kTestFiles.includes(file));
      if (unknown.length) throw new Error(`--files: no test file ${unknown.join(', ')}`);
    } else if (argv[i].startsWith('--')) {
      throw new Error(`unknown or incomplete option ${argv[i]}`);
    } else {
      options.filters.push(argv[i]);
    }
  }
  for (const name of ['player', 'plugin', 'platform']) {
    if (!options[name]) throw new Error(`--${name} is missing`);
    if (!fs.existsSync(options[name])) throw new Error(`--${name} ${options[name]}: no such file (build it first)`);
  }
  if (!options.artifacts) throw new Error('--artifacts is missing');
  return options;
}

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} did not finish in ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function runOne(test, options, launchChromium, QuelvarPlayer) {
  const players = [];
  let browser = null;
  let failure = null;
  const context = {
    artifacts: options.artifacts,
    // setup: { settings: { KEY: value }, songs } for QuelvarPlayer.start;
    // binaries: other files than the runner's ({ plugin }, say).
    async startPlayer(setup, binaries = {}) {
      const player = await QuelvarPlayer.start({ ...options, ...binaries }, setup);
      players.push(player);
      if (!player.shippedStylesheet) {
        console.log(`  note: ${options.stylesheet} is missing; the pages use a fallback stylesheet`);
      }
      return player;
    },
    async browser() {
      if (!browser) browser = await launchChromium();
      return browser;
    },
  };
  const started = Date.now();
  try {
    await withTimeout(test.run(context), test.timeoutMs || kDefaultTimeoutMs, test.name);
  } catch (error) {
    failure = error;
  }
  if (browser) await browser.close().catch(() => {});
  for (const player of players) await player.cleanUp({ keep: failure !== null });
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  if (failure) {
    console.log(`FAIL ${test.name} (${seconds} s)`);
    console.log(String(failure.stack || failure).replace(/^/gm, '    '));
    for (const player of players) {
      console.log(`    player log of port ${player.port}:\n${player.log().replace(/^/gm, '      ')}`);
    }
  } else {
    console.log(`ok   ${test.name} (${seconds} s)`);
  }
  return failure === null;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  fs.mkdirSync(options.artifacts, { recursive: true });
  const { launchChromium, findChromium } = require('./lib/browser');
  const { QuelvarPlayer } = require('./lib/player');
  console.log(`chromium: ${findChromium()}`);
  const tests = (options.files || kTestFiles).flatMap((file) => require(path.join(__dirname, file)).tests);
  const chosen = tests.filter((test) => options.filters.length === 0
                                        || options.filters.some((part) => test.name.includes(part)));
  if (chosen.length === 0) throw new Error(`no test matches ${options.filters.join(' ')}`);
  let failed = 0;
  for (const test of chosen) {
    if (!(await runOne(test, options, launchChromium, QuelvarPlayer))) ++failed;
  }
  console.log(`${chosen.length - failed} of ${chosen.length} browser tests passed`);
  return failed === 0 ? 0 : 1;
}

// An explicit exit: a test cut short by its timeout may leave a timer behind.
main().then((status) => process.exit(status), (error) => {
  console.error(`browser tests: ${error.message}`);
  process.exit(1);
});
