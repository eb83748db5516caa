// Drives the cash-out page of a real vexel-server in headless Chromium:
// a signed visit shows the balance, a request creates a withdrawal listed on
// the page, and a bad signature shows the error page.
// Usage: node cashout_test.mjs SERVER_BINARY CONFIG_FILE WORK_DIR
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [serverBinary, configFile, workDir] = process.argv.slice(2);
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

    const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    context = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(tmp, 'profile-')), {
      executablePath: findChromium(), headless: true, args, viewport: { width: 390, height: 844 } });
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

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exitCode = 1;
});
