// One page of the game in a browser, the same to every check whatever the engine: it navigates,
// runs functions in the page, reads what the page hook (page-hook.js) saw, waits for the game's
// own events, presses and drags, and reads the canvas back. An engine (engines.mjs) supplies the
// few primitives below; everything a check calls is here.
//
// Every wait is bounded twice: by the animation frames the page has run since the wait began
// (the game's own clock: a slow machine runs fewer per second, not fewer per level) and by a wall
// limit that only a hung browser should reach. Both are named when hit, with what was seen.

export class WaitError extends Error {}

// A wall limit scaled for slow or loaded machines (THROWRUN_TEST_SLOWDOWN, default 1).
const slowdown = Math.max(1, Number(process.env.THROWRUN_TEST_SLOWDOWN) || 1);
export const wall = (seconds) => seconds * 1000 * slowdown;

const pollMs = 100;  // how often a wait looks at the page: a poll, not a stand-in for an event
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class Tab {
  constructor(engine, base) {
    this.engine = engine;  // its name: 'chromium', 'firefox' or 'webkit'
    this.base = base;      // the site's URL, ending in '/'
    this.reset();
  }

  reset() {
    // What the hook of the current document reported so far, mirrored here.
    this.frames = 0;
    this.seconds = 0;  // the game's time over those frames (page-hook.js)
    this.trace = [];
    this.errors = [];
    this.vibrations = [];
    this.lines = [];
  }

  // --- primitives each engine provides -------------------------------------------------------
  // async evalIn(source, args): runs `(source)(...args)` in the page, awaits a promise it returns,
  //   and gives back its JSON-able result.
  // async navigate(url)        async canvasPng(): base64 PNG of the canvas as shown
  // async pointer(type, x, y): 'down', 'move' or 'up' at CSS pixels of the viewport (a touch
  //   where the engine can make one, else the mouse)
  // async close()

  eval(fn, ...args) {
    return this.evalIn(fn.toString(), args);
  }

  // Opens a page of the site ('index.html?seed=5', 'blank.html') and waits for its hook.
  async goto(pathAndQuery, { wallSeconds = 60 } = {}) {
    await this.navigate(this.base + pathAndQuery);
    this.reset();
    if (!pathAndQuery.startsWith('index.html')) return;
    const start = Date.now();
    while (!(await this.eval(() => !!window.__throwrunTest))) {
      if (Date.now() - start > wall(wallSeconds)) {
        throw new WaitError(`${pathAndQuery}: the page hook did not start within ${wallSeconds} s`);
      }
      await pause(pollMs);
    }
  }

  // Brings the mirror up to date with the page's hook.
  async poll() {
    const seen = await this.eval((t, e, v) => {
      const h = window.__throwrunTest;
      if (!h) return null;
      return { frames: h.frames, seconds: h.seconds, trace: h.trace.slice(t), errors: h.errors.slice(e),
        vibrations: h.vibrations.slice(v), lines: h.lines.slice(-12) };
    }, this.trace.length, this.errors.length, this.vibrations.length);
    if (!seen) return;
    this.frames = seen.frames;
    this.seconds = seen.seconds;
    this.trace.push(...seen.trace);
    this.errors.push(...seen.errors);
    this.vibrations.push(...seen.vibrations);
    this.lines = seen.lines;
  }

  // Waits until `until()` (run here, over the mirror; it may be async) gives a truthy value, and
  // returns it.
  // Bounded by `frames` animation frames of the page, by `gameSeconds` of the game's time when
  // given, and by `wallSeconds`; `progress()` describes what was seen for the failure message.
  async waitFor(what, until, { frames, gameSeconds = Infinity, wallSeconds, progress = () => '' }) {
    // While the page navigates, a look at it can fail: that is "not yet", and the last such
    // failure is said if the wait runs out.
    let failed = null;
    const look = async (fn) => {
      try { return await fn(); } catch (e) { failed = e; return null; }
    };
    await look(() => this.poll());
    const startFrame = this.frames, startSeconds = this.seconds, start = Date.now();
    let said = start;
    for (;;) {
      const found = await look(until);
      if (found) return found;
      const ran = this.frames - startFrame, took = (Date.now() - start) / 1000;
      const played = this.seconds - startSeconds;
      if (ran > frames || played > gameSeconds || took * 1000 > wall(wallSeconds)) {
        const bound = ran > frames ? `not within ${frames} frames` :
          played > gameSeconds ? `not within ${gameSeconds} s of the game's time` :
          `wall limit of ${wall(wallSeconds) / 1000} s hit`;
        const rate = took > 0 ? (ran / took).toFixed(1) : '?';
        const seen = progress();
        throw new WaitError(`${this.engine}: waiting for ${what}: ${bound} (${ran} frames in ` +
          `${took.toFixed(0)} s, ${rate} a second, ${played.toFixed(0)} s of game time` +
          `${seen ? '; ' + seen : ''}` +
          `${failed ? '; the page could not be read: ' + String(failed.message || failed).split('\n')[0] : ''}` +
          `; last console lines: ${this.lines.slice(-4).join(' | ') || 'none'})`);
      }
      if (Date.now() - said > 60000) {  // a long wait says how it goes
        said = Date.now();
        console.log(`     ${this.engine}: still waiting for ${what}: ${ran} frames in ${took.toFixed(0)} s` +
          ` (${played.toFixed(0)} s of game time)` +
          `${progress() ? '; ' + progress() : ''}`);
      }
      await pause(pollMs);
      await look(() => this.poll());
    }
  }

  // Waits for a trace event of the game: `ev` and a test of its fields.
  waitForEvent(what, ev, test, bound) {
    return this.waitFor(what, () => this.trace.find((e) => e.ev === ev && test(e)), {
      ...bound,
      progress: () => {
        const last = this.trace[this.trace.length - 1];
        return `${this.trace.length} trace lines, the last ${last ? JSON.stringify(last) : 'none'}`;
      },
    });
  }

  // The game has drawn its first frame (the loading cover is gone).
  waitForFirstFrame(bound = { frames: 3000, wallSeconds: 120 }) {
    return this.waitFor('the first drawn frame',
      () => this.eval(() => window.throwrunFirstFrameAt), bound);
  }

  // Text the game showed: a trace "text" event whose text passes `test`.
  waitForText(what, test, bound) {
    return this.waitForEvent(what, 'text', (e) => test(e.text), bound);
  }

  // How the canvas looks, decoded by the browser itself: its size, the share of the loading
  // panel's colour, and how many colours its middle has.
  async canvasPixels() {
    const png = await this.canvasPng();
    return this.eval(async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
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
      return { width: c.width, height: c.height, loadingShare: +(loading / n).toFixed(3), colours: colours.size };
    }, png);
  }

  // Waits until the canvas shows the track: little of the loading colour, many colours.
  async waitForTrack(bound = { frames: 600, wallSeconds: 120 }) {
    let px = null;
    await this.waitFor('the track on the canvas', async () => {
      px = await this.canvasPixels();
      return px.loadingShare < 0.3 && px.colours > 40;
    }, { ...bound, progress: () => `canvas ${JSON.stringify(px)}` });
    return px;
  }

  // Where the canvas is, in CSS pixels of the viewport.
  canvasBox() {
    return this.eval(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
  }
}
