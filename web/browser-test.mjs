// The web build in real browsers: Chromium (headless), Firefox ESR and WebKitGTK (in windows on
// Xvfb), each against the built site served on the loopback address.
//   node web/browser-test.mjs SITE_DIR [--engines chromium,firefox,webkit] [--only TEXT] [--report FILE]
// Prints one line per check and engine, the measurements (sizes; per engine the time to the
// first frame and the track, frame time, memory, the autoplayed level's frames) as JSON, and
// exits 1 if a check failed.
//
// Adding checks. A check is an object in the default-exported array of a module listed in
// `checkModules` below:
//   { name: 'what a player sees',          // printed before each of its lines
//     engines: ['chromium'],               // optional: only these engines (default: all three)
//     needs: ['sound'],                    // optional: engine features it needs (engines.mjs)
//     async run({ engine, features, open, check, report, tmp, browser, base, site }) { ... } }
// (`browser` is the engine's own driver object where it has one, puppeteer's for Chromium; `base`
// the served site's address, `site` its folder.)
// `open(viewport)` gives a Tab (web/browser/tab.mjs), closed after the check; `check(ok, what)`
// records a result; `report` is the engine's measurements; an error thrown fails the check with
// its message. Wait on the game only through the Tab's waits (bounded by the page's frames and
// a wall limit, both named when hit), never a sleep. Checks of one engine run in order and share
// its stored data (one browser profile per engine); a check reads what it expects from what is
// stored (web/browser/game-checks.mjs, `readStored`) rather than from the checks before it.
// A new module of checks is one import and one entry in `checkModules`.
//
// Checks an engine cannot make here are kept to the engines that can, by `needs`: sound
// (Firefox's and WebKit's AudioContext stay suspended without a sound device), a second finger
// and the page's JS heap (CDP only), the device pixel ratio (WebKit's WebDriver cannot set it).
// THROWRUN_TEST_PORTS ("8100-8199") and THROWRUN_TEST_DISPLAYS ("11-19") keep the server, the
// WebDriver and Xvfb to given ranges; THROWRUN_TEST_SLOWDOWN multiplies the wall limits.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { engineNames, freePort, launch } from './browser/engines.mjs';
import { serve } from './browser/server.mjs';
import gameChecks from './browser/game-checks.mjs';
import phoneChecks from './browser/phone-checks.mjs';

const checkModules = [
  gameChecks,
  phoneChecks,
];

const argv = process.argv.slice(2);
const option = (name) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : null; };
const site = path.resolve(argv.find((a, i) => !a.startsWith('--') && (i === 0 || !argv[i - 1].startsWith('--'))) || 'build/web/site');
const reportFile = option('--report');
const only = option('--only');
const engines = (option('--engines') || engineNames.join(',')).split(',');

const failures = [];
const report = { engines: {} };
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}
const minutes = (ms) => `${(ms / 1000).toFixed(0)} s`;

// Sizes of what the page downloads.
{
  let raw = 0, gz = 0;
  report.files = {};
  for (const f of fs.readdirSync(site)) {
    const file = path.join(site, f);
    if (!fs.statSync(file).isFile() || /\.(gz|br)$/.test(f)) continue;  // a host's copies
    const bytes = fs.readFileSync(file);
    const z = zlib.gzipSync(bytes, { level: 9 }).length;
    report.files[f] = { raw: bytes.length, gzip: z };
    raw += bytes.length; gz += z;
  }
  report.total = { raw, gzip: gz };
  check(gz <= 4 * 1024 * 1024, `page files ${(gz / 1048576).toFixed(2)} MB gzip, within 4 MB`);
}

const portRange = process.env.THROWRUN_TEST_PORTS;
const server = await serve(site, portRange ? await freePort() : 0);
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'throwrun-browser-test-'));
try {
  for (const name of engines) {
    const started = Date.now();
    const measured = report.engines[name] = {};
    let engine;
    try {
      engine = await launch(name, server.base);
    } catch (e) {
      check(false, `${name}: the browser starts (${e && e.message ? e.message : e})`);
      continue;
    }
    try {
      for (const c of checkModules.flat()) {
        if (only && !c.name.includes(only)) continue;
        if (c.engines && !c.engines.includes(name)) continue;
        const missing = (c.needs || []).filter((f) => !engine.features.has(f));
        if (missing.length) { console.log(`skip ${name}: ${c.name} (needs ${missing.join(', ')})`); continue; }
        const tabs = [];
        const t0 = Date.now();
        try {
          await c.run({
            engine: name, features: engine.features, report: measured, tmp,
            browser: engine.browser, base: server.base, site,
            check: (ok, what) => check(ok, `${name}: ${c.name}: ${what}`),
            open: async (viewport) => { const tab = await engine.newTab(viewport); tabs.push(tab); return tab; },
          });
        } catch (e) {
          check(false, `${name}: ${c.name}: ${e && e.message ? e.message : e}`);
        } finally {
          for (const tab of tabs) await tab.close().catch(() => {});
        }
        console.log(`     ${name}: ${c.name}: ${minutes(Date.now() - t0)}`);
      }
    } finally {
      await engine.close().catch((e) => console.log(`${name}: closing the browser: ${e.message || e}`));
    }
    measured.seconds = Math.round((Date.now() - started) / 1000);
  }
} finally {
  server.close();
}

console.log('measured ' + JSON.stringify(report));
console.log(`pictures of the track in ${tmp}`);
if (reportFile) fs.writeFileSync(reportFile, JSON.stringify(report, null, 2) + '\n');
if (failures.length) {
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('all checks passed');
