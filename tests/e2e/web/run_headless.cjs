// Runs the browser build of the game under node, headless, as the native
// binary runs: node run_headless.cjs BUILD_WEB_DIR -- GAME_ARGS...
// The host's files are under /host inside the game (a mount the page's
// start-up code makes under node), so every argument that is an absolute
// path is given there. Exits with the game's status.
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const [dir, dashes, ...args] = process.argv.slice(2);
if (!dir || dashes !== "--") {
  console.error("usage: node run_headless.cjs BUILD_WEB_DIR -- GAME_ARGS...");
  process.exit(2);
}
const hosted = args.map((a) => {
  // "--screenshot FRAME:FILE" names its file after the frame.
  const shot = a.match(/^(\d+):(\/.*)$/);
  if (shot) return `${shot[1]}:/host${shot[2]}`;
  return a.startsWith("/") ? "/host" + a : a;
});

globalThis.Module = {
  arguments: hosted,
  wasmBinary: fs.readFileSync(path.join(dir, "vexel-bubbles.wasm")),
  locateFile: (name) => path.join(dir, name),
  print: (text) => process.stdout.write(text + "\n"),
  printErr: (text) => process.stderr.write(text + "\n"),
  onExit: (status) => process.exit(status),
};
// The module is run as a script of its own, as a page would run it, so that
// it finds the Module above; it still needs node's require and folder.
globalThis.require = require;
globalThis.__dirname = path.resolve(dir);
vm.runInThisContext(fs.readFileSync(path.join(dir, "vexel-bubbles.js"), "utf8"), { filename: "vexel-bubbles.js" });
