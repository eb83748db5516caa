// Runs inside the game's module before it starts, in the page and under node.
//  - Page: the data folder (/data) lives in IndexedDB. It is read back before
//    main runs, and written out after every file the game closes or renames
//    there (a save), so a reload or a closed tab comes back as the same
//    player. The start settings the page fetched go to /settings.json.
//  - Node (the headless runs of the tests): the host's files are under /host.
(function () {
  const isNode = typeof process === "object" && typeof process.versions === "object" &&
                 typeof process.versions.node === "string";
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    if (isNode) {
      FS.mkdir("/host");
      FS.mount(NODEFS, { root: "/" }, "/host");
      return;
    }
    if (Module.vexelSettings) FS.writeFile("/settings.json", JSON.stringify(Module.vexelSettings));
    leaveTheLogOut();
    FS.mkdir("/data");
    FS.mount(IDBFS, {}, "/data");
    addRunDependency("vexel-data");
    FS.syncfs(true, function (error) {
      if (error) err("the saved game could not be read back: " + error);
      watchSaves();
      removeRunDependency("vexel-data");
    });
  });

  // The game's log (also on the console) is never written out: kept in the
  // browser's storage it would grow for ever, and every save would write it
  // out whole. (getLocalSet lists what a write-out stores.)
  function leaveTheLogOut() {
    const logPath = "/data/vexel-bubbles.log";
    const localSet = IDBFS.getLocalSet;
    IDBFS.getLocalSet = function (mount, callback) {
      localSet.call(IDBFS, mount, function (error, set) {
        if (set && set.entries) delete set.entries[logPath];
        callback(error, set);
      });
    };
  }

  // One write-out at a time; a save during one asks for another after it.
  let syncing = false, again = false;
  function syncOut() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) err("the game could not be saved to the browser's storage: " + error);
      if (Module.vexelPage) Module.vexelPage.saves = (Module.vexelPage.saves || 0) + 1;
      if (again) { again = false; syncOut(); }
    });
  }
  let queued = false;
  function soon() {
    if (queued) return;
    queued = true;
    setTimeout(function () { queued = false; syncOut(); }, 0);
  }
  const inData = (path) => typeof path === "string" && path.indexOf("/data/") === 0;
  function watchSaves() {
    const close = FS.close, rename = FS.rename, unlink = FS.unlink;
    FS.close = function (stream) {
      const written = stream && (stream.flags & 3) !== 0 && inData(stream.path);
      const result = close.apply(this, arguments);
      if (written) soon();
      return result;
    };
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      if (inData(to)) soon();
      return result;
    };
    FS.unlink = function (path) {
      const result = unlink.apply(this, arguments);
      if (inData(path)) soon();
      return result;
    };
    // The log is kept open: what it holds is written out when the page goes.
    if (typeof window === "object") window.addEventListener("pagehide", syncOut);
  }

  // On the page, the game's console lines (its log) are printed after the
  // frame that wrote them, in their order: a console line costs the page
  // far more than the game's own work when developer tools or a test
  // listen, and a shot's result logs dozens.
  if (!isNode) {
    const held = [];
    let flushing = false;
    const printHeld = function () {
      flushing = false;
      const lines = held.splice(0);
      for (let i = 0; i < lines.length; ++i) lines[i].print(lines[i].text);
    };
    const holding = function (print) {
      return function (text) {
        held.push({ print: print, text: text });
        if (!flushing) { flushing = true; setTimeout(printHeld, 0); }
      };
    };
    Module.print = holding(console.log.bind(console));
    Module.printErr = holding(console.warn.bind(console));
    if (typeof window === "object") window.addEventListener("pagehide", printHeld);
  }

  Module.onRuntimeInitialized = function () { Module._vexel_page_install(); };
})();
