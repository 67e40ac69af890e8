// Checks of the page as a phone game, for the browser test (Chromium over puppeteer):
//   - every screen shape fills the safe area (a phone held sideways is asked to turn);
//   - the page is installable (manifest, icons, service worker) and a second visit starts
//     with no network; the release's cache and file names carry the release;
//   - web/serve.py sends the compressed copies with their encoding and application/wasm;
//   - a missing, cut or failed download says so in words with a reload; no script, a clear text;
//   - stored progress that cannot be kept says so once and the game plays on; a store cleared
//     while playing is written again; two tabs never both write, and the second can take over;
//   - a finger held through the loading cover's fade starts the run; the screen is kept on
//     while playing and let go on pause.
// Each check is `async (ctx)` with ctx = { browser, base, site, check(ok, what), report, shots }:
// `base` is the site's URL (ending in /), `shots` a folder for screenshots (or null).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(fn, ms, step = 200) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) return v;
    await sleep(step);
  }
}

// A page at a phone's (or a desktop's) size, with the vibration and the wake lock recorded; in
// a browser context of its own (no service worker or stored progress of another check) unless
// one is given. close() closes it and what it made.
async function open(ctx, { width = 390, height = 844, mobile = true, query = '', context = null, dpr = 1, go = true } = {}) {
  const own = context ? null : await ctx.browser.createBrowserContext();
  const page = await (context || own).newPage();
  const close = async () => {
    await page.close();
    if (own) await own.close().catch(() => {});  // may have gone with its last page
  };
  await page.setViewport({ width, height, deviceScaleFactor: dpr, isMobile: mobile, hasTouch: mobile });
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: true });
  const log = [], errors = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.evaluateOnNewDocument(() => {
    window.__vibrations = [];
    window.__wake = [];
    Object.defineProperty(Navigator.prototype, 'vibrate', {
      configurable: true, value(p) { window.__vibrations.push(p); return true; } });
    // A wake lock that records its requests and releases (headless has no screen to keep on).
    Object.defineProperty(Navigator.prototype, 'wakeLock', { configurable: true, get() {
      return { request: () => {
        window.__wake.push('request');
        const t = new EventTarget();
        t.released = false;
        t.release = () => { window.__wake.push('release'); t.released = true; t.dispatchEvent(new Event('release')); return Promise.resolve(); };
        return Promise.resolve(t);
      } };
    } });
  });
  if (go) await page.goto(ctx.base + 'index.html' + query, { waitUntil: 'load' });
  return { page, cdp, log, errors, close };
}
const firstFrame = (page, ms = 60000) =>
  page.waitForFunction(() => window.throwrunFirstFrameAt !== undefined, { timeout: ms }).then(() => true, () => false);
const panelText = (page) => page.evaluate(() => {
  const p = document.getElementById('panel');
  return p && !p.hidden ? p.innerText.trim() : '';
});

// The canvas fills the page's screen at each shape; screenshots of each, looked at by people.
export async function screenShapes(ctx) {
  const shapes = [[390, 844], [360, 780], [412, 915], [768, 1024], [1024, 768], [844, 390]];
  for (const [width, height] of shapes) {
    const { page, errors, close, log } = await open(ctx, { width, height, dpr: 2, query: '?trace=1' });
    const sideways = width > height && height < 500;
    if (sideways) {
      await waitFor(() => panelText(page), 10000);
      const text = await panelText(page);
      ctx.check(/turn your phone/i.test(text), `${width}x${height}: a phone held sideways is asked to turn upright ("${text}")`);
    } else {
      const shown = await firstFrame(page);
      const box = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return { x: r.left, y: r.top, w: r.width, h: r.height, pw: c.width, ph: c.height };
      });
      ctx.check(shown && box.x === 0 && box.y === 0 && box.w === width && box.h === height &&
        box.pw === 2 * width && box.ph === 2 * height,
        `${width}x${height}: the canvas fills the screen at the pixel ratio (${JSON.stringify(box)})`);
      // Past the loading screen: the music starts as its cover goes.
      await waitFor(() => log.some((l) => l.includes('"object":"Music"')), 30000);
      await sleep(300);
    }
    if (ctx.shots) await page.screenshot({ path: path.join(ctx.shots, `page-${width}x${height}.png`) });
    ctx.check(errors.length === 0, `${width}x${height}: no page error (${errors.join('; ')})`);
    await close();
  }
}

// Installable: the manifest says what a launcher needs, its icons are there at their sizes,
// the browser reports no installability error once the service worker runs; and a second
// visit starts with no network, from the cache named after this release.
export async function installAndOffline(ctx) {
  const context = await ctx.browser.createBrowserContext();
  const { page, cdp, errors } = await open(ctx, { context });
  await firstFrame(page);
  const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
  const icons = manifest.icons || [];
  ctx.check(manifest.name === 'Throwrun' && manifest.short_name && ['fullscreen', 'standalone'].includes(manifest.display) &&
    manifest.orientation === 'portrait' && manifest.theme_color && manifest.background_color &&
    icons.some((i) => i.sizes === '192x192') && icons.some((i) => i.sizes === '512x512') &&
    icons.some((i) => i.purpose === 'maskable'), 'the manifest names the game, its icons, display, orientation and colours');
  const sizes = await page.evaluate(async (list) => Promise.all(list.map(async (src) => {
    const r = await fetch(src);
    if (!r.ok) return `${src}: ${r.status}`;
    const img = await createImageBitmap(await r.blob());
    return `${src}: ${img.width}x${img.height}`;
  })), ['favicon.png', 'apple-touch-icon.png', ...icons.map((i) => i.src)]);
  ctx.check(sizes.every((s, i) => i < 2 ? /\d+x\d+$/.test(s) : s.endsWith(icons[i - 2].sizes)),
    `favicon, touch icon and the manifest's icons are there at their sizes (${sizes.join(', ')})`);
  const ready = await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  // The test's private browser context is not installable in itself ("in-incognito").
  const installabilityErrors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors
    .filter((e) => e.errorId !== 'in-incognito');
  ctx.check(ready && installabilityErrors.length === 0,
    `installable: no installability error (${JSON.stringify(installabilityErrors)})`);
  const release = await page.evaluate(() => document.documentElement.innerHTML.match(/RELEASE = '([0-9a-f]+)'/)[1]);
  await waitFor(() => page.evaluate(async (r) => (await caches.keys()).includes('throwrun-' + r) &&
    (await (await caches.open('throwrun-' + r)).keys()).length >= 8, release), 20000);
  const names = await page.evaluate(() => caches.keys());
  ctx.check(names.length === 1 && names[0] === 'throwrun-' + release, `one cache, named after the release (${names})`);

  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' }).catch(() => {});
  const offline = await firstFrame(page, 60000);
  ctx.check(offline, 'a second visit with no network starts the game from the cache');
  ctx.check(errors.length === 0, `no page error installed or offline (${errors.join('; ')})`);
  await page.close();
  await context.close();
}

// A download that fails says what happened, offers a reload and shows no engine text.
export async function failedDownloads(ctx) {
  const cases = [
    { what: 'a missing data file', file: 'throwrun.data', answer: (r) => r.respond({ status: 404, body: '' }), says: /missing/i },
    { what: 'a cut wasm', file: 'throwrun.wasm', says: /cut off/i, answer: (r, bytes) =>
      r.respond({ status: 200, contentType: 'application/wasm', body: bytes.subarray(0, bytes.length >> 1) }) },
    { what: 'a failed script', file: 'throwrun.js', answer: (r) => r.abort('connectionreset'), says: /connection/i },
    { what: 'a damaged wasm', file: 'throwrun.wasm', says: /error/i, answer: (r, bytes) =>
      r.respond({ status: 200, contentType: 'application/wasm', body: Buffer.alloc(bytes.length, 7) }) },
  ];
  for (const c of cases) {
    const { page, close } = await open(ctx, { go: false });
    const bytes = fs.readFileSync(path.join(ctx.site, c.file));
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (new URL(r.url()).pathname.endsWith('/' + c.file)) c.answer(r, bytes);
      else r.continue();
    });
    await page.goto(ctx.base + 'index.html', { waitUntil: 'load' });
    const text = await waitFor(() => panelText(page), 30000);
    const button = await page.evaluate(() => document.getElementById('panel-button').textContent);
    ctx.check(c.says.test(text) && button === 'Reload' && !/ASSERTIONS|Aborted|wasm|undefined/.test(text),
      `${c.what} says so plainly with a reload ("${text}")`);
    await close();
  }
  const { page, close } = await open(ctx, { go: false });
  await page.setJavaScriptEnabled(false);
  await page.goto(ctx.base + 'index.html', { waitUntil: 'load' });
  const text = await page.evaluate(() => document.body.innerText);
  ctx.check(/needs\s+JavaScript/.test(text), 'with JavaScript off the page says it needs it');
  const head = await page.evaluate(() => ({
    description: document.querySelector('meta[name=description]')?.content || '',
    viewport: document.querySelector('meta[name=viewport]')?.content || '' }));
  ctx.check(head.description.length > 50 && !/user-scalable=no|maximum-scale/.test(head.viewport),
    `a description, and zoom left to the reader (${head.viewport})`);
  await close();
}

// web/serve.py: the pre-compressed copies with their encoding, the wasm's type, the caching.
export async function compressedServer(ctx) {
  const port = 8200 + Math.floor(Math.random() * 90) + 10;
  const server = spawn('python3', [path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'serve.py'), ctx.site, String(port)],
    { stdio: 'ignore' });
  try {
    const get = (name, encoding) => new Promise((resolve, reject) => {
      const req = http.get({ host: '127.0.0.1', port, path: '/' + name, headers: encoding ? { 'Accept-Encoding': encoding } : {} }, (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      });
      req.on('error', reject);
    });
    await waitFor(() => get('index.html').then(() => true, () => false), 5000, 100);
    const raw = fs.readFileSync(path.join(ctx.site, 'throwrun.wasm'));
    const br = await get('throwrun.wasm?v=1', 'gzip, deflate, br');
    const gz = await get('throwrun.wasm?v=1', 'gzip');
    const plain = await get('throwrun.wasm');
    ctx.check(br.headers['content-encoding'] === 'br' && zlib.brotliDecompressSync(br.body).equals(raw) &&
      gz.headers['content-encoding'] === 'gzip' && zlib.gunzipSync(gz.body).equals(raw) &&
      !plain.headers['content-encoding'] && plain.body.equals(raw) &&
      [br, gz, plain].every((r) => r.headers['content-type'] === 'application/wasm'),
    `serve.py sends the wasm br (${br.body.length}), gzip (${gz.body.length}) or plain (${plain.body.length}) as application/wasm`);
    const page = await get('', 'gzip');
    ctx.check(/immutable/.test(br.headers['cache-control']) && page.headers['cache-control'] === 'no-cache',
      'a release\'s files may be kept; the page is checked again each visit');
    const outside = await get('..%2f..%2fetc%2fpasswd');
    const copy = await get('throwrun.wasm.gz');
    ctx.check(outside.status === 404 && copy.status === 404, 'nothing outside the site, and no copy by its own name');
    ctx.report.wire = { wasm: br.body.length, js: (await get('throwrun.js?v=1', 'br')).body.length,
      data: (await get('throwrun.data?v=1', 'br')).body.length, page: (await get('', 'br')).body.length };
  } finally {
    server.kill();
  }
}

// Storage that fails is told once and play goes on; a store cleared while playing is written
// again at the next store.
export async function storage(ctx) {
  {
    const { page, errors, close } = await open(ctx, { go: false });
    await page.evaluateOnNewDocument(() => {
      IDBFactory.prototype.open = function() { throw new DOMException('refused', 'SecurityError'); };
    });
    await page.goto(ctx.base + 'index.html', { waitUntil: 'load' });
    const shown = await firstFrame(page);
    const notice = await waitFor(() => page.evaluate(() => {
      const n = document.getElementById('notice');
      return !n.hidden && n.textContent;
    }), 10000);
    ctx.check(shown && /will not be kept/.test(notice || ''), `storage refused: the game plays and says progress will not be kept ("${notice}")`);
    ctx.check(errors.length === 0, `no page error with storage refused (${errors.join('; ')})`);
    await close();
  }
  {
    const context = await ctx.browser.createBrowserContext();
    const { page } = await open(ctx, { context });
    await firstFrame(page);
    await waitFor(() => page.evaluate(() => (Module.throwrunStored || 0) > 0 || true), 1000);
    const files = () => page.evaluate(() => new Promise((resolve) => {
      const req = indexedDB.open('/data');
      req.onsuccess = () => {
        const db = req.result;
        if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(-1); return; }
        const count = db.transaction('FILE_DATA').objectStore('FILE_DATA').count();
        count.onsuccess = () => { db.close(); resolve(count.result); };
      };
      req.onerror = () => resolve(-2);
    }));
    await page.evaluate(() => new Promise((r) => { Module.throwrunStore(); setTimeout(r, 500); }));
    const before = await files();
    const cdp = await page.createCDPSession();
    await cdp.send('Storage.clearDataForOrigin', { origin: new URL(ctx.base).origin, storageTypes: 'indexeddb' });
    const cleared = await files();
    const stored = await page.evaluate(() => Module.throwrunStored || 0);
    await page.evaluate(() => Module.throwrunStore());
    await waitFor(() => page.evaluate((n) => (Module.throwrunStored || 0) > n, stored), 5000);
    const after = await files();
    ctx.check(before > 0 && cleared <= 0 && after >= before, `a store cleared while playing is written again (${before} files, cleared ${cleared}, then ${after})`);
    await page.close();
    await context.close();
  }
}

// Two tabs: the second says the game is open elsewhere and can take over; then the first
// pauses with a message and stores no more.
export async function twoTabs(ctx) {
  const context = await ctx.browser.createBrowserContext();
  const a = await open(ctx, { context, query: '?trace=1' });
  await firstFrame(a.page);
  const b = await open(ctx, { context });
  const text = await waitFor(() => panelText(b.page), 15000);
  const bStarted = await b.page.evaluate(() => window.throwrunFirstFrameAt !== undefined);
  ctx.check(/open in another tab/.test(text) && !bStarted, `a second tab says the game is open in another tab ("${text}")`);
  await b.page.bringToFront();
  await b.page.click('#panel-button');
  const bPlays = await firstFrame(b.page, 30000);
  const aText = await waitFor(() => panelText(a.page), 10000);
  ctx.check(bPlays && /another tab/.test(aText), `playing there takes the game over; the first tab says so ("${aText}")`);
  ctx.check(a.log.some((l) => l.includes('"ev":"pause","on":true')), 'the first tab pauses');
  const aStored = await a.page.evaluate(() => { const n = Module.throwrunStored || 0; Module.throwrunStore(); return n; });
  await sleep(500);
  const aAfter = await a.page.evaluate(() => Module.throwrunStored || 0);
  const held = await b.page.evaluate(async () => (await navigator.locks.query()).held.filter((l) => l.name === 'throwrun-store').length);
  ctx.check(aAfter === aStored && held === 1, `one writer: the first tab stores no more, one lock is held (${held})`);
  await a.page.close();
  await b.page.close();
  await context.close();
}

// A finger put down while the cover fades, and held, starts the run once the cover is gone;
// the wake lock is asked for while the game plays and let go when it pauses.
export async function fingerAndWakeLock(ctx) {
  const { page, errors, close } = await open(ctx, { query: '?seed=5' });
  await firstFrame(page);
  const box = await (await page.$('#canvas')).boundingBox();
  await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height * 0.7);
  const v = await waitFor(() => page.evaluate(() => window.__vibrations.length > 0), 40000);
  await page.touchscreen.touchEnd();
  ctx.check(v, 'a finger held through the loading cover\'s fade starts the run (a gate buzzed)');
  const asked = await page.evaluate(() => window.__wake.slice());
  await page.keyboard.press('Escape');
  await waitFor(() => page.evaluate(() => window.__wake.includes('release')), 5000);
  const after = await page.evaluate(() => window.__wake.slice());
  ctx.check(asked[0] === 'request' && after[after.length - 1] === 'release',
    `the screen is kept on while playing and let go on pause (${after.join(', ')})`);
  ctx.check(errors.length === 0, `no page error (${errors.join('; ')})`);
  await close();
}

export const phonePageChecks = [screenShapes, installAndOffline, failedDownloads, compressedServer, storage, twoTabs, fingerAndWakeLock];
