// The browser game on a phone's terms, in headless Chromium (412 x 915 at a
// device pixel ratio of 2.625, touch) against `vexel-server --web` on
// loopback. Not a test: it prints figures.
//  - start: from opening the page with a cold cache (a new profile) to the
//    first playable board (the level loaded and the next frame drawn);
//  - transfer: every byte the page fetched, as sent (compressed), by file;
//  - play: a scripted game by touch for SECONDS (at least 60): a shot every
//    2.5 s or so, aimed across the board; the time in each frame's callback
//    (median, p90, p99, max; the page is cross-origin isolated, so its clock
//    counts in microseconds rather than steps of 0.1 ms) and
//    how many shots the backend credited.
//
//   node bench/web_play.js [--web DIR] [--server PATH] [--work DIR] [--seconds N] [--out DIR]
//                          [--screen WxH@RATIO] [--profile FILE]
// --profile writes Chromium's CPU profile of the play span to FILE (a
// .cpuprofile, for DevTools) and prints the functions that took the most
// time in it; a build linked with --profiling-funcs names the game's own.
// --screen plays in another viewport: 540x960@1 draws as many pixels as the
// native window of bench/window_play.sh, for a comparison like for like.
// Defaults: build/web, build/release/server/vexel-server, build/web-bench
// (the browser driver is installed there from tests/e2e/web/'s lock file).
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const opts = { web: 'build/web', server: 'build/release/server/vexel-server', work: 'build/web-bench', seconds: 60, out: '',
  screen: '412x915@2.625', profile: '' };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in opts) || i + 1 >= process.argv.length) {
    console.error('usage: node bench/web_play.js [--web DIR] [--server PATH] [--work DIR] [--seconds N] [--out DIR] ' +
                  '[--screen WxH@RATIO] [--profile FILE]');
    process.exit(2);
  }
  opts[name] = name === 'seconds' ? Number(process.argv[i + 1]) : process.argv[i + 1];
}
const screen = opts.screen.match(/^(\d+)x(\d+)@([\d.]+)$/);
if (!screen) {
  console.error('web_play.js: --screen is WIDTHxHEIGHT@RATIO, e.g. 412x915@2.625');
  process.exit(2);
}
if (!(opts.seconds >= 60)) {
  console.error('web_play.js: play at least 60 seconds');
  process.exit(2);
}
const at = (p) => path.resolve(root, p);

function installDriver(work) {
  const lock = path.join(root, 'tests/e2e/web/package-lock.json');
  fs.mkdirSync(work, { recursive: true });
  const kept = path.join(work, 'package-lock.json');
  if (fs.existsSync(kept) && fs.readFileSync(kept, 'utf8') === fs.readFileSync(lock, 'utf8') &&
      fs.existsSync(path.join(work, 'node_modules/playwright-core'))) return;
  fs.copyFileSync(path.join(root, 'tests/e2e/web/package.json'), path.join(work, 'package.json'));
  fs.copyFileSync(lock, kept);
  execFileSync('npm', ['ci', '--no-audit', '--no-fund', '--loglevel=error'], { cwd: work, stdio: 'inherit' });
}

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const ms = (v) => v.toFixed(3);

// Self time by function over the whole profile, the top 25, and where the
// time went in all (idle: the page waiting for its next frame).
function printProfile(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  const span = [];
  for (let i = 0; i < profile.samples.length; ++i) {
    const node = byId.get(profile.samples[i]);
    const dt = (profile.timeDeltas[i + 1] || 0) / 1000;
    const f = node.callFrame;
    const name = f.functionName || `(anonymous ${path.basename(f.url)}:${f.lineNumber})`;
    self.set(name, (self.get(name) || 0) + dt);
    span.push(dt);
  }
  const total = span.reduce((a, b) => a + b, 0);
  const busy = total - (self.get('(idle)') || 0) - (self.get('(program)') || 0);
  console.log(`profile: ${(total / 1000).toFixed(1)} s sampled, ${(busy / 1000).toFixed(2)} s in functions; by self time:`);
  for (const [name, t] of [...self].filter(([n]) => n !== '(idle)' && n !== '(program)').sort((p, q) => q[1] - p[1]).slice(0, 25))
    console.log(`  ${t.toFixed(0).padStart(7)} ms  ${(100 * t / busy).toFixed(1).padStart(5)} %  ${name}`);
}

async function main() {
  installDriver(at(opts.work));
  const b = await import(path.join(root, 'tests/e2e/web/browser.mjs'));
  const playwright = b.driver(at(opts.work));
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vexel-web-bench-'));
  const { child, log, base } = await b.startServer(at(opts.server), at(opts.web), tmp);
  let context;
  try {
    context = await b.launchPhone(playwright, fs.mkdtempSync(path.join(tmp, 'profile-')),
      { width: Number(screen[1]), height: Number(screen[2]), ratio: Number(screen[3]) });
    const page = context.pages()[0] || await context.newPage();
    const lines = b.collectConsole(page);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    const files = new Map();
    cdp.on('Network.responseReceived', (e) => files.set(e.requestId, { url: e.response.url, bytes: 0 }));
    cdp.on('Network.loadingFinished', (e) => {
      const f = files.get(e.requestId);
      if (f) f.bytes = e.encodedDataLength;
    });

    // 1. Start, cold.
    const opened = Date.now();
    // ?stats: the game keeps its frame statistics, for the slow frames below.
    await page.goto(`${base}/?stats`);
    await b.waitFor('the board', () => lines.some((l) => l.includes('LoadLevel-->')), 30);
    const frames = await page.evaluate(() => window.vexelPage.frameTimes.length);
    await b.waitFor('a frame after the board', async () =>
      (await page.evaluate(() => window.vexelPage.frameTimes.length)) > frames, 5);
    const startSeconds = (Date.now() - opened) / 1000;
    await page.waitForTimeout(2000);

    // 2. What came over the wire for it.
    const byFile = new Map();
    let total = 0;
    for (const f of files.values()) {
      const name = new URL(f.url).pathname;
      byFile.set(name, (byFile.get(name) || 0) + f.bytes);
      total += f.bytes;
    }

    // 3. Play: a shot every 2.5 s or so, fanned across the board: the finger
    // goes down where it aims, moves a little, holds and lifts (as the
    // scripted games aim). A shot that wins the wheel has it closed by its
    // close button once it shows.
    const credited = () => log.filter((l) => l.includes(' /api/reward/handle ') && / code 0\b/.test(l)).length;
    // The game's panel stack, as its log tells it: a panel over the board
    // (the wheel a winning shot offers, or one a stray tap opened) is closed
    // before the next shot, the wheel by its close button at the top right,
    // the others by their back button at the top left.
    const panels = () => {
      const stack = [];
      for (const l of lines) {
        const m = l.match(/\[info\] (.+?)(即将入栈|入栈|出栈)$/);
        if (!m || m[2] === '即将入栈') continue;
        if (m[2] === '入栈') stack.push(m[1]);
        else if (m[1] !== '有界面要') stack.pop();
      }
      return stack;
    };
    const creditedBefore = credited();
    // A heap that grows copies itself whole, inside whichever frame asked.
    const heapMB = () => page.evaluate(() => window.Module && window.Module.HEAPU8 ? window.Module.HEAPU8.length / 1048576 : 0);
    const heapBefore = await heapMB();
    await page.evaluate(() => { window.vexelPage.frameTimes.length = 0; window.vexelPage.presentTimes.length = 0; });
    const aims = [[90, 1290], [990, 1290], [300, 1150], [780, 1150], [540, 1100], [200, 1250], [880, 1250]];
    if (opts.profile) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 100 });  // microseconds
      await cdp.send('Profiler.start');
    }
    const until = Date.now() + opts.seconds * 1000;
    let tries = 0, closed = 0;
    while (Date.now() < until) {
      const [x, y] = aims[tries % aims.length];
      await b.drag(page, cdp, { x, y }, { x: x + 5, y: y - 5 }, 600);
      ++tries;
      await page.waitForTimeout(2500);
      for (let i = 0; i < 8 && panels().length > 0; ++i) {
        const top = panels().at(-1);
        // The wheel's close button shows a few seconds after the wheel.
        if (top === 'Turntable') await page.waitForTimeout(3000);
        await b.tap(page, cdp, top === 'Turntable' ? { x: 980, y: 100 } : { x: 90, y: 100 });
        ++closed;
        await page.waitForTimeout(1200);
      }
    }
    const profile = opts.profile ? (await cdp.send('Profiler.stop')).profile : null;
    const heapAfter = await heapMB();
    const order = await page.evaluate(() => window.vexelPage.frameTimes.slice());
    const slowest = order.indexOf(Math.max(...order));
    const times = order.slice().sort((p, q) => p - q);
    const puts = (await page.evaluate(() => window.vexelPage.presentTimes.slice())).sort((p, q) => p - q);
    const shots = credited() - creditedBefore;
    // The game's own statistics since the page opened: its slowest frames,
    // with where each one's time went (by phase) and what it did.
    await page.evaluate(() => window.Module._vexel_log_frame_stats());
    await b.waitFor('the frame statistics', () => lines.some((l) => l.startsWith('frame-stats renderer')), 5);
    await page.waitForTimeout(300);  // the slow frames' lines follow it
    const slowFrames = lines.filter((l) => l.startsWith('frame-stats slow_frame')).map((l) => l.slice(12));
    if (opts.out) {
      fs.mkdirSync(at(opts.out), { recursive: true });
      await page.screenshot({ path: path.join(at(opts.out), 'web_play_end.png') });
    }

    const area = await page.evaluate(() => window.vexelPage.area);
    console.log(`screen: ${opts.screen} (CSS pixels @ ratio), the game drawn at ${area.width} x ${area.height} pixels`);
    console.log(`start: first playable board ${startSeconds.toFixed(2)} s after opening the page (cold cache, loopback)`);
    console.log(`transfer: ${(total / 1e6).toFixed(2)} MB as sent, in ${files.size} requests:`);
    for (const [name, bytes] of [...byFile].sort((p, q) => q[1] - p[1]))
      console.log(`  ${(bytes / 1e6).toFixed(3)} MB  ${name}`);
    console.log(`play: ${opts.seconds} s by touch, ${tries} shots aimed, ${shots} landed and credited by the ` +
                `backend, ${closed} taps to close panels, ${times.length} frames`);
    console.log(`frame callback: median ${ms(quantile(times, 0.5))} ms, p90 ${ms(quantile(times, 0.9))} ms, ` +
                `p99 ${ms(quantile(times, 0.99))} ms, max ${ms(times[times.length - 1])} ms (frame ${slowest})`);
    console.log(`  of which putting the frame on the canvas: median ${ms(quantile(puts, 0.5))} ms, ` +
                `p90 ${ms(quantile(puts, 0.9))} ms, p99 ${ms(quantile(puts, 0.99))} ms`);
    console.log(`the game's slowest frames since the page opened (its own clock, wall time; frame numbers count from the start):`);
    for (const l of slowFrames.slice(0, 8)) console.log(`  ${l}`);
    if (profile) {
      fs.writeFileSync(at(opts.profile), JSON.stringify(profile));
      printProfile(profile);
    }
    console.log(`memory: the game's heap ${heapBefore.toFixed(0)} MB when play began, ${heapAfter.toFixed(0)} MB at its end`);
  } finally {
    if (context) await context.close();
    child.kill('SIGTERM');
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exitCode = 1;
});
