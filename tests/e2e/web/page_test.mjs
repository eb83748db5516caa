// The browser game against `vexel-server --web`, in headless Chromium as a
// phone (412 x 915, touch):
//  - the page loads, its canvas is at the device's pixels, the game logs in
//    and the board appears;
//  - a touch drag fires a shot whose awards the backend credits
//    ("/api/reward/handle" answered with code 0);
//  - a reload comes back as the same player (an automatic login, no new
//    guest) with the coins the shot won;
//  - the redeem panel's card opens the cash-out page in a new tab;
//  - in a new profile, the game's replies are bounded as natively: a version
//    check answered with 5 MB, then one answered after 11 s, are both
//    undelivered (4 MB cap, 10 s deadline), and the retry after them goes on.
// Screenshots of each step are kept in OUT_DIR. The server serves its
// bundled tables (CONFIG, with the game's CHECKPOINT levels) with one more
// cash card, for one coin (the first shot pays for it), put first on the
// redeem panel.
//   node page_test.mjs SERVER_BINARY WEB_DIR CONFIG CHECKPOINT WORK_DIR OUT_DIR
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { collectConsole, drag, driver, kPhone, launchPhone, startServer, tap, waitFor } from './browser.mjs';

const [serverBinary, webDir, bundledConfig, checkpoint, workDir, outDir] = process.argv.slice(2);
const playwright = driver(workDir);

function expect(condition, message) {
  if (!condition) {
    console.error(`FAIL: ${message}`);
    process.exitCode = 1;
    throw new Error(message);
  }
  console.log(`ok - ${message}`);
}

const grab = (lines, re) => {
  for (const line of lines) {
    const m = line.match(re);
    if (m) return m;
  }
  return null;
};
const requests = (log, p) => log.filter((l) => l.includes(` ${p} `));

// Loads the page and waits for the board; the player the game logged in as.
async function openGame(page, lines, load) {
  await load();
  await waitFor('the game to log in', () => grab(lines, /user_id:(\d+)/), 30);
  await waitFor('the board to load', () => grab(lines, /LoadLevel-->/), 30);
  // The board drops in; a frame or two after it has settled.
  await page.waitForTimeout(2500);
  return grab(lines, /user_id:(\d+)/)[1];
}

async function checkBounds(tmp, base) {
  const context = await launchPhone(playwright, fs.mkdtempSync(path.join(tmp, 'profile-')));
  try {
    const page = context.pages()[0] || await context.newPage();
    const lines = collectConsole(page);
    let asked = 0;
    await page.route('**/api/upgrade/check*', async (route) => {
      ++asked;
      if (asked === 1) {
        await route.fulfill({ status: 200, contentType: 'application/json', body: ' '.repeat(5 << 20) + '{}' });
      } else if (asked === 2) {
        await new Promise((r) => setTimeout(r, 11000));
        await route.continue().catch(() => {});  // the page may have given up on it
      } else {
        await route.continue();
      }
    });
    await page.goto(`${base}/`);
    // The game logs each undelivered exchange with the reason fetch gave.
    const overLong = await waitFor('the over-long reply', () => grab(lines, /failed: reply over 4194304 bytes/), 20);
    expect(overLong, 'a 5 MB reply is undelivered');
    const late = await waitFor('the late reply', () => grab(lines, /failed: no complete reply within 10000 ms/), 30);
    expect(late, 'a reply after 11 s is undelivered');
    await waitFor('the board after the retries', () => grab(lines, /LoadLevel-->/), 30);
    expect(asked >= 3, `the version check's retry goes on to the board (${asked} checks)`);
  } finally {
    await context.close();
  }
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vexel-web-'));
  const config = JSON.parse(fs.readFileSync(bundledConfig, 'utf8'));
  config.checkpoint = JSON.parse(fs.readFileSync(checkpoint, 'utf8'));
  config.cash.unshift({ id: 99, in_type: 2, in_amount: '1', out_amount: '0.01', name: 'One coin card', amount: '999',
    icon: 'PAYPAL' });
  const configFile = path.join(tmp, 'config.json');
  fs.writeFileSync(configFile, JSON.stringify(config));
  const { child, log, base } = await startServer(serverBinary, webDir, tmp, configFile);
  let context;
  const pageLog = [];  // every console line of the game's tab, kept in OUT_DIR
  try {
    context = await launchPhone(playwright, fs.mkdtempSync(path.join(tmp, 'profile-')));
    const page = context.pages()[0] || await context.newPage();
    page.base = base;
    page.on('console', (m) => pageLog.push(m.text()));
    page.on('pageerror', (e) => pageLog.push(`page error: ${e.stack || e.message}`));
    let lines = collectConsole(page);

    const player = await openGame(page, lines, () => page.goto(`${base}/`));
    const size = await page.evaluate(() => [window.vexelPage.canvas.width, window.vexelPage.canvas.height]);
    expect(size[0] === Math.round(kPhone.width * kPhone.ratio) && size[1] === Math.round(kPhone.height * kPhone.ratio),
      `the canvas is at the device's pixels (${size[0]} x ${size[1]})`);
    const scroll = await page.evaluate(() => [document.documentElement.scrollHeight, window.innerHeight]);
    expect(scroll[0] <= scroll[1], 'the page does not scroll');
    expect(await page.evaluate(() => window.crossOriginIsolated === true),
      'the page is cross-origin isolated (its clock counts finer than 0.1 ms)');
    expect(requests(log, '/api/user/guest').length === 1, `a new player logs in as a guest (player ${player})`);
    await page.screenshot({ path: path.join(outDir, 'board.png'), scale: 'css' });
    expect(!lines.some((l) => l.startsWith('page error')), 'no script error on the page');

    // Aimed shots until one wins coins (a shot that pops nothing wins none):
    // down low, a small drag, held, released. The first is the scripted
    // games' first.
    const cdp = await context.newCDPSession(page);
    const won = (line) => {
      const rewards = JSON.parse(JSON.parse(line.slice(line.indexOf('{'))).rewards);
      return rewards.flatMap((r) => r.rewards).filter((r) => r.type === 2).reduce((n, r) => n + Number(r.amount), 0);
    };
    const aims = [[90, 1290], [990, 1290], [300, 1200], [780, 1200], [540, 1150]];
    let coins = 0;
    for (const [x, y] of aims) {
      const before = requests(log, '/api/reward/handle').length;
      await drag(page, cdp, { x, y }, { x: x + 5, y: y - 5 }, 800);
      await waitFor('the shot to be reported', () => requests(log, '/api/reward/handle').length > before, 20);
      const credited = requests(log, '/api/reward/handle').at(-1);
      expect(/ code 0\b/.test(credited), `the backend credits the shot (${credited.trim()})`);
      coins = lines.filter((l) => l.includes('/api/reward/handle {')).reduce((n, l) => n + won(l), 0);
      if (coins > 0) break;
      await page.waitForTimeout(1500);
    }
    expect(coins > 0, `a shot won coins (${coins})`);
    await page.waitForTimeout(1500);
    await page.screenshot({ path: path.join(outDir, 'after_shot.png'), scale: 'css' });
    const saved = await page.evaluate(() => window.vexelPage.saves);
    expect(saved > 0, `the data folder was written to the browser's storage (${saved} times)`);
    // What the browser's storage holds: the game's files, not its log.
    const stored = await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/data');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const keys = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
        keys.onsuccess = () => resolve(keys.result);
        keys.onerror = () => reject(keys.error);
      };
    }));
    expect(stored.length > 2 && !stored.includes('/data/vexel-bubbles.log'),
      `the storage holds the data folder without the log (${stored.join(', ')})`);

    // Reload: the same player, logged in with what it kept.
    const guests = requests(log, '/api/user/guest').length;
    lines = collectConsole(page);
    const again = await openGame(page, lines, () => page.reload());
    expect(again === player, `a reload comes back as the same player (${again})`);
    expect(requests(log, '/api/user/guest').length === guests, 'no new guest after the reload');
    // The login reply's data, on the reply's log line (its line breaks are escaped).
    const login = grab(lines, /login reply: .*data : .*"balance":\{"chips":([\d.]+),"money":([\d.]+)\}/);
    expect(login !== null && requests(log, '/api/user/auto_login').length > 0,
      'the reload logged in with the stored account');
    expect(Number(login[1]) === coins, `the reload shows the coins the shot won (${login[1]})`);
    await page.screenshot({ path: path.join(outDir, 'after_reload.png'), scale: 'css' });

    // Redeem, then its first card (one coin in this test's configuration): the
    // cash-out page opens in a tab of its own.
    await tap(page, cdp, { x: 940, y: 1520 });
    await page.waitForTimeout(1500);
    await page.screenshot({ path: path.join(outDir, 'redeem.png'), scale: 'css' });
    const opened = context.waitForEvent('page', { timeout: 15000 });
    await tap(page, cdp, { x: 294, y: 732 });
    const tab = await opened;
    await tab.waitForLoadState();
    expect(tab.url().startsWith(`${base}/api/withdraw/verify?user_id=${player}&`),
      `the cash-out page opens in a new tab (${tab.url().replace(/signature=[0-9a-f]+/, 'signature=…')})`);
    expect(await tab.isVisible('#money'), 'the cash-out page shows the balance');
    await tab.screenshot({ path: path.join(outDir, 'cashout_tab.png'), scale: 'css' });
    await context.close();
    context = null;
    await checkBounds(tmp, base);
  } finally {
    fs.writeFileSync(path.join(outDir, 'console.txt'), pageLog.join('\n') + '\n');
    fs.writeFileSync(path.join(outDir, 'server.txt'), log.join('\n') + '\n');
    if (context) await context.close();
    child.kill('SIGTERM');
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exitCode = 1;
});
