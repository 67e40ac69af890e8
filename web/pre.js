// Runs inside the program's module before main: the data folder lives in IndexedDB, loaded
// before the game starts and stored again after every settings write (Module.throwrunStore).
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('throwrun-storage');
  FS.syncfs(true, function(err) {
    if (err && Module.throwrunPutAway) return;  // cut short as the page was put away: it reloads
    // Without IndexedDB (private windows of some browsers) the game plays on from memory.
    if (err) console.warn('throwrun: stored progress could not be read: ' + err);
    removeRunDependency('throwrun-storage');
  });
});

(function() {
  var running = false, again = false;
  Module.throwrunStore = function() {
    if (running) { again = true; return; }  // one copy at a time; the next one takes the rest
    running = true;
    FS.syncfs(false, function(err) {
      running = false;
      if (err) console.warn('throwrun: progress could not be stored: ' + err);
      Module.throwrunStored = (Module.throwrunStored || 0) + 1;
      if (again) { again = false; Module.throwrunStore(); }
    });
  };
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
