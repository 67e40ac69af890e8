// Runs the replay check (web/checks/replay.mjs) on its own: the built site served on the
// loopback address as the browser test serves it (web/browser/server.mjs), Debian's Chromium
// headless with WebGL 2 over SwiftShader.
//   node web/replay-test.mjs SITE_DIR DESKTOP_THROWRUN
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './browser/server.mjs';
import { replayCheck } from './checks/replay.mjs';

const site = path.resolve(process.argv[2] || 'build/web/site');
const desktop = path.resolve(process.argv[3] || 'build/release/app/throwrun');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const extra = new Map();  // files the check serves beside the site
const server = await serve(site, 0, extra);
const base = server.base;

const failures = [];
const report = {};
const check = (ok, what) => { console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`); if (!ok) failures.push(what); };
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'throwrun-chromium-'));
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--window-size=540,960'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });

async function openPage(query, deviceScaleFactor = 2) {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor, isMobile: true, hasTouch: true });
  await page.bringToFront();
  await (await page.createCDPSession()).send('Emulation.setFocusEmulationEnabled', { enabled: true });
  const log = [], errors = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(base + 'index.html' + query, { waitUntil: 'load' });
  await page.waitForFunction(() => window.throwrunFirstFrameAt !== undefined, { timeout: 60000 });
  return { page, log, errors };
}

try {
  await replayCheck({ browser, base, openPage, check, report, desktop, serve: (name, bytes) => extra.set('/' + name, bytes) });
} catch (e) {
  check(false, `the check ran to its end (${e && e.stack ? e.stack : e})`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log('measured ' + JSON.stringify(report));
if (failures.length) { console.log(`${failures.length} check(s) failed`); process.exit(1); }
console.log('all checks passed');
