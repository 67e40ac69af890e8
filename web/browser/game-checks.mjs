// The game's page as a player meets it: it loads and draws the track, a finger starts and steers
// the run, the autoplayer plays a level to its end and the reload shows the next one, leaving
// and coming back starts the game again, and a damaged stored file falls back to its last good
// copy. Each check waits on the game's own events (the trace's scene load, the first drawn
// frame, the level line, the shown texts) and on what IndexedDB holds, never on the clock.
import fs from 'node:fs';
import path from 'node:path';

// An autoplayed level on the page ends within the 120 s of game time the autoplayer gives it
// (and the loading before): past that it has given up. At 60 frames a second that is 7200
// frames. Until the page runs the fixed game tick, the runner steps once a frame while the rest
// of the level goes by seconds, so a level takes more game time at fewer frames a second (on a
// loaded machine it can run out). Once it does, the page's level is sim's level for the same
// seed, and these become sim's count of ticks.
export const levelFrames = 9000;
export const levelGameSeconds = 125;
export const small = { width: 270, height: 480, dpr: 1 };  // the autoplayed and played levels
export const large = { width: 540, height: 960, dpr: 2 };  // the device pixel ratio's checks

// What the game stored in IndexedDB: the settings file's keys and values, or null without one.
export function readStored(tab) {
  return tab.eval(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/data');
    open.onerror = () => reject(new Error('IndexedDB /data: ' + open.error));
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(null); return; }
      const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get('/data/settings.dat');
      get.onerror = () => { db.close(); reject(new Error('settings.dat: ' + get.error)); };
      get.onsuccess = () => {
        db.close();
        if (!get.result) { resolve(null); return; }
        const values = {};
        for (const line of new TextDecoder().decode(get.result.contents).split('\n')) {
          const m = /^([^=]+)=(-?\d+)$/.exec(line);
          if (m) values[m[1]] = Number(m[2]);
        }
        resolve(values);
      };
    };
  }));
}

const errorsOf = (tab) => tab.errors.join('; ');
const levelText = (n) => (text) => text === `Level ${n}`;

// The level is set up (its layout logged) and shows as Level n; the first level's label needs no
// change, so it has no text event of its own.
async function waitForLevel(tab, n) {
  const bound = { frames: 1200, wallSeconds: 120 };
  await tab.waitForEvent('the level set up', 'log', (e) => e.text.startsWith('----------------- '), bound);
  if (n > 1) await tab.waitForText(`Level ${n}`, levelText(n), bound);
  const shown = tab.trace.filter((e) => e.ev === 'text' && /^Level \d+$/.test(e.text)).pop();
  if (shown && shown.text !== `Level ${n}`) throw new Error(`${shown.text} is shown where Level ${n} is stored`);
}

export default [
  {
    name: 'the page draws the track at the device pixel ratio',
    needs: ['dpr'],
    async run({ open, check, report }) {
      const tab = await open(large);
      await tab.goto('index.html?seed=5&trace=1');
      await tab.waitForEvent('the scene load', 'scene_load', () => true, { frames: 3000, wallSeconds: 120 });
      report.firstFrameMs = Math.round(await tab.waitForFirstFrame());
      const px = await tab.waitForTrack();
      report.trackMs = Math.round(await tab.eval(() => performance.now()));
      check(px.width === 1080 && px.height === 1920, `canvas drawn at the device pixel ratio 2 (${px.width}x${px.height})`);
      await tab.poll();
      check(tab.errors.length === 0, `no page error at the device pixel ratio (${errorsOf(tab)})`);
    },
  },

  {
    name: 'a finger starts the run and steers it',
    async run({ open, check, report, engine, features }) {
      const tab = await open(small);
      await tab.goto('index.html?seed=5&trace=1');
      await tab.waitForFirstFrame();
      const px = await tab.waitForTrack();
      check(true, `the loading screen gives way to the track (${JSON.stringify(px)})`);

      const box = await tab.canvasBox();
      const x = box.x + box.width / 2, y = box.y + box.height * 0.7;
      if (features.has('multitouch')) {
        // A second finger is ignored: never a second press.
        await tab.pointer('down', x, y);
        const finger = (id, fx) => ({ x: fx, y, id, radiusX: 1, radiusY: 1, force: 1 });
        await tab.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [finger(0, x), finger(1, x + 50)] });
        await tab.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [finger(0, x)] });
        await tab.pointer('up', x, y);
      }
      // Strokes a fifth of the width to each side in turn until a gate buzzes the phone. The
      // finger is lifted after each, as a player's is: a press the fading loading panel took
      // is not the run's.
      let strokes = 0;
      await tab.waitFor('a gate to vibrate through navigator.vibrate while steering', async () => {
        const side = strokes++ % 2 ? -1 : 1;
        await tab.pointer('down', x, y);
        for (let i = 1; i <= 10; i++) await tab.pointer('move', x + side * (box.width / 5) * (i / 10), y);
        await tab.pointer('up', x + side * box.width / 5, y);
        return tab.vibrations.length > 0;
      }, { frames: 4000, wallSeconds: 300, progress: () => `${strokes} strokes` });
      check(true, `touch starts the run and a gate vibrates (${JSON.stringify(tab.vibrations.slice(0, 4))})`);

      // Frame time and memory while the run goes on.
      const frames = await tab.eval(() => new Promise((resolve) => {
        const times = [];
        let last = performance.now();
        const tick = (now) => { times.push(now - last); last = now; if (times.length < 120) requestAnimationFrame(tick); else resolve(times); };
        requestAnimationFrame(tick);
      }));
      frames.sort((a, b) => a - b);
      report.frameMsMedian = +frames[frames.length >> 1].toFixed(2);
      report.frameMsP90 = +frames[Math.floor(frames.length * 0.9)].toFixed(2);
      report.wasmMemoryMB = await tab.eval(() => +(Module.HEAP8.length / 1048576).toFixed(1));
      if (features.has('metrics')) report.jsHeapMB = +((await tab.page.metrics()).JSHeapUsedSize / 1048576).toFixed(1);
      if (features.has('sound')) {
        report.audio = await tab.eval(() => Module.throwrunAudioState());
        check(report.audio === 'running', `sound resumed after the first touch (${report.audio})`);
      }

      // Hidden page: the game pauses and stores its progress.
      const stored = await tab.eval(() => Module.throwrunStored || 0);
      if (tab.cdp) await tab.cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
      await tab.eval(() => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
      });
      await tab.waitFor('the hidden page to store its progress in IndexedDB',
        () => tab.eval((before) => (Module.throwrunStored || 0) > before, stored),
        { frames: 600, wallSeconds: 60 });
      check(true, `${engine}: hiding the page stores progress in IndexedDB`);
      await tab.poll();
      check(tab.errors.length === 0, `no page error in the played run (${errorsOf(tab)})`);
    },
  },

  {
    name: 'the autoplayer plays a level, and the page shows the next one',
    async run({ open, check, report, tmp }) {
      const tab = await open(small);
      await tab.goto('index.html?autoplay=1&trace=1&seed=5');
      await tab.waitForEvent('the scene load', 'scene_load', () => true, { frames: 3000, wallSeconds: 120 });
      await tab.waitForFirstFrame();
      const started = Date.now(), startFrame = tab.frames;
      const level = await tab.waitForEvent('the autoplayed level\'s level line', 'level', () => true,
        { frames: levelFrames, gameSeconds: levelGameSeconds, wallSeconds: 900 });
      report.levelSeconds = Math.round((Date.now() - started) / 1000);
      report.levelFrames = tab.frames - startFrame;
      report.levelGameFrames = level.frame;
      check(true, `?autoplay=1&trace=1 plays level ${level.level} to its level line (${JSON.stringify(level)})`);
      check(!tab.errors.some((e) => e.startsWith('a trace line')), `every trace line is "trace " and JSON (${tab.trace.length} lines)`);

      // The next level reaches IndexedDB before the page is left.
      const next = level.level + 1;
      let stored = null;
      await tab.waitFor(`Level=${next} in IndexedDB`, async () => {
        stored = await readStored(tab);
        return stored && stored.Level === next;
      }, { frames: 1200, wallSeconds: 120, progress: () => `stored ${JSON.stringify(stored)}` });
      await tab.poll();
      check(tab.errors.length === 0, `no page error in the autoplayed level (${errorsOf(tab)})`);

      // The page opened again from itself, with another query.
      await tab.goto('index.html?trace=1');
      await tab.waitForFirstFrame();
      await tab.waitForText(`Level ${next}`, levelText(next), { frames: 1200, wallSeconds: 120 });
      check(true, `after the page is opened again the stored level shows as Level ${next}`);
      const px = await tab.waitForTrack();
      check(px.colours > 40, `the canvas is not blank where the camera shows the track (${px.colours} colours)`);
      const png = await tab.canvasPng();
      fs.writeFileSync(path.join(tmp, `throwrun-web-track-${tab.engine}.png`), Buffer.from(png, 'base64'));
      await tab.poll();
      check(tab.errors.length === 0, `no page error after the page is opened again (${errorsOf(tab)})`);
    },
  },

  {
    name: 'leaving the page and coming back starts the game again',
    async run({ open, check }) {
      const tab = await open(small);
      await tab.goto('index.html?trace=1');
      await tab.waitForFirstFrame();
      const stored = await readStored(tab);
      const level = (stored && stored.Level) || 1;
      // Away to another page of the site and back by the history: the game page may come back
      // from the back-forward cache (the same document) or load anew; either way it plays and
      // can store.
      await tab.goto('blank.html');
      await tab.eval(() => history.back());
      await tab.waitFor('the game page after going back', () => tab.eval(() => !!window.__throwrunTest && !!window.Module),
        { frames: Infinity, wallSeconds: 120 });
      tab.reset();
      await tab.waitForFirstFrame();
      const before = await tab.eval(() => Module.throwrunStored || 0);
      await tab.eval(() => Module.throwrunStore());
      await tab.waitFor('a store after coming back', () => tab.eval((b) => (Module.throwrunStored || 0) > b, before),
        { frames: 600, wallSeconds: 60 });
      check(true, 'the game page plays and stores after going back to it');
      // And opened anew after the blank page, as a link or a typed address does.
      await tab.goto('blank.html');
      await tab.goto('index.html?trace=1&seed=9');
      await tab.waitForFirstFrame();
      await waitForLevel(tab, level);
      check(true, `the game starts again after another page, at Level ${level}`);
      await tab.poll();
      check(tab.errors.length === 0, `no page error after coming back (${errorsOf(tab)})`);
    },
  },

  {
    name: 'a damaged stored file falls back to its last good copy',
    async run({ open, check }) {
      const tab = await open(small);
      // Damaged while no game runs (a page of the same origin without it), so none stores over it.
      await tab.goto('blank.html');
      const stored = await readStored(tab);
      const level = (stored && stored.Level) || 1;
      await tab.eval(() => new Promise((resolve, reject) => {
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
      await tab.goto('index.html?trace=1');
      await tab.waitForFirstFrame();
      await waitForLevel(tab, level);
      const told = tab.trace.some((e) => e.ev === 'log' && /is damaged/.test(e.text)) ||
        tab.lines.some((l) => l.includes('is damaged'));
      check(told, `a damaged stored file is set aside (said in the log) and the last good copy keeps Level ${level}`);
      await tab.poll();
      check(tab.errors.length === 0, `no page error with a damaged file (${errorsOf(tab)})`);
    },
  },
];

