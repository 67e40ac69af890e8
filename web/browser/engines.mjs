// The three browser engines the page is tested in, each behind the same Tab (tab.mjs):
//   chromium  Debian's Chromium, headless, WebGL 2 over SwiftShader, through puppeteer-core (CDP);
//             touch and the device pixel ratio are emulated
//   firefox   Debian's Firefox ESR in a real window under Xvfb (headless Firefox gives no WebGL 2
//             here), through puppeteer-core over WebDriver BiDi
//   webkit    WebKitGTK's MiniBrowser in automation mode under Xvfb, through WebKitWebDriver and
//             selenium-webdriver; pointer input arrives as the mouse
// `launch(name)` starts one and gives { name, features, newTab(viewport), close() }. What an engine
// cannot do here is listed in `features`, and the checks that need it skip it by name.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { Builder, By } from 'selenium-webdriver';
import { Origin } from 'selenium-webdriver/lib/input.js';
import { Tab, WaitError, wall } from './tab.mjs';

export const engineNames = ['chromium', 'firefox', 'webkit'];

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A port from THROWRUN_TEST_PORTS ("8100-8199") or, without it, one the system picks.
let nextPort = 0;
export async function freePort() {
  const range = /^(\d+)-(\d+)$/.exec(process.env.THROWRUN_TEST_PORTS || '');
  for (let tries = 0; tries < 100; tries++) {
    const want = range ? Number(range[1]) + (nextPort++ % (Number(range[2]) - Number(range[1]) + 1)) : 0;
    const port = await new Promise((resolve) => {
      const s = net.createServer();
      s.once('error', () => resolve(0));
      s.listen(want, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
    });
    if (port) return port;
  }
  throw new Error(`no free port in ${process.env.THROWRUN_TEST_PORTS}`);
}

// A virtual display: Xvfb on the first free display of THROWRUN_TEST_DISPLAYS ("11-19"), or on
// one it picks itself. Ready when it writes its number to the pipe given by -displayfd.
async function startXvfb() {
  const range = /^(\d+)-(\d+)$/.exec(process.env.THROWRUN_TEST_DISPLAYS || '');
  const candidates = range ? Array.from({ length: range[2] - range[1] + 1 }, (_, i) => `:${Number(range[1]) + i}`) : [null];
  for (const display of candidates) {
    if (display && fs.existsSync(`/tmp/.X${display.slice(1)}-lock`)) continue;
    const args = [...(display ? [display] : []), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-displayfd', '3'];
    const proc = spawn('Xvfb', args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let err = '';
    proc.stderr.on('data', (d) => { err += d; });
    const number = await new Promise((resolve) => {
      let out = '';
      const timer = setTimeout(() => resolve(null), wall(30));
      proc.stdio[3].on('data', (d) => { out += d; if (out.includes('\n')) { clearTimeout(timer); resolve(out.trim()); } });
      proc.once('exit', () => { clearTimeout(timer); resolve(null); });
    });
    if (number !== null) return { display: `:${number}`, stop: () => proc.kill() };
    proc.kill();
    if (!display) throw new Error(`Xvfb did not start: ${err.trim().split('\n').pop()}`);
  }
  throw new Error(`no free display in ${process.env.THROWRUN_TEST_DISPLAYS}`);
}

// --- Chromium and Firefox, through puppeteer-core ---------------------------------------------

class PuppeteerTab extends Tab {
  constructor(engine, base, page) {
    super(engine, base);
    this.page = page;
  }
  evalIn(source, args) {
    return this.page.evaluate(`(${source})(...${JSON.stringify(args)})`);
  }
  async navigate(url) {
    await this.page.goto(url, { waitUntil: 'load', timeout: wall(120) });
  }
  async canvasPng() {
    return (await this.page.$('#canvas')).screenshot({ encoding: 'base64' });
  }
  async pointer(type, x, y) {
    const p = this.page;
    if (this.touch) {
      if (type === 'down') await p.touchscreen.touchStart(x, y);
      else if (type === 'move') await p.touchscreen.touchMove(x, y);
      else await p.touchscreen.touchEnd();
    } else {
      if (type === 'down') { await p.mouse.move(x, y); await p.mouse.down(); }
      else if (type === 'move') await p.mouse.move(x, y);
      else await p.mouse.up();
    }
  }
  close() {
    return this.page.close();
  }
}

async function launchChromium(base) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'throwrun-chromium-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--window-size=540,960',
    '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
    userDataDir: profile, protocolTimeout: wall(180),
  });
  return {
    name: 'chromium',
    features: new Set(['touch', 'multitouch', 'dpr', 'sound', 'metrics']),
    browser,
    async newTab({ width, height, dpr = 1 }) {
      const page = await browser.newPage();
      await page.setViewport({ width, height, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
      // Headless pages lose the focus to one another, and a game that loses the focus pauses
      // behind its pause panel, as on the desktop: this page keeps it.
      await page.bringToFront();
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: true });
      const tab = new PuppeteerTab('chromium', base, page);
      tab.touch = true;
      tab.cdp = cdp;
      return tab;
    },
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

async function launchFirefox(base) {
  const x = await startXvfb();
  let browser;
  try {
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
      headless: false, env: { ...process.env, DISPLAY: x.display }, protocolTimeout: wall(180),
    });
  } catch (e) {
    x.stop();
    throw e;
  }
  return {
    name: 'firefox',
    features: new Set(['dpr']),
    async newTab({ width, height, dpr = 1 }) {
      const page = await browser.newPage();
      await page.setViewport({ width, height, deviceScaleFactor: dpr });
      await page.bringToFront();
      return new PuppeteerTab('firefox', base, page);
    },
    async close() {
      try { await browser.close(); } finally { x.stop(); }
    },
  };
}

// --- WebKit, through WebKitWebDriver ----------------------------------------------------------

class WebDriverTab extends Tab {
  constructor(base, driver) {
    super('webkit', base);
    this.driver = driver;
  }
  evalIn(source, args) {
    // WebDriver awaits a promise the script returns.
    return this.driver.executeScript(`return (${source}).apply(null, arguments)`, ...args);
  }
  async navigate(url) {
    await this.driver.get(url);
  }
  async canvasPng() {
    return (await this.driver.findElement(By.id('canvas'))).takeScreenshot();
  }
  async pointer(type, x, y) {
    const actions = this.driver.actions({ async: true });
    const at = { x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT };
    if (type === 'down') await actions.move(at).press().perform();
    else if (type === 'move') await actions.move({ ...at, duration: 0 }).perform();
    else await actions.release().perform();
  }
  async close() {}  // the window stays for the next tab; it closes with the session
}

function miniBrowserPath() {
  if (process.env.MINIBROWSER) return process.env.MINIBROWSER;
  for (const dir of ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib']) {
    const p = path.join(dir, 'webkit2gtk-4.1', 'MiniBrowser');
    if (fs.existsSync(p)) return p;
  }
  throw new Error('MiniBrowser not found (Debian installs it with libwebkit2gtk-4.1-0)');
}

async function launchWebKit(base) {
  const x = await startXvfb();
  const port = await freePort();
  const driverProc = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, DISPLAY: x.display }, stdio: ['ignore', 'ignore', 'pipe'],
  });
  let driverErr = '';
  driverProc.stderr.on('data', (d) => { driverErr = (driverErr + d).slice(-2000); });
  const stop = () => { driverProc.kill(); x.stop(); };
  try {
    // Ready when its status answers.
    const start = Date.now();
    for (;;) {
      const up = await fetch(`http://127.0.0.1:${port}/status`).then((r) => r.ok, () => false);
      if (up) break;
      if (driverProc.exitCode !== null || Date.now() - start > wall(30)) {
        throw new WaitError(`WebKitWebDriver did not answer on port ${port} within 30 s: ${driverErr.trim()}`);
      }
      await pause(100);
    }
  } catch (e) {
    stop();
    throw e;
  }
  // One session is one MiniBrowser with one window, and one data store (a session's storage is
  // its own): the checks' tabs take turns in that window, each opening its page from the last.
  let driver = null;
  const binary = miniBrowserPath();
  return {
    name: 'webkit',
    features: new Set([]),
    async newTab({ width, height }) {
      if (!driver) {
        driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': { binary, args: ['--automation'] },
        }).build();
        await driver.manage().setTimeouts({ script: wall(120), pageLoad: wall(120) });
      }
      // The window's size is chosen so that its viewport is the one asked for (or as near as
      // the window's smallest width allows: the canvas keeps its shape either way).
      await driver.manage().window().setRect({ width, height });
      const inner = await driver.executeScript('return [innerWidth, innerHeight]');
      const outer = { width: 2 * width - inner[0], height: 2 * height - inner[1] };
      // Without a window manager the X focus follows the pointer, which Xvfb keeps in the middle
      // of its screen: a window over it has the focus (a game without it pauses).
      await driver.manage().window().setRect({ ...outer, x: Math.max(0, 640 - (outer.width >> 1)), y: Math.max(0, 512 - (outer.height >> 1)) });
      return new WebDriverTab(base, driver);
    },
    async close() {
      try {
        if (driver) await driver.quit();
      } finally { stop(); }
    },
  };
}

export async function launch(name, base) {
  if (name === 'chromium') return launchChromium(base);
  if (name === 'firefox') return launchFirefox(base);
  if (name === 'webkit') return launchWebKit(base);
  throw new Error(`unknown engine ${name} (one of ${engineNames.join(', ')})`);
}
