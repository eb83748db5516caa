// What the page test and the page benchmark share: a vexel-server serving
// the browser game, and headless Chromium (Debian's, found on PATH) as a
// phone: a 412 x 915 viewport at a device pixel ratio of 2.625, with touch.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

export const kPhone = { width: 412, height: 915, ratio: 2.625 };
export const kKey = 'WebPageKey0123456789abcdefghijkl';

export function driver(workDir) {
  return createRequire(path.resolve(workDir, 'package.json'))('playwright-core');
}

export function findChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('chromium is not on PATH (install the chromium package)');
}

// Starts `vexel-server --web WEB_DIR` on free loopback ports. Its request log
// (stderr) is kept in `log`, one line an entry.
export function startServer(serverBinary, webDir, tmp, configFile) {
  const keyFile = path.join(tmp, 'key');
  fs.writeFileSync(keyFile, `${kKey}\n`, { mode: 0o600 });
  const args = ['--db', path.join(tmp, 'server.db'), '--listen', '127.0.0.1:0', '--general-listen', '127.0.0.1:0',
    '--signing-key-file', keyFile, '--web', webDir];
  if (configFile) args.push('--config', configFile);
  const child = spawn(serverBinary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const log = [];
  let partial = '';
  child.stderr.on('data', (d) => {
    const lines = (partial + d).split('\n');
    partial = lines.pop();
    log.push(...lines);
  });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`server did not start: ${log.join('\n')}`)), 15000);
    child.stdout.on('data', (d) => {
      out += d;
      const game = out.match(/^listening on ([\d.]+:\d+)$/m);
      if (game && /^general listening on/m.test(out)) {
        clearTimeout(timer);
        resolve({ child, log, base: `http://${game[1]}` });
      }
    });
    child.on('exit', (code) => reject(new Error(`server exited with ${code}: ${log.join('\n')}`)));
  });
}

// `screen` (CSS pixels and pixel ratio) defaults to the phone above.
export async function launchPhone(playwright, profileDir, screen = kPhone) {
  const args = ['--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=user-gesture-required'];
  // Chromium's sandbox cannot start as root; anywhere else it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return playwright.chromium.launchPersistentContext(profileDir, {
    executablePath: findChromium(), headless: true, args,
    viewport: { width: screen.width, height: screen.height }, deviceScaleFactor: screen.ratio,
    isMobile: true, hasTouch: true });
}

// The game's console lines (its log), kept per page.
export function collectConsole(page) {
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`page error: ${e.message}`));
  return lines;
}

export async function waitFor(what, test, seconds = 20) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// A point of the game's 1080 x 1920 reference screen, in CSS pixels of the page.
export async function cssPoint(page, x, y) {
  const area = await page.evaluate(() => window.vexelPage.area);
  const ratio = await page.evaluate(() => window.devicePixelRatio);
  return { x: (area.x + x * area.width / 1080) / ratio, y: (area.y + y * area.height / 1920) / ratio };
}

// One finger: down at `from` (reference pixels), along to `to` in `steps`
// moves over `ms`, held, then lifted. Touch events as a phone sends them.
export async function drag(page, cdp, from, to, ms = 400, steps = 8) {
  const a = await cssPoint(page, from.x, from.y);
  const b = await cssPoint(page, to.x, to.y);
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x: p.x, y: p.y, id: 1 }] });
  await touch('touchStart', a);
  for (let i = 1; i <= steps; ++i) {
    await new Promise((r) => setTimeout(r, ms / steps));
    await touch('touchMove', { x: a.x + (b.x - a.x) * i / steps, y: a.y + (b.y - a.y) * i / steps });
  }
  await new Promise((r) => setTimeout(r, 150));
  await touch('touchEnd', b);
}

export async function tap(page, cdp, at) {
  await drag(page, cdp, at, at, 60, 1);
}
