// The page records a level and the desktop replays it: with ?record=1&autoplay=1 the autoplayer
// plays the level `throwrun sim --seed` plays (level line for level line), the pause panel then
// offers the replay, the desktop's `sim --replay` plays the page's trace from it, and the page
// plays it again from ?replay=URL.
//   await replayCheck({ browser, base, openPage, check, report, desktop, serve })
// browser is a puppeteer browser and base the site's address; openPage(query, deviceScaleFactor) opens the game page and resolves to { page, log, errors };
// check(ok, what) records a check; desktop is the desktop's throwrun; serve(name, bytes) makes
// the bytes reachable at /<name> on the page's own server.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const kSeed = 5;

// The trace's game lines as parsed objects, without what a runner says of itself (its log).
function gameEvents(lines) {
  return lines.map((l) => JSON.parse(l)).filter((e) => e.ev !== 'log');
}

function pageTrace(log) {
  return log.filter((l) => l.startsWith('trace ')).map((l) => l.slice(6));
}

async function until(what, timeoutMs) {
  const start = Date.now();
  while (Date.now() - start < timeoutMs) {
    if (await what()) return true;
    await new Promise((r) => setTimeout(r, 250));
  }
  return false;
}

export async function replayCheck({ browser, base, openPage, check, report, desktop, serve }) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'throwrun-replay-'));
  try {
    // At the device pixel ratio 1 the page's screen is sim's 540x960, and SwiftShader keeps up.
    const { page, log, errors } = await openPage(`?record=1&autoplay=1&trace=1&seed=${kSeed}`, 1);
    const levelOf = (lines) => gameEvents(lines).find((e) => e.ev === 'level');
    const started = Date.now();
    await until(() => levelOf(pageTrace(log)), 240000);
    const pageLevel = levelOf(pageTrace(log));
    // Game time and real time of the level: equal when the page keeps up with the ticks.
    report.pageLevelGameSeconds = pageLevel ? +pageLevel.t.toFixed(2) : null;
    report.pageLevelRealSeconds = +((Date.now() - started) / 1000).toFixed(1);
    const simTrace = path.join(tmp, 'sim.jsonl');
    execFileSync(desktop, ['sim', '--levels', '1', '--seed', String(kSeed), '--trace', simTrace], { stdio: 'ignore' });
    const simLevel = levelOf(fs.readFileSync(simTrace, 'utf8').trim().split('\n'));
    check(!!pageLevel && JSON.stringify(pageLevel) === JSON.stringify(simLevel),
      `the page's autoplay of seed ${kSeed} plays sim's level (${JSON.stringify(pageLevel)} vs ${JSON.stringify(simLevel)})`);

    // Escape opens the pause panel, which offers the replay so far.
    await page.keyboard.press('Escape');
    const offered = await until(() => page.evaluate(() => !!window.throwrunReplay), 20000);
    const shown = await page.evaluate(() => getComputedStyle(document.getElementById('replay-download')).display);
    check(offered && shown === 'block', `the pause panel offers the replay for download (${shown})`);
    const bytes = Buffer.from(await page.evaluate(() => Array.from(window.throwrunReplay)));
    report.pageReplayBytes = bytes.length;
    const recorded = pageTrace(log);
    check(errors.length === 0, `no page error while recording (${errors.join('; ')})`);
    await page.close();

    // The desktop plays the page's trace from it, up to the tick the panel opened at.
    const file = path.join(tmp, 'page.trr');
    fs.writeFileSync(file, bytes);
    const replayTrace = path.join(tmp, 'replay.jsonl');
    execFileSync(desktop, ['sim', '--replay', file, '--trace', replayTrace], { stdio: 'ignore' });
    const replayed = gameEvents(fs.readFileSync(replayTrace, 'utf8').trim().split('\n'));
    const last = replayed.length ? replayed[replayed.length - 1].frame : 0;
    const expected = gameEvents(recorded).filter((e) => e.frame <= last);
    const same = JSON.stringify(replayed) === JSON.stringify(expected);
    check(same && replayed.some((e) => e.ev === 'level'),
      `the desktop replays the page's recording event for event (${replayed.length} events to frame ${last}` +
      `${same ? '' : `; first difference at ${replayed.findIndex((e, i) => JSON.stringify(e) !== JSON.stringify(expected[i]))}`})`);

    // The page plays it too, from its address.
    serve('recorded.trr', bytes);
    const again = await openPage('?replay=recorded.trr&trace=1', 1);
    await until(() => gameEvents(pageTrace(again.log)).some((e) => e.frame >= last), 240000);
    const played = gameEvents(pageTrace(again.log)).filter((e) => e.frame <= last);
    check(JSON.stringify(played) === JSON.stringify(expected),
      `?replay=URL plays the recorded trace in the page (${played.length} of ${expected.length} events)`);
    check(again.errors.length === 0, `no page error while replaying (${again.errors.join('; ')})`);
    await again.page.close();

    // A file that is no replay is refused, and the page says why.
    serve('bad.trr', Buffer.from('not a replay'));
    const bad = await browser.newPage();
    await bad.goto(base + 'index.html?replay=bad.trr', { waitUntil: 'load' });
    await until(() => bad.evaluate(() => !document.getElementById('panel').hidden), 60000);
    const said = await bad.evaluate(() => document.getElementById('panel-text').textContent);
    check(said.includes('This replay cannot be played'), `a bad replay is refused on the page ("${said}")`);
    await bad.close();
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}
