// The browser test's eyes inside the page, served as the first script of index.html so that it
// sees everything the game does, in every engine alike (WebDriver cannot run a script before the
// page's own). It changes nothing the game relies on.
//   frames      animation frames the browser has run since the document started: the clock the
//               test's waits are bounded by, counted whether or not the game draws yet
//   seconds     the game's time over those frames: each frame's time, at most 0.1 s, as the
//               window runner steps the game
//   trace       the game's "trace <json>" console lines, parsed
//   lines       the last console lines, for failure messages
//   errors      uncaught errors and rejections
//   vibrations  every navigator.vibrate call, as the game makes it
(function() {
  var hook = window.__throwrunTest = {frames: 0, seconds: 0, trace: [], lines: [], errors: [], vibrations: []};
  var last = null;
  function tick(now) {
    hook.frames++;
    if (last !== null) hook.seconds += Math.min(0.1, (now - last) / 1000);
    last = now;
    requestAnimationFrame(tick);
  }
  requestAnimationFrame(tick);

  function keep(text) {
    hook.lines.push(text);
    if (hook.lines.length > 40) hook.lines.shift();
  }
  ['log', 'info', 'warn', 'error'].forEach(function(level) {
    var original = console[level];
    console[level] = function() {
      var text = Array.prototype.map.call(arguments, String).join(' ');
      if (text.lastIndexOf('trace ', 0) === 0) {
        try {
          hook.trace.push(JSON.parse(text.slice(6)));
        } catch (e) {
          hook.errors.push('a trace line is not JSON: ' + text.slice(0, 200));
        }
      } else {
        keep(level + ': ' + text);
      }
      return original.apply(console, arguments);
    };
  });
  window.addEventListener('error', function(e) {
    hook.errors.push(String(e.message || e.error || e));
  });
  window.addEventListener('unhandledrejection', function(e) {
    hook.errors.push('unhandled rejection: ' + String(e.reason));
  });
  // A recorder a check put in before the page (puppeteer's evaluateOnNewDocument) still hears
  // each call; the browser's own is not called, as headless has nothing to buzz.
  var before = Navigator.prototype.vibrate;
  var recorder = before && Function.prototype.toString.call(before).indexOf('[native code]') < 0;
  Object.defineProperty(Navigator.prototype, 'vibrate', {
    configurable: true,
    value: function(pattern) {
      hook.vibrations.push(pattern);
      return recorder ? before.call(this, pattern) : true;
    },
  });
})();
