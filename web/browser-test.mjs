// The web build in a real browser: Debian's Chromium, headless, WebGL 2 over SwiftShader,
// against the built site served on the loopback address.
//   node web/browser-test.mjs SITE_DIR [--report FILE]
// Checks: the page loads without a page error; the loading screen gives way to the track; a
// touch press and drag starts the run and steers, and a gate calls navigator.vibrate; with
// ?autoplay=1&trace=1 a whole level plays to its level line; a reload shows the stored level
// as Level 2; the canvas is not blank where the camera shows the track; a damaged stored file
// falls back to the last good copy. Prints the measurements
// (sizes, time to first frame and to the track, frame time, memory) as JSON at the end.
// Then the checks of the page as a phone game (web/checks/phone-page.mjs, their own section
// below): screen shapes, installing and offline, compressed serving, failed downloads,
// storage, two tabs, a finger held through the loading cover, the wake lock.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { phonePageChecks } from './checks/phone-page.mjs';

const site = path.resolve(process.argv[2] || 'build/web/site');
const reportAt = process.argv.indexOf('--report');
const reportFile = reportAt > 0 ? process.argv[reportAt + 1] : null;
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  // A page of the site's origin without the game, to reach its IndexedDB while no game runs.
  if (name === '/blank.html') { res.writeHead(200, { 'Content-Type': 'text/html' }); res.end('<!doctype html><title>blank</title>'); return; }
  const file = path.join(site, path.normalize(name === '/' ? '/index.html' : name));
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

const failures = [];
const consoleTail = [];  // shown when the test fails
const report = {};
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'throwrun-chromium-'));
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--window-size=540,960',
  '--autoplay-policy=user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });

// Pixels of a screenshot, decoded by the browser itself.
async function canvasPixels(page) {
  const canvas = await page.$('#canvas');
  const png = await canvas.screenshot({ encoding: 'base64' });
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    // The loading panel's colour, and how varied the middle of the picture is.
    let loading = 0, n = 0;
    const colours = new Set();
    for (let y = 0; y < c.height; y += 4) {
      for (let x = 0; x < c.width; x += 4) {
        const i = 4 * (y * c.width + x);
        const [r, gg, b] = [d[i], d[i + 1], d[i + 2]];
        if (Math.abs(r - 23) < 6 && Math.abs(gg - 33) < 6 && Math.abs(b - 64) < 6) loading++;
        if (y > c.height * 0.3 && y < c.height * 0.8) colours.add((r >> 3) << 10 | (gg >> 3) << 5 | (b >> 3));
        n++;
      }
    }
    return { width: c.width, height: c.height, loadingShare: loading / n, colours: colours.size };
  }, png);
}

async function openPage(query, deviceScaleFactor = 2) {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor, isMobile: true, hasTouch: true });
  // Headless pages lose the focus to one another, and a game that loses the focus pauses behind
  // its pause panel, as on the desktop: this page keeps it.
  await page.bringToFront();
  await (await page.createCDPSession()).send('Emulation.setFocusEmulationEnabled', { enabled: true });
  const log = [];
  const errors = [];
  page.on('console', (m) => { log.push(m.text()); consoleTail.push(m.text()); if (consoleTail.length > 30) consoleTail.shift(); });
  page.on('pageerror', (e) => { errors.push(String(e)); consoleTail.push('pageerror: ' + e); });
  // Every call of navigator.vibrate, as the game makes it.
  await page.evaluateOnNewDocument(() => {
    window.__vibrations = [];
    Object.defineProperty(Navigator.prototype, 'vibrate', {
      configurable: true,
      value(pattern) { window.__vibrations.push(pattern); return true; },
    });
  });
  const t0 = Date.now();
  await page.goto(base + 'index.html' + query, { waitUntil: 'load' });
  await page.waitForFunction(() => window.throwrunFirstFrameAt !== undefined, { timeout: 60000 });
  const firstFrame = await page.evaluate(() => window.throwrunFirstFrameAt);
  return { page, log, errors, t0, firstFrame };
}

async function waitForTrack(page, timeoutMs) {
  const start = Date.now();
  for (;;) {
    const px = await canvasPixels(page);
    if (px.loadingShare < 0.3 && px.colours > 40) return { px, ms: Date.now() - start };
    if (Date.now() - start > timeoutMs) return { px, ms: -1 };
    await new Promise((r) => setTimeout(r, 200));
  }
}

try {
  // Sizes of what the page downloads.
  let raw = 0, gz = 0;
  report.files = {};
  for (const f of fs.readdirSync(site)) {
    if (f.endsWith('.gz') || f.endsWith('.br')) continue;  // the copies a server sends instead
    const bytes = fs.readFileSync(path.join(site, f));
    const z = zlib.gzipSync(bytes, { level: 9 }).length;
    report.files[f] = { raw: bytes.length, gzip: z };
    raw += bytes.length; gz += z;
  }
  report.total = { raw, gzip: gz };
  check(gz <= 4 * 1024 * 1024, `page files ${(gz / 1048576).toFixed(2)} MB gzip, within 4 MB`);

  // 1. A played run, by touch.
  {
    const { page, log, errors, firstFrame } = await openPage('?seed=5');
    report.firstFrameMs = Math.round(firstFrame);
    const track = await waitForTrack(page, 30000);
    check(track.ms >= 0, `the loading screen gives way to the track (${JSON.stringify(track.px)})`);
    report.trackMs = Math.round(await page.evaluate(() => performance.now()));
    check(track.px.width === 1080 && track.px.height === 1920, `canvas drawn at the device pixel ratio (${track.px.width}x${track.px.height})`);

    const box = await (await page.$('#canvas')).boundingBox();
    const x = box.x + box.width / 2, y = box.y + box.height * 0.7;
    await page.touchscreen.touchStart(x, y);
    // A second finger is ignored: never a second press.
    const cdp = await page.createCDPSession();
    const finger = (id, px) => ({ x: px, y, id, radiusX: 1, radiusY: 1, force: 1 });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [finger(0, x), finger(1, x + 100)] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [finger(0, x)] });
    // Steer: a fifth of the width to the left and back, then hold on while gates come.
    for (let i = 1; i <= 10; i++) { await page.touchscreen.touchMove(x - (box.width / 5) * (i / 10), y); await new Promise((r) => setTimeout(r, 30)); }
    const deadline = Date.now() + 40000;
    let v = [];
    for (let k = 0; Date.now() < deadline; k++) {
      const dx = (k % 2 ? -1 : 1) * box.width / 5;
      for (let i = 1; i <= 10; i++) { await page.touchscreen.touchMove(x + dx * (i / 10), y); await new Promise((r) => setTimeout(r, 40)); }
      v = await page.evaluate(() => window.__vibrations);
      if (v.length) break;
    }
    await page.touchscreen.touchEnd();
    check(v.length > 0, `touch starts the run and a gate vibrates through navigator.vibrate (${JSON.stringify(v.slice(0, 4))})`);

    // Frame time and memory, while the run goes on.
    const frames = await page.evaluate(() => new Promise((resolve) => {
      const times = [];
      let last = performance.now();
      const tick = (now) => { times.push(now - last); last = now; if (times.length < 120) requestAnimationFrame(tick); else resolve(times); };
      requestAnimationFrame(tick);
    }));
    frames.sort((a, b) => a - b);
    report.frameMsMedian = +frames[frames.length >> 1].toFixed(2);
    report.frameMsP90 = +frames[Math.floor(frames.length * 0.9)].toFixed(2);
    const metrics = await page.metrics();
    report.jsHeapMB = +(metrics.JSHeapUsedSize / 1048576).toFixed(1);
    report.wasmMemoryMB = await page.evaluate(() => +(Module.HEAP8.length / 1048576).toFixed(1));
    report.audio = await page.evaluate(() => Module.throwrunAudioState());
    check(report.audio === 'running', `sound resumed after the first touch (${report.audio})`);

    // Hidden page: the game pauses (no frames) and stores its progress.
    const stored = await page.evaluate(() => Module.throwrunStored || 0);
    await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await new Promise((r) => setTimeout(r, 500));
    const after = await page.evaluate(() => Module.throwrunStored || 0);
    check(after > stored, 'hiding the page stores progress in IndexedDB');
    check(errors.length === 0, `no page error (${errors.join('; ')})`);
    await page.close();
  }

  // 2. The autoplayer plays a whole level; 3. the reload shows the stored level.
  {
    // At the device pixel ratio 1: SwiftShader draws a quarter of the pixels, so the level
    // plays at more frames a second.
    const { page, log, errors } = await openPage('?autoplay=1&trace=1&seed=5', 1);
    const start = Date.now();
    await page.waitForFunction(() => true);
    while (Date.now() - start < 180000 && !log.some((l) => l.startsWith('trace ') && l.includes('"ev":"level"'))) {
      await new Promise((r) => setTimeout(r, 250));
    }
    const levelLine = log.find((l) => l.startsWith('trace ') && l.includes('"ev":"level"'));
    check(!!levelLine, `?autoplay=1&trace=1 plays a level to its level line (${levelLine || log.slice(-3).join(' | ')})`);
    const traceLines = log.filter((l) => l.startsWith('trace '));
    check(traceLines.length > 0 && traceLines.every((l) => { try { JSON.parse(l.slice(6)); return true; } catch { return false; } }),
      `every trace line is "trace " and JSON (${traceLines.length} lines)`);
    report.levelSeconds = Math.round((Date.now() - start) / 1000);
    report.levelFrames = JSON.parse(levelLine ? levelLine.slice(6) : '{"frame":0}').frame;
    report.frameMsDpr1 = report.levelFrames ? +(1000 * report.levelSeconds / report.levelFrames).toFixed(1) : null;
    // Let the level's settings reach IndexedDB before the reload.
    await page.waitForFunction(() => (Module.throwrunStored || 0) > 0, { timeout: 10000 }).catch(() => {});
    await new Promise((r) => setTimeout(r, 500));
    check(errors.length === 0, `no page error in the autoplayed level (${errors.join('; ')})`);

    log.length = 0;
    await page.goto(base + 'index.html?trace=1', { waitUntil: 'load' });
    await page.waitForFunction(() => window.throwrunFirstFrameAt !== undefined, { timeout: 60000 });
    const t = Date.now();
    while (Date.now() - t < 20000 && !log.some((l) => l.includes('"text":"Level 2"'))) await new Promise((r) => setTimeout(r, 200));
    check(log.some((l) => l.includes('"text":"Level 2"')), 'after a reload the stored level shows as Level 2');
    const track = await waitForTrack(page, 30000);
    check(track.ms >= 0 && track.px.colours > 40, `the canvas is not blank where the camera shows the track (${track.px.colours} colours)`);
    await (await page.$('#canvas')).screenshot({ path: path.join(os.tmpdir(), 'throwrun-web-track.png') });
    check(errors.length === 0, `no page error after the reload (${errors.join('; ')})`);

    // 4. A damaged settings file in IndexedDB is set aside and the last good copy is used, as on
    // the desktop. The game is left first (same origin, no game), so it cannot store over it.
    await page.goto(base + 'blank.html', { waitUntil: 'load' });
    await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/data');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const tx = db.transaction('FILE_DATA', 'readwrite');
        const files = tx.objectStore('FILE_DATA');
        const get = files.get('/data/settings.dat');
        get.onsuccess = () => {
          const entry = get.result;
          entry.contents = new TextEncoder().encode('throwrun-settings 1\nLevel=9\ncrc32 00000000\n');
          entry.timestamp = new Date();
          files.put(entry, '/data/settings.dat');
        };
        tx.oncomplete = () => { db.close(); resolve(); };
        tx.onerror = () => reject(tx.error);
      };
    }));
    log.length = 0;
    await page.goto(base + 'index.html?trace=1', { waitUntil: 'load' });
    await page.waitForFunction(() => window.throwrunFirstFrameAt !== undefined, { timeout: 60000 });
    const t2 = Date.now();
    while (Date.now() - t2 < 20000 && !log.some((l) => l.includes('"text":"Level 2"'))) await new Promise((r) => setTimeout(r, 200));
    check(log.some((l) => l.includes('"text":"Level 2"')) && log.some((l) => l.includes('is damaged')),
      'a damaged stored file is set aside and the last good copy keeps Level 2');
    check(errors.length === 0, `no page error with a damaged file (${errors.join('; ')})`);
    await page.close();
  }

  // ---------------------------------------------------------------- the page as a phone game
  // Screenshots of each screen shape go to the temporary folder, to be looked at.
  const shots = fs.mkdtempSync(path.join(os.tmpdir(), 'throwrun-web-shapes-'));
  console.log(`screenshots of the screen shapes in ${shots}`);
  for (const run of phonePageChecks) {
    try {
      await run({ browser, base, site, check, report, shots });
    } catch (e) {
      check(false, `${run.name} ran to its end (${e && e.stack ? e.stack : e})`);
    }
  }
} catch (e) {
  check(false, `the test ran to its end (${e && e.stack ? e.stack : e})`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

console.log('measured ' + JSON.stringify(report));
if (reportFile) fs.writeFileSync(reportFile, JSON.stringify(report, null, 2) + '\n');
if (failures.length) {
  console.log('last console lines:\n  ' + consoleTail.join('\n  '));
  console.log(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('all checks passed');
