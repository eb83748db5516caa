// The page around the game: sizes the canvas to the viewport at the device's
// pixels, hands the game its touches, starts the sound on the first touch,
// and starts the game with what the server's start document says (where the
// game backend and the general backend are, and the signing key).
"use strict";
(function () {
  const canvas = document.getElementById("game");
  const status = document.getElementById("status");
  const page = {
    canvas: canvas,
    context: canvas.getContext("2d", { alpha: false }),
    events: [],       // kind, x, y: 0 down, 1 move, 2 up, 3 hidden, 4 shown
    frameTimes: [],   // ms in each frame's callback (read by the benchmark)
    presentTimes: [], // ms of it putting the frame on the canvas
    saves: 0,         // write-outs of the data folder
    started: false,
  };
  window.vexelPage = page;

  function say(text) {
    status.textContent = text;
    status.style.display = text ? "block" : "none";
  }

  // The canvas covers the viewport; its pixels are the device's own.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const w = window.innerWidth, h = window.innerHeight;
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
    const pw = Math.max(1, Math.round(w * ratio)), ph = Math.max(1, Math.round(h * ratio));
    // Setting the size clears the canvas, so only when it changes.
    if (canvas.width !== pw || canvas.height !== ph) {
      canvas.width = pw;
      canvas.height = ph;
    }
  }
  window.addEventListener("resize", fit);
  fit();

  // One finger plays: the first pointer down until it lifts.
  let finger = null;
  function at(e) {
    const r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * canvas.width / r.width, (e.clientY - r.top) * canvas.height / r.height];
  }
  function queue(kind, e) {
    const [x, y] = at(e);
    page.events.push(kind, x, y);
  }
  canvas.addEventListener("pointerdown", (e) => {
    e.preventDefault();
    firstTouch();
    if (finger !== null) return;
    finger = e.pointerId;
    try { canvas.setPointerCapture(e.pointerId); } catch (_) {}
    queue(0, e);
  });
  canvas.addEventListener("pointermove", (e) => {
    if (e.pointerId === finger) { e.preventDefault(); queue(1, e); }
  });
  const lift = (e) => {
    if (e.pointerId !== finger) return;
    e.preventDefault();
    finger = null;
    queue(2, e);
  };
  canvas.addEventListener("pointerup", lift);
  canvas.addEventListener("pointercancel", lift);
  // No scrolling, pinching, double-tap zoom or long-press menu.
  const stop = (e) => e.preventDefault();
  for (const type of ["touchstart", "touchmove", "touchend", "gesturestart", "gesturechange", "dblclick", "contextmenu"])
    document.addEventListener(type, stop, { passive: false });
  document.addEventListener("visibilitychange", () => page.events.push(document.hidden ? 3 : 4, 0, 0));

  // Browsers keep sound off until the player touches the page.
  let touched = false;
  function firstTouch() {
    if (touched) return;
    touched = true;
    const sdl = window.Module && window.Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== "running") sdl.audioContext.resume();
    // In a phone's browser tab (not installed), full screen and portrait.
    const installed = window.matchMedia("(display-mode: fullscreen), (display-mode: standalone)").matches;
    if (!installed && window.matchMedia("(pointer: coarse)").matches && document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen({ navigationUI: "hide" })
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("portrait"))
        .catch(() => {});
    }
  }
  // Sound that starts later (SDL opens its audio at start-up) is resumed too.
  document.addEventListener("pointerdown", () => {
    const sdl = window.Module && window.Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === "suspended") sdl.audioContext.resume();
  }, true);

  // The start document names both backends by their paths on this origin;
  // the game wants whole addresses, without a trailing "/".
  function settingsFrom(doc) {
    const address = (path) => new URL(path, window.location.href).href.replace(/\/+$/, "");
    return {
      game_backend_url: address(doc.game_backend_path),
      general_backend_url: address(doc.general_backend_path),
      signing_key: doc.signing_key,
    };
  }

  function start(doc) {
    const settings = settingsFrom(doc);
    window.Module = {
      vexelPage: page,
      vexelSettings: settings,
      arguments: ["--settings", "/settings.json", "--data-dir", "/data"],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => say("The game stopped: " + what),
      monitorRunDependencies: (left) => { if (left === 0) { say(""); page.started = true; } },
    };
    const script = document.createElement("script");
    script.src = "vexel-bubbles.js";
    script.onerror = () => say("The game could not be loaded. Reload the page to try again.");
    document.body.appendChild(script);
  }

  if (typeof WebAssembly !== "object") {
    say("This browser cannot run the game: it needs WebAssembly.");
    return;
  }
  fetch("web-start.json", { cache: "no-store" })
    .then((reply) => {
      if (!reply.ok) throw new Error("the server answered " + reply.status);
      return reply.json();
    })
    .then(start)
    .catch((e) => say("The game's server could not be reached (" + e.message + "). Reload the page to try again."));
})();
