'use strict';
// Starts the machine's own chromium through playwright-core: no browser is
// downloaded. The program is the QUELVAR_CHROMIUM setting or the chromium
// found on PATH.
const fs = require('fs');
const path = require('path');

let playwright;
try {
  playwright = require('playwright-core');
} catch {
  throw new Error('playwright-core is not installed: run scripts/install-deps.sh '
                  + '(or npm ci in tests/browser)');
}

const kProgramNames = ['chromium', 'chromium-browser'];

// Without the networking flags chromium keeps trying to reach outside
// services, which a closed network refuses over and over.
const kFlags = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

function isExecutable(file) {
  try {
    fs.accessSync(file, fs.constants.X_OK);
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

function findChromium() {
  const setting = process.env.QUELVAR_CHROMIUM;
  if (setting) {
    if (!isExecutable(setting)) throw new Error(`QUELVAR_CHROMIUM=${setting} is not an executable file`);
    return setting;
  }
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of kProgramNames) {
      const candidate = path.join(dir || '.', name);
      if (isExecutable(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH: run scripts/install-deps.sh, or set QUELVAR_CHROMIUM');
}

// Each launch gets a new empty profile from Playwright. Chromium's sandbox
// refuses to start as root, so it is turned off only there. extraArgs: more
// command-line flags (a test's --host-resolver-rules, say).
async function launchChromium(extraArgs = []) {
  const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  return playwright.chromium.launch({
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !isRoot,
    args: [...kFlags, ...extraArgs],
    timeout: 30000,
  });
}

module.exports = { launchChromium, findChromium };
