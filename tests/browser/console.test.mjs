// The admin console in Debian's headless Chromium, against a real quarvo-server.
// Usage: node console.test.mjs /path/to/quarvo-server
// Screenshots go to the folder of the executable (the build folder).

import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const serverBin = path.resolve(process.argv[2] ?? '');
const buildDir = path.dirname(serverBin);
const usuarioHttp = 'teste';
const senhaHttp = randomBytes(18).toString('base64url');
const STEP_TIMEOUT = 60_000;

let home;
let eventPort;
let consolePort;
let server;
let serverExit;  // resolves to {code, signal} when the server process ends
let serverOutput = '';
let browser;
let page;

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.unref();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A request with full control of the headers (fetch will not send a Host of our choice).
function request(port, { method = 'GET', urlPath = '/', headers = {}, body = '' } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(
      { host: '127.0.0.1', port, method, path: urlPath, headers: { 'Content-Length': Buffer.byteLength(body), ...headers } },
      (res) => {
        let text = '';
        res.setEncoding('utf8');
        res.on('data', (chunk) => { text += chunk; });
        res.on('end', () => resolve({ status: res.statusCode, text }));
      });
    req.on('error', reject);
    req.end(body);
  });
}

async function consoleApi(urlPath) {
  const reply = await request(consolePort, { urlPath });
  assert.equal(reply.status, 200, `${urlPath}: ${reply.text}`);
  return JSON.parse(reply.text);
}

async function waitForConsole() {
  const deadline = Date.now() + 30_000;
  for (;;) {
    if (server.exitCode !== null || server.signalCode !== null) {
      throw new Error(`quarvo-server serve ended early:\n${serverOutput}`);
    }
    try {
      const reply = await request(consolePort, { urlPath: '/api/state' });
      if (reply.status === 200) return;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error(`the console did not answer:\n${serverOutput}`);
    await sleep(100);
  }
}

function initDb() {
  const result = spawnSync(serverBin, ['--home', home, 'init-db'], {
    env: { ...process.env, QUARVO_ADMIN_PASSWORD: randomBytes(12).toString('base64url') },
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'pipe'],
    timeout: 60_000,
  });
  assert.equal(result.status, 0, `init-db failed:\n${result.stdout}${result.stderr}`);
}

// init-db may already have written Config1.ini (the cipher key lives there): keep every
// other section and put ours in place of any INDICE section.
function writeConfig() {
  const file = path.join(home, 'Config1.ini');
  const kept = [];
  let inIndice = false;
  const existing = fs.existsSync(file) ? fs.readFileSync(file, 'utf8').split(/\r?\n/) : [];
  for (const line of existing) {
    const section = /^\s*\[(.*)\]\s*$/.exec(line);
    if (section) inIndice = section[1].trim().toUpperCase() === 'INDICE';
    if (!inIndice && line !== '') kept.push(line);
  }
  const indice = [
    '[INDICE]',
    `LocalQuarvoDB=${path.join(home, 'Quarvo.FDB')}`,
    `PastaBackup1=${path.join(home, 'Backup')}`,
    'PastaBackup2=',
    `Porta=${eventPort}`,
    'HoraBackup=12',
  ];
  fs.writeFileSync(file, [...kept, ...indice, ''].join('\n'), { mode: 0o600 });
  fs.chmodSync(file, 0o600);
}

function startServer() {
  server = spawn(serverBin, ['--home', home, 'serve'], {
    env: {
      ...process.env,
      QUARVO_USUARIOHTTP: usuarioHttp,
      QUARVO_SENHAHTTP: senhaHttp,
      QUARVO_PORTACONSOLE: String(consolePort),
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const collect = (chunk) => { serverOutput += chunk; };
  server.stdout.setEncoding('utf8').on('data', collect);
  server.stderr.setEncoding('utf8').on('data', collect);
  serverExit = new Promise((resolve) => {
    server.on('exit', (code, signal) => resolve({ code, signal }));
  });
}

function consulta(body) {
  const auth = Buffer.from(`${usuarioHttp}:${senhaHttp}`).toString('base64');
  return request(eventPort, {
    method: 'POST',
    urlPath: '/DWServerEventsTAB_GERAL/Consulta',
    headers: { Authorization: `Basic ${auth}`, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
}

const shownLines = () => page.locator('#log .line').allTextContents();

before(async () => {
  assert.ok(fs.existsSync(serverBin), `no quarvo-server at '${serverBin}'`);
  home = fs.mkdtempSync(path.join(os.tmpdir(), 'quarvo-console-'));
  eventPort = await freePort();
  consolePort = await freePort();
  initDb();
  writeConfig();
  startServer();
  await waitForConsole();
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  page = await browser.newPage({ viewport: { width: 900, height: 520 } });
  await page.goto(`http://127.0.0.1:${consolePort}/`);
}, { timeout: 120_000 });

after(async () => {
  await browser?.close();
  if (server && server.exitCode === null && server.signalCode === null) {
    server.kill('SIGKILL');
    await serverExit;
  }
  if (process.exitCode) {
    console.error(`# server output:\n${serverOutput.replace(/^/gm, '#   ')}`);
    console.error(`# program folder kept: ${home}`);
  } else if (home) {
    fs.rmSync(home, { recursive: true, force: true });
  }
});

test('the page shows the caption, the counter, the folder and the computer name', { timeout: STEP_TIMEOUT }, async () => {
  const caption = `Servidor do Banco de Dados do Quarvo 1.2.2 - Porta ${eventPort}`;
  await page.waitForFunction((text) => document.title === text, caption);
  assert.equal(await page.locator('h1').textContent(), caption);
  assert.equal(await page.locator('#label1').textContent(), 'Qtd. de acessos ao banco de dados');

  const state = await consoleApi('/api/state');
  assert.equal(state.caption, caption);
  assert.ok(Number.isInteger(state.acessos) && state.acessos >= 0);
  assert.equal(await page.locator('#acessos').textContent(), String(state.acessos));
  assert.equal(await page.locator('#pastaPrograma').textContent(), state.pastaPrograma);
  assert.ok(state.pastaPrograma.endsWith('/'));
  assert.equal(await page.locator('#nomeComputador').textContent(),
    `Nome desse computador: ${state.nomeComputador}`);
});

test('a request raises the counter by one and its log line appears without reloading', { timeout: STEP_TIMEOUT }, async () => {
  await page.evaluate(() => { window.quarvoSamePage = true; });
  const before = Number(await page.locator('#acessos').textContent());

  const reply = await consulta({ Flag: 11 });
  assert.equal(reply.status, 200, reply.text);

  await page.waitForFunction((n) => document.getElementById('acessos').textContent === String(n), before + 1);
  await page.waitForFunction(() => [...document.querySelectorAll('#log .line')]
    .some((line) => line.textContent.startsWith('Consulta -> ')));
  assert.equal(await page.evaluate(() => window.quarvoSamePage), true, 'the page was reloaded');
  assert.equal(Number(await page.locator('#acessos').textContent()), before + 1);

  // The page shows what the server holds, in the same order, newest at the bottom.
  const { lines } = await consoleApi('/api/log?gen=0&since=0&wait=0');
  assert.deepEqual(await shownLines(), lines.map((line) => line.replace(/\r\n?/g, '\n')));
  await page.screenshot({ path: path.join(buildDir, 'console.png') });
});

test('a double-click on the log clears it, and new lines keep arriving', { timeout: STEP_TIMEOUT }, async () => {
  assert.ok((await shownLines()).length > 0);
  await page.dblclick('#log');
  await page.waitForFunction(() => document.querySelectorAll('#log .line').length === 0);
  assert.deepEqual((await consoleApi('/api/log?gen=0&since=0&wait=0')).lines, []);
  await page.screenshot({ path: path.join(buildDir, 'console-cleared.png') });

  const reply = await consulta({ Flag: 11 });
  assert.equal(reply.status, 200, reply.text);
  await page.waitForFunction(() => [...document.querySelectorAll('#log .line')]
    .some((line) => line.textContent.startsWith('Consulta -> ')));
});

test('the console refuses what a page of another site could send', { timeout: STEP_TIMEOUT }, async () => {
  const linesBefore = (await consoleApi('/api/log?gen=0&since=0&wait=0')).lines;

  const withoutHeader = await request(consolePort, { method: 'POST', urlPath: '/api/log/clear' });
  assert.equal(withoutHeader.status, 403);
  const foreignHost = await request(consolePort, {
    method: 'POST', urlPath: '/api/log/clear', headers: { Host: `rebind.example:${consolePort}`, 'X-Quarvo-Console': '1' },
  });
  assert.equal(foreignHost.status, 403);
  assert.deepEqual((await consoleApi('/api/log?gen=0&since=0&wait=0')).lines, linesBefore);

  const readByForeignHost = await request(consolePort, {
    urlPath: '/api/state', headers: { Host: `rebind.example:${consolePort}` },
  });
  assert.equal(readByForeignHost.status, 403);
});

test('no secret reaches the page', { timeout: STEP_TIMEOUT }, async () => {
  const html = await page.content();
  const { text } = await request(consolePort, { urlPath: '/api/state' });
  for (const shown of [html, text, serverOutput]) assert.ok(!shown.includes(senhaHttp));
});

test('SIGTERM stops the server with exit status 0', { timeout: STEP_TIMEOUT }, async () => {
  server.kill('SIGTERM');
  const { code, signal } = await serverExit;
  assert.equal(signal, null, `ended by signal ${signal}`);
  assert.equal(code, 0);
});
