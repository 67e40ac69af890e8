// Runs inside the program's module before main: the data folder lives in IndexedDB, loaded
// before the game starts and stored again after every settings write (Module.throwrunStore).
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('throwrun-storage');
  FS.syncfs(true, function(err) {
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
