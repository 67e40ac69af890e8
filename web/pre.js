// Runs inside the program's module before main: the data folder lives in IndexedDB, loaded
// before the game starts and stored again after every settings write (Module.throwrunStore).
//
// One tab at a time holds the store, as the desktop game holds its folder's lock: a Web Lock
// named "throwrun-store". A tab that finds it held asks the player, and playing there asks the
// holder to store what it has and let go (the holder pauses and says so); a tab that does not
// hold the lock never writes. The page (index.html) shows the panels and the notice
// (Module.throwrunPanel, Module.throwrunNotice) and pauses the game (Module.throwrunCover).
(function() {
  var LOCK = 'throwrun-store';
  var TAKE_OVER = 'throwrun-take-over';  // sessionStorage: a reload that takes the store back
  var locks = typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request ?
    navigator.locks : null;
  var channel = typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel('throwrun') : null;
  // A replay keeps no progress: it neither holds nor writes the player's store.
  var replay = !!Module.throwrunReplayUrl;
  var holding = !locks && !replay;  // without Web Locks there is no other tab to rule out
  var granted = false, wanted = true, release = null;
  var warned = false;

  function panel(text, button, action) { if (Module.throwrunPanel) Module.throwrunPanel(text, button, action); }
  function cover(on) { if (Module.throwrunCover) Module.throwrunCover(on); }

  // Once a page: the game plays on from memory, and the player knows it will not be kept.
  function storeFailed(what, err) {
    console.warn('throwrun: stored progress could not be ' + what + ': ' + err);
    if (warned) return;
    warned = true;
    if (Module.throwrunNotice)
      Module.throwrunNotice('Progress will not be kept on this device: the browser refused to store it.');
  }

  // The next store opens the database again (a store cleared while the page runs closes it).
  function forgetDatabase() {
    if (typeof IDBFS === 'undefined' || !IDBFS.dbs) return;
    var db = IDBFS.dbs['/data'];
    delete IDBFS.dbs['/data'];
    try { if (db) db.close(); } catch (e) {}
  }

  var running = false, again = false, waiting = [];
  function stored() {
    var w = waiting;
    waiting = [];
    w.forEach(function(f) { f(); });
  }
  function sync(retried) {
    FS.syncfs(false, function(err) {
      if (err && !retried) { forgetDatabase(); sync(true); return; }
      running = false;
      if (err) storeFailed('stored', err);
      Module.throwrunStored = (Module.throwrunStored || 0) + 1;
      if (again && holding) { again = false; Module.throwrunStore(); return; }
      again = false;
      stored();
    });
  }
  Module.throwrunStore = function() {
    if (!holding) return;  // another tab holds the store
    if (running) { again = true; return; }  // one copy at a time; the next one takes the rest
    running = true;
    sync(false);
  };
  function whenStored(f) {
    if (!running) f();
    else waiting.push(f);
  }

  function holdUntilReleased() {
    return new Promise(function(resolve) { release = resolve; });
  }
  // This tab lost the store (another took it, or stole it from a tab that did not answer).
  function lost() {
    if (!holding) return;
    holding = false;
    granted = false;
    cover(true);
    panel('Throwrun is now being played in another tab.', 'Play here', function() {
      try { sessionStorage.setItem(TAKE_OVER, '1'); } catch (e) {}
      location.reload();  // what the other tab stored is read afresh
    });
  }
  if (channel) {
    channel.onmessage = function(e) {
      if (!e.data || e.data.type !== 'take' || !holding || !release) return;
      Module.throwrunStore();  // what this tab has, stored before it lets go
      whenStored(function() {
        var r = release;
        release = null;
        lost();
        r();
      });
    };
  }

  // Calls `then` once this tab holds the store.
  function holdStore(then) {
    if (!locks) { then(); return; }
    function got() {
      if (granted || !wanted) return Promise.resolve();  // a grant no longer asked for is let go
      granted = holding = true;
      wanted = false;
      panel(null);
      then();
      return holdUntilReleased();
    }
    function takeOver() {
      wanted = true;
      panel('Taking the game over from the other tab…');
      if (channel) channel.postMessage({ type: 'take' });
      locks.request(LOCK, got).catch(lost);
      // A tab that cannot answer (frozen, or from before Web Locks were used) is not waited for.
      setTimeout(function() {
        if (!granted) locks.request(LOCK, { steal: true }, got).catch(lost);
      }, 3000);
    }
    locks.request(LOCK, { ifAvailable: true }, function(lock) {
      if (lock) return got();
      var again = false;
      try { again = sessionStorage.getItem(TAKE_OVER) === '1'; sessionStorage.removeItem(TAKE_OVER); } catch (e) {}
      if (again) takeOver();
      else panel('Throwrun is open in another tab.', 'Play here', takeOver);
      return null;
    }).catch(lost);
  }

  Module.preRun = Module.preRun || [];
  if (replay) return;
  Module.preRun.push(function() {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('throwrun-storage');
    holdStore(function() {
      FS.syncfs(true, function(err) {
        if (err && Module.throwrunPutAway) return;  // cut short as the page was put away: it reloads
        // Without IndexedDB (private windows of some browsers) the game plays on from memory.
        if (err) storeFailed('read', err);
        removeRunDependency('throwrun-storage');
      });
    });
  });
})();

// WebKit freezes a left page in its back-forward cache with its IndexedDB transactions under way,
// and every later page of the game then waits on them, at "Starting…", for ever. So a page put
// away there aborts its transactions and closes its connection, and reloads when it comes back
// (reading what is stored; a store the leaving cut short is lost, as on a closed tab).
(function() {
  if (typeof IDBDatabase === 'undefined') return;
  var live = new Set();
  var transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function() {
    var t = transaction.apply(this, arguments);
    live.add(t);
    var end = function() { live.delete(t); };
    t.addEventListener('complete', end);
    t.addEventListener('abort', end);
    return t;
  };
  window.addEventListener('pagehide', function(e) {
    if (!e.persisted) return;
    Module.throwrunPutAway = true;
    live.forEach(function(t) { try { t.abort(); } catch (ended) {} });
    live.clear();
    if (typeof IDBFS === 'undefined') return;
    Object.keys(IDBFS.dbs).forEach(function(name) { IDBFS.dbs[name].close(); delete IDBFS.dbs[name]; });
  });
  window.addEventListener('pageshow', function(e) {
    if (e.persisted) location.reload();
  });
})();

// Emscripten's OpenAL makes its AudioContext at start, suspended until a user gesture: resume
// it on each gesture until it runs. The listeners are passive, so play never waits on them, and
// a page without sound plays on.
Module.throwrunUnlockAudio = function() {
  var resume = function() {
    if (typeof AL === 'undefined' || !AL.currentCtx || document.hidden) return;
    var ac = AL.currentCtx.audioCtx;
    if (ac && ac.state === 'suspended') ac.resume().catch(function() {});
  };
  ['touchstart', 'touchend', 'mousedown', 'keydown', 'pointerdown'].forEach(function(type) {
    document.addEventListener(type, resume, {capture: true, passive: true});
  });
};
Module.throwrunAudioState = function() {
  return typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'none';
};

// The browser's back action: one history entry of the page's own catches it for the game; when
// no screen takes it (no panel to open or close), the browser goes back after all.
(function() {
  var pending = 0;
  Module.throwrunCatchBack = function() {
    history.pushState({throwrun: true}, '');
    window.addEventListener('popstate', function() { pending++; });
  };
  Module.throwrunTakeBack = function() {
    if (!pending) return 0;
    pending = 0;
    return 1;
  };
  Module.throwrunBackDone = function(taken) {
    if (taken) history.pushState({throwrun: true}, '');
    else history.back();
  };
})();

// ?replay=URL: the file, fetched before the game starts, without the page's cookies on another
// site. How big it may be is bounded here; what it holds the game checks itself.
if (Module.throwrunReplayUrl) {
  Module.preRun.push(function() {
    var kMaxReplayBytes = 64 << 20;
    var url = new URL(Module.throwrunReplayUrl);
    addRunDependency('throwrun-replay');
    fetch(url.href, {credentials: url.origin === location.origin ? 'same-origin' : 'omit'})
      .then(function(r) {
        if (!r.ok) throw new Error('the server answered ' + r.status);
        if (Number(r.headers.get('Content-Length')) > kMaxReplayBytes) throw new Error('it is far too large');
        return r.arrayBuffer();
      })
      .then(function(buffer) {
        if (buffer.byteLength > kMaxReplayBytes) throw new Error('it is far too large');
        FS.writeFile('/replay.trr', new Uint8Array(buffer));
        removeRunDependency('throwrun-replay');
      })
      .catch(function(e) {
        var text = 'The replay ' + url.href + ' could not be downloaded: ' + e.message + '.';
        console.error('throwrun: ' + text);
        if (Module.throwrunFail) Module.throwrunFail(text);
      });
  });
}
