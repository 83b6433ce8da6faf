// The page's side of the web host (see web_page.hpp). `Module` is the player's own instance; the
// element that starts it supplies Module.vortelleFrame and the rest.
mergeInto(LibraryManager.library, {
  vortelle_page_sleep: function (ms) {
    Asyncify.handleSleep(function (wakeUp) {
      var done = false;
      var finish = function () {
        if (done) return;
        done = true;
        clearTimeout(timer);
        Module.vortelleWake = null;
        wakeUp();
      };
      var timer = setTimeout(finish, ms);
      // Input arrives through the event callbacks, inside the module: the wake-up waits for them
      // to return.
      Module.vortelleWake = function () { setTimeout(finish, 0); };
    });
  },
  vortelle_page_now_us: function () {
    return performance.now() * 1000;
  },
  vortelle_page_frame: function (rgba, pointer_shown) {
    if (Module.vortelleFrame) {
      Module.vortelleFrame(HEAPU8.subarray(rgba, rgba + 640 * 350 * 4), pointer_shown !== 0);
    }
  },
  vortelle_page_toggle_fullscreen: function () {
    if (Module.vortelleToggleFullscreen) Module.vortelleToggleFullscreen();
  },
  vortelle_page_wake: function () {
    if (Module.vortelleWake) Module.vortelleWake();
  },
  vortelle_page_finished: function (exit_code, how, ticks, frames, dropped_us) {
    if (Module.vortelleFinished) {
      Module.vortelleFinished(exit_code, UTF8ToString(how),
        { ticks: ticks >>> 0, frames: frames, droppedUs: dropped_us });
    }
  },
  vortelle_page_stop_wanted: function () {
    return Module.vortelleStopWanted ? 1 : 0;
  },
  vortelle_page_take_seek: function () {
    var us = Module.vortelleSeekUs;
    Module.vortelleSeekUs = undefined;
    return typeof us === 'number' && us >= 0 ? us : -1;
  },
  vortelle_page_paused: function () {
    return Module.vortellePaused ? 1 : 0;
  },
  vortelle_page_pause: function () {
    Module.vortellePaused = true;
    if (Module.vortellePausedChanged) Module.vortellePausedChanged();
  },
  vortelle_page_rate: function () {
    return Module.vortelleRate || 1;
  },
  vortelle_page_position: function (us) {
    if (Module.vortellePosition) Module.vortellePosition(us);
  },
  vortelle_page_arrived: function (us) {
    if (Module.vortelleArrived) Module.vortelleArrived(us);
  },
  vortelle_page_length: function (us) {
    if (Module.vortelleLength) Module.vortelleLength(us);
  },
  vortelle_page_chapter: function (us, line, text) {
    // The script's bytes, one character each, as the page reads scripts (latin1).
    var chars = '';
    for (var at = text; HEAPU8[at] !== 0; ++at) chars += String.fromCharCode(HEAPU8[at]);
    if (Module.vortelleChapter) Module.vortelleChapter(us, line, chars);
  },
});
