// Drives the cash-out page in headless Chromium.
//
// Server mode: against a vexel-server of its own, a signed visit shows the
// balance, a request creates a withdrawal listed on the page, and a bad
// signature shows the error page.
//   node cashout_test.mjs SERVER_BINARY CONFIG_FILE WORK_DIR
//
// Game mode: runs the game (headless, with --keep-serving), which taps a
// cash-out card and so opens its bundled backend's cash-out page. The address
// the game opened is caught by an xdg-open of ours on PATH; its signature must
// be the one recomputed from the player's stored authorization and the
// bundled backend's key. The page must show the balance the game shows; the
// offer is requested on the page, and the withdrawal must be listed with the
// price taken off. The game is stopped with SIGTERM and must exit 0.
// Prints "page balance after: coins C, money $M" for the caller.
//   node cashout_test.mjs --game WORK_DIR OUT_DIR DATA_DIR OFFER_ID PRICE ADDRESS -- GAME [ARGS...]
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const gameMode = process.argv[2] === '--game';
const [serverBinary, configFile, workDir] = gameMode ? [null, null, process.argv[3]] : process.argv.slice(2);
const require = createRequire(path.join(workDir, 'package.json'));
const { chromium } = require('playwright-core');

const key = 'BrowserKey0123456789abcdefghijkl';
const sha1 = (text) => createHash('sha1').update(text, 'utf8').digest('hex');
const joinArgs = (args) => Object.keys(args).sort().map((k) => `${k}=${args[k]}`).join('&');

function fail(message) {
  console.error(`FAIL: ${message}`);
  process.exitCode = 1;
  throw new Error(message);
}
function expect(condition, message) {
  if (!condition) fail(message);
  console.log(`ok - ${message}`);
}

function findChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  fail('chromium is not on PATH');
}

function startServer(tmp) {
  const keyFile = path.join(tmp, 'key');
  fs.writeFileSync(keyFile, `${key}\n`, { mode: 0o600 });
  const child = spawn(serverBinary, ['--config', configFile, '--db', path.join(tmp, 'server.db'),
    '--listen', '127.0.0.1:0', '--general-listen', '127.0.0.1:0', '--signing-key-file', keyFile],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`server did not start: ${stderr}`)), 10000);
    child.stdout.on('data', (d) => {
      out += d;
      const game = out.match(/^listening on ([\d.]+:\d+)$/m);
      const general = out.match(/^general listening on ([\d.]+:\d+)$/m);
      if (game && general) {
        clearTimeout(timer);
        resolve({ child, base: `http://${game[1]}` });
      }
    });
    child.on('exit', (code) => reject(new Error(`server exited with ${code}: ${stderr}`)));
  });
}

async function launchBrowser(tmp) {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launchPersistentContext(fs.mkdtempSync(path.join(tmp, 'profile-')), {
    executablePath: findChromium(), headless: true, args, viewport: { width: 390, height: 844 } });
}

async function guestLogin(base) {
  const args = { bundle_id: 'com.vexel.bubbles', device_info: 'browser test', language: 'en',
    timestamp: String(Math.floor(Date.now() / 1000)), timezone: 'UTC', udid: 'browser-device', version: '3' };
  args.signature = sha1(joinArgs(args) + key);
  const response = await fetch(`${base}/api/user/guest`, {
    method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded', Authorization: '' },
    body: new URLSearchParams(args).toString() });
  const reply = await response.json();
  if (reply.code !== 0) fail(`guest login refused: ${JSON.stringify(reply)}`);
  return reply.data;
}

async function main() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vexel-cashout-'));
  const { child, base } = await startServer(tmp);
  let context;
  try {
    const login = await guestLogin(base);
    const userId = String(login.user_id);
    const timestamp = String(Math.floor(Date.now() / 1000));
    const signature = sha1(login.authorization + joinArgs({ timestamp, user_id: userId }) + key);
    const pageUrl = `${base}/api/withdraw/verify?user_id=${userId}&timestamp=${timestamp}&signature=${signature}`;

    context = await launchBrowser(tmp);
    const page = context.pages()[0] || await context.newPage();

    let response = await page.goto(pageUrl);
    expect(response.status() === 200, 'a signed visit opens the page');
    expect((await page.textContent('#money')) === '$5', 'the page shows the dollar balance');
    expect(await page.isVisible('#no-withdrawals'), 'no withdrawals are listed yet');
    expect((await page.$$('#offer-8 button')).length === 0, 'the unaffordable offer cannot be requested');

    const address = '<i>player@example.com</i>';
    await page.fill('#offer-7 input[name=address]', address);
    await Promise.all([page.waitForNavigation(), page.click('#offer-7 button')]);
    expect((await page.textContent('#notice')).includes('received'), 'the request is confirmed');
    expect((await page.textContent('#money')) === '$4', 'the offer price is frozen');
    const row = await page.textContent('#withdrawals tr.withdrawal');
    expect(row.includes(address) && row.includes('Waiting'), 'the withdrawal is listed, its address shown as text');
    expect((await page.$$('#withdrawals i')).length === 0, 'the address is escaped, not markup');

    const forged = pageUrl.replace(/signature=[0-9a-f]+/, `signature=${'0'.repeat(40)}`);
    response = await page.goto(forged);
    expect(response.status() === 403, 'a bad signature is refused');
    expect(await page.isVisible('#error'), 'a bad signature shows the error page');
    response = await page.goto(`${base}/api/withdraw/verify?user_id=${userId}`);
    expect(await page.isVisible('#error'), 'a missing signature shows the error page');

    await page.goto(pageUrl);
    expect((await page.$$('#withdrawals tr.withdrawal')).length === 1, 'the refused visits changed nothing');
  } finally {
    if (context) await context.close();
    child.kill('SIGTERM');
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

// --- game mode

// Resolves with the game's log so far once `pattern` shows in it; rejects when
// the game exits first or after `seconds`.
function waitForLog(game, pattern, seconds) {
  return new Promise((resolve, reject) => {
    const check = () => {
      if (pattern.test(game.log)) {
        clearInterval(poll);
        clearTimeout(timer);
        resolve(game.log);
      } else if (game.exited) {
        clearInterval(poll);
        clearTimeout(timer);
        reject(new Error(`the game exited (${game.exitCode ?? game.signal}) before its log showed ${pattern}`));
      }
    };
    const poll = setInterval(check, 20);
    const timer = setTimeout(() => {
      clearInterval(poll);
      reject(new Error(`the game's log did not show ${pattern} within ${seconds} s`));
    }, seconds * 1000);
    check();
  });
}

function startGame(command, outDir, openedFile) {
  const openerDir = path.join(outDir, 'opener');
  fs.mkdirSync(openerDir, { recursive: true });
  // Stands in for the desktop's opener: notes the address instead of starting a browser.
  fs.writeFileSync(path.join(openerDir, 'xdg-open'), '#!/bin/sh\nprintf \'%s\\n\' "$1" >> "$VEXEL_OPENED_FILE"\n',
    { mode: 0o755 });
  const env = { ...process.env, PATH: `${openerDir}:${process.env.PATH || '/usr/bin:/bin'}`, VEXEL_OPENED_FILE: openedFile };
  const child = spawn(command[0], command.slice(1), { env, stdio: ['ignore', 'ignore', 'pipe'] });
  const game = { child, log: '', exited: false, exitCode: null, signal: null };
  const logFile = fs.createWriteStream(path.join(outDir, 'log-redeem.txt'));
  child.stderr.on('data', (d) => { game.log += d; logFile.write(d); });
  game.done = new Promise((resolve) => {
    child.on('exit', (code, signal) => {
      Object.assign(game, { exited: true, exitCode: code, signal });
      logFile.end();
      resolve();
    });
  });
  child.on('error', (error) => {
    Object.assign(game, { exited: true, exitCode: `not started: ${error.message}` });
    logFile.end();
  });
  return game;
}

// The game hands the address to a detached opener and goes on, so the line can land a little
// after the log says the game is serving: wait for it, then a moment more to catch a second one.
async function readOpened(openedFile, seconds) {
  const read = () => (fs.existsSync(openedFile) ? fs.readFileSync(openedFile, 'utf8').trim() : '');
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  for (let waited = 0; read() === '' && waited < seconds * 1000; waited += 50) await pause(50);
  await pause(300);
  const text = read();
  return text === '' ? [] : text.split('\n');
}

function lastMatch(text, pattern) {
  let found = null;
  for (const m of text.matchAll(pattern)) found = m;
  return found;
}

async function gameMain() {
  const dash = process.argv.indexOf('--');
  const [, , , , outDir, dataDir, offerId, price, address] = process.argv;
  const command = process.argv.slice(dash + 1);
  if (dash < 0 || !address || command.length === 0)
    fail('usage: cashout_test.mjs --game WORK_DIR OUT_DIR DATA_DIR OFFER_ID PRICE ADDRESS -- GAME [ARGS...]');
  const openedFile = path.join(outDir, 'opened.txt');
  fs.rmSync(openedFile, { force: true });
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vexel-cashout-game-'));
  const game = startGame(command, outDir, openedFile);
  let context;
  try {
    const log = await waitForLog(game, /the bundled backend keeps serving on /, 120);
    const logged = lastMatch(log, /cash-out page (http:\/\/127\.0\.0\.1:\d+\/api\/withdraw\/verify\?user_id=(\d+)&timestamp=(\d+)&signature=)\(signature\)/g);
    expect(logged, 'the game logged the cash-out address with its signature hidden');
    const [, base, userId, timestamp] = logged;

    const prefs = JSON.parse(fs.readFileSync(path.join(dataDir, 'preferences.json'), 'utf8'));
    const authorization = prefs.entries?.Vexel_AUTHORIZATION?.value;
    if (typeof authorization !== 'string' || authorization === '') fail('the player has no stored authorization');
    const backendKey = fs.readFileSync(path.join(dataDir, 'backend', 'signing_key'), 'utf8').trim();
    const pageUrl = base + sha1(authorization + joinArgs({ timestamp, user_id: userId }) + backendKey);
    const opened = await readOpened(openedFile, 30);
    expect(opened.length === 1 && opened[0] === pageUrl,
      `the game opened the cash-out address once, signed as recomputed (opened: ${JSON.stringify(opened)})`);

    context = await launchBrowser(tmp);
    const page = context.pages()[0] || await context.newPage();
    const response = await page.goto(pageUrl);
    expect(response.status() === 200, 'the address opens the bundled backend\'s cash-out page');
    const money = (await page.textContent('#money')).trim();
    const chips = (await page.textContent('#chips')).trim();
    expect(await page.isVisible('#no-withdrawals'), 'no withdrawals are listed yet');

    await page.fill(`#offer-${offerId} input[name=address]`, address);
    await Promise.all([page.waitForNavigation(), page.click(`#offer-${offerId} button`)]);
    expect((await page.textContent('#notice')).includes('received'), 'the request is confirmed');
    const before = Math.round(Number(money.replace(/[$,]/g, '')) * 1e6);
    const after = Math.round(Number((await page.textContent('#money')).trim().replace(/[$,]/g, '')) * 1e6);
    expect(after === before - Math.round(Number(price) * 1e6), `the page took the offer's $${price} off the balance`);
    const rows = await page.$$eval('#withdrawals tr.withdrawal', (trs) => trs.map((tr) => tr.textContent));
    expect(rows.length === 1 && rows[0].includes(address) && rows[0].includes('Waiting'),
      `the withdrawal is listed as waiting (${JSON.stringify(rows)})`);
    console.log(`page balance after: coins ${(await page.textContent('#chips')).trim()}, money ${(await page.textContent('#money')).trim()}`);
    await page.screenshot({ path: path.join(outDir, 'cashout_page.png'), fullPage: true });

    game.child.kill('SIGTERM');
    await game.done;
    expect(game.exitCode === 0, `the game stopped cleanly when told to (exit ${game.exitCode ?? game.signal})`);
    // The game logs the balances it shows as it ends; its frames stopped
    // before the page was opened, so they are the ones shown beside the card.
    const shown = lastMatch(game.log, /balances shown: coins ([\d,]+), money \$([\d.,]+)/g);
    expect(shown && money === `$${shown[2]}` && chips === shown[1],
      `the page showed the balance the game showed (page ${chips} coins, ${money}; game ${shown?.[1]} coins, $${shown?.[2]})`);
  } finally {
    if (context) await context.close();
    if (!game.exited) game.child.kill('SIGKILL');
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

(gameMode ? gameMain() : main()).catch((error) => {
  console.error(error.stack || String(error));
  process.exitCode = 1;
});
