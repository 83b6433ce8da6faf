// The page in headless Chromium: what its canvas shows against the native player's screenshots,
// keys, clicks, Esc, the zips a visitor may bring and the files a script at an address names. Run
// by ctest (Browser.Page) with:
//   VORTELLE_SITE             the site scripts/web builds (build-web/site); without it: skipped
//   VORTELLE                  the native player
//   VORTELLE_FRAME_REFERENCE  the native reference for text-mode screens
//   VORTELLE_DEMO             examples/demo
// It serves the site and the test's own files on 127.0.0.1 at a free port, and stops the server
// and the browser at the end.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.env.VORTELLE_SITE;
if (!site || !fs.existsSync(path.join(site, 'vortelle.wasm'))) {
  console.log(`Browser tests skipped: no web build at ${site || '(VORTELLE_SITE unset)'}; ` +
    'scripts/web builds it.');
  process.exit(77);
}
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(chromium)) {
  console.error(`Browser tests: Chromium is not at ${chromium} (scripts/setup installs it).`);
  process.exit(1);
}

const { default: puppeteer } = await import(path.join(here, '..', 'node_modules', 'puppeteer-core',
  'lib', 'esm', 'puppeteer', 'puppeteer-core.js'));
const { zipSync, strToU8 } = await import(path.join(here, '..', 'node_modules', 'fflate',
  'esm', 'index.mjs'));

const vortelle = process.env.VORTELLE;
const frameReference = process.env.VORTELLE_FRAME_REFERENCE;
const demo = process.env.VORTELLE_DEMO;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vortelle-browser-'));
const fixtures = path.join(work, 'fixtures');
fs.mkdirSync(fixtures);

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Every path the server was asked for, decoded and normalised as it serves them.
const served = [];
// Answers for paths that begin with `prefix` wait until `count` of them are waiting.
const held = { prefix: null, count: 0, waiting: [] };

function ReleaseHeld() {
  for (const answer of held.waiting.splice(0)) answer();
}

// The site at /, the test's own files at /fixtures/. A decoding server, as many are: %2F in a
// name is a folder's slash to it.
function Serve() {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let file = path.normalize(decodeURIComponent(url.pathname));
    if (file === '/') file = '/index.html';
    served.push(file);
    const root = file.startsWith('/fixtures/') ? work : site;
    const full = path.join(root, file);
    const answer = () => {
      if (!full.startsWith(root) || !fs.existsSync(full) || !fs.statSync(full).isFile()) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': kTypes[path.extname(full)] || 'application/octet-stream' });
      response.end(fs.readFileSync(full));
    };
    if (held.prefix && file.startsWith(held.prefix)) {
      held.waiting.push(answer);
      if (held.waiting.length >= held.count) ReleaseHeld();
      return;
    }
    answer();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The zip's CRC-32 (node's zlib.crc32 is newer than Debian's node).
const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let crc = n;
  for (let bit = 0; bit < 8; ++bit) crc = crc & 1 ? 0xEDB88320 ^ (crc >>> 1) : crc >>> 1;
  return crc >>> 0;
});

function Crc32(bytes) {
  let crc = 0xFFFFFFFF;
  for (const byte of bytes) crc = kCrcTable[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

// A zip written record by record, so that a test can make what no zip tool would. `entries` are
// { name, data, size (the size its records give, the data's own by default), stored }; each of
// `aliases`, { name, of }, is one more central record for the data of entries[of].
function CraftZip(entries, aliases = []) {
  const parts = [];
  let offset = 0;
  const records = entries.map((entry) => {
    const packed = entry.stored ? entry.data : zlib.deflateRawSync(entry.data);
    const record = {
      name: Buffer.from(entry.name), method: entry.stored ? 0 : 8, crc: Crc32(entry.data),
      packedSize: packed.length, size: entry.size ?? entry.data.length, offset,
    };
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(record.method, 8);
    local.writeUInt32LE(record.crc, 14);
    local.writeUInt32LE(record.packedSize, 18);
    local.writeUInt32LE(record.size, 22);
    local.writeUInt16LE(record.name.length, 26);
    parts.push(local, record.name, packed);
    offset += local.length + record.name.length + packed.length;
    return record;
  });
  const directoryStart = offset;
  const copies = aliases.map(({ name, of }) => ({ ...records[of], name: Buffer.from(name) }));
  for (const record of [...records, ...copies]) {
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(record.method, 10);
    central.writeUInt32LE(record.crc, 16);
    central.writeUInt32LE(record.packedSize, 20);
    central.writeUInt32LE(record.size, 24);
    central.writeUInt16LE(record.name.length, 28);
    central.writeUInt32LE(record.offset, 42);
    parts.push(central, record.name);
    offset += central.length + record.name.length;
  }
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(records.length + aliases.length, 8);
  end.writeUInt16LE(records.length + aliases.length, 10);
  end.writeUInt32LE(offset - directoryStart, 12);
  end.writeUInt32LE(directoryStart, 16);
  parts.push(end);
  return Buffer.concat(parts);
}

function DemoFiles(rename = (name) => name) {
  const files = {};
  for (const name of fs.readdirSync(demo)) {
    // The demo's main show only, as scripts/web zips it (OPENING.SPT is the README's recording).
    if (name === 'OPENING.SPT') continue;
    files[rename(name)] = fs.readFileSync(path.join(demo, name));
  }
  return files;
}

let server;
let browser;
let origin;

before(async () => {
  server = await Serve();
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
  });
});

after(async () => {
  if (browser) await browser.close();
  ReleaseHeld();
  if (server) {
    server.closeAllConnections();
    server.close();
  }
  fs.rmSync(work, { recursive: true, force: true });
});

async function OpenPage(query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  page.warnings = [];
  page.on('console', (message) => { if (message.type() === 'warn') page.warnings.push(message.text()); });
  await page.goto(`${origin}/index.html?${query}`);
  // The canvas at one pixel per pixel, as a screenshot has it.
  await page.addStyleTag({ content: 'vortelle-player { width: 640px !important; }' });
  return page;
}

async function WaitForState(page, states, timeout = 60000) {
  await page.waitForFunction((wanted) => wanted.includes(document.querySelector('vortelle-player').dataset.state),
    { timeout, polling: 50 }, states);
  return page.evaluate(() => {
    const player = document.querySelector('vortelle-player');
    return { state: player.dataset.state, how: player.dataset.how, exitCode: player.dataset.exitCode,
      message: player.querySelector('.vortelle-message').textContent };
  });
}

// How many pixels of the player's canvas differ from the PNG (decoded by the browser itself),
// and the first that does. With `arrival`, the picture kept when the latest seek reached its
// moment (see KeepArrivals) instead.
async function CompareCanvas(page, pngFile, arrival = false) {
  if (!arrival) await page.waitForFunction(() => document.querySelector('vortelle-player canvas').width === 640);
  const png = fs.readFileSync(pngFile).toString('base64');
  return page.evaluate(async (base64, arrival) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const expected = new OffscreenCanvas(640, 350).getContext('2d');
    expected.drawImage(bitmap, 0, 0);
    const want = expected.getImageData(0, 0, 640, 350).data;
    const canvas = arrival ? window.arrival.canvas : document.querySelector('vortelle-player canvas');
    if (canvas.width !== 640 || canvas.height !== 350) return { size: `${canvas.width}x${canvas.height}` };
    const got = canvas.getContext('2d').getImageData(0, 0, 640, 350).data;
    let differing = 0;
    let first = null;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) {
        if (!first) first = { x: (i / 4) % 640, y: Math.floor(i / 4 / 640), want: [...want.slice(i, i + 3)], got: [...got.slice(i, i + 3)] };
        ++differing;
      }
    }
    return { differing, first };
  }, png, arrival);
}

// The colour at the middle of the picture the show last presented.
function MiddleColour(page) {
  return page.evaluate(() => [...document.querySelector('vortelle-player').frame.getContext('2d')
    .getImageData(320, 175, 1, 1).data.slice(0, 3)]);
}

async function WaitForMiddleColour(page, rgb) {
  await page.waitForFunction((want) => {
    const data = document.querySelector('vortelle-player').frame.getContext('2d').getImageData(320, 175, 1, 1).data;
    return data[0] === want[0] && data[1] === want[1] && data[2] === want[2];
  }, { timeout: 30000, polling: 50 }, rgb);
}

// Types `key` every 200 ms (real time: the show plays in real time here) until `done` holds.
async function TypeUntil(page, key, done, timeout = 20000) {
  const start = Date.now();
  while (!(await done())) {
    assert.ok(Date.now() - start < timeout, `typing ${key} changed nothing`);
    await page.keyboard.press(key);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

describe('the canvas at a tick is the native screenshot at that tick', () => {
  // The splash building and complete, the title card, a finished reveal (the sunset's rings, at
  // tick 270 as scripts/demo shows it), and a slide.
  const ticks = [40, 89, 150, 270, 700];
  const shots = path.join(work, 'shots');

  before(() => {
    fs.mkdirSync(shots);
    execFileSync(vortelle, ['--headless', '-C', demo,
      ...ticks.flatMap((tick) => ['--screenshot-at', `${tick}=${path.join(shots, `${tick}.png`)}`])]);
    fs.writeFileSync(path.join(fixtures, 'lower.zip'), zipSync(DemoFiles((name) => name.toLowerCase())));
  });

  for (const tick of ticks) {
    test(`demo.zip at tick ${tick}`, async () => {
      const page = await OpenPage(`show=demo.zip&aspect=square&tick=${tick}`);
      const end = await WaitForState(page, ['ended', 'error']);
      assert.equal(end.state, 'ended', end.message);
      assert.deepEqual(await CompareCanvas(page, path.join(shots, `${tick}.png`)), { differing: 0, first: null });
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('a zip with lower-case names plays the same show', async () => {
    const page = await OpenPage('show=fixtures/lower.zip&aspect=square&tick=270');
    assert.equal((await WaitForState(page, ['ended', 'error'])).state, 'ended');
    assert.deepEqual(await CompareCanvas(page, path.join(shots, '270.png')), { differing: 0, first: null });
    await page.close();
  });

  test('a fatal error shows its text screen', async () => {
    // A show without its font: the report in text mode, waiting for a key.
    const show = path.join(work, 'fatal');
    fs.mkdirSync(show);
    const script = strToU8('CLR 1,04\r\n');
    fs.writeFileSync(path.join(show, 'VORTELLE.SPT'), script);
    fs.writeFileSync(path.join(fixtures, 'fatal.zip'), zipSync({ 'VORTELLE.SPT': script }));
    const reference = path.join(work, 'fatal.png');
    execFileSync(frameReference, [show, '50', reference]);
    const page = await OpenPage('show=fixtures/fatal.zip&aspect=square&tick=50');
    assert.equal((await WaitForState(page, ['ended', 'error'])).state, 'ended');
    assert.deepEqual(await CompareCanvas(page, reference), { differing: 0, first: null });
    await page.close();
  });
});

describe('keys and files', () => {
  before(() => {
    // Red until a key, then green until Esc.
    const script = 'CLR 1,04\r\nPAUSE\r\nCLR 1,02\r\nDELAY 99\r\nCLR 1,14\r\n';
    const font = fs.readFileSync(path.join(demo, 'HELV12.GFN'));
    fs.writeFileSync(path.join(fixtures, 'pause.zip'),
      zipSync({ 'show/PAUSE.SPT': strToU8(script), 'show/helv12.gfn': font }));
    fs.writeFileSync(path.join(fixtures, 'notzip.zip'), 'This is a text file, not a zip archive.\n');
    fs.writeFileSync(path.join(fixtures, 'two.zip'), zipSync({
      'ONE.SPT': strToU8('CLR 1,04\r\n'), 'two.spt': strToU8('CLR 1,02\r\nDELAY 99\r\n'), 'HELV12.GFN': font,
      '../../escape.spt': strToU8('CLR 1,01\r\n'), '/etc/absolute.spt': strToU8('CLR 1,01\r\n'),
    }));
  });

  test('a key ends PAUSE and Esc ends the show', async () => {
    const page = await OpenPage('show=fixtures/pause.zip');
    await WaitForMiddleColour(page, [0xAA, 0x00, 0x00]);
    // Keys typed while the fill still runs are dropped as PAUSE begins, so the key is typed until
    // the show goes on.
    await TypeUntil(page, 'x', () => page.evaluate(() =>
      document.querySelector('vortelle-player').frame.getContext('2d').getImageData(320, 175, 1, 1).data[1] === 0xAA));
    await TypeUntil(page, 'Escape', () => page.evaluate(() =>
      document.querySelector('vortelle-player').dataset.state === 'ended'));
    const end = await WaitForState(page, ['ended', 'error'], 10000);
    assert.equal(end.exitCode, '0');
    assert.notDeepEqual(await MiddleColour(page), [0xFF, 0xFF, 0x55], 'the show went on after Esc');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a click into a player without the focus only gives it the focus; Space after the end stays with it',
    async () => {
      const page = await OpenPage('show=fixtures/pause.zip');
      // A button pressed while the fill still runs is let go before PAUSE looks, so the click waits
      // for the show to wait in PAUSE: for the mouse pointer that PAUSE puts at (40, 10).
      await page.waitForFunction(() => {
        const frame = document.querySelector('vortelle-player').frame.getContext('2d');
        return frame.getImageData(41, 12, 1, 1).data[1] === 0xFF &&
          frame.getImageData(320, 175, 1, 1).data[0] === 0xAA;
      }, { timeout: 30000, polling: 50 });
      await page.focus('#square');
      const canvas = await page.$('vortelle-player canvas');
      // The left button would end the show waiting in PAUSE; this click only brings the keys.
      await canvas.click();
      assert.equal(await page.evaluate(() => document.activeElement.id), 'player');
      const stateOrGreen = () => page.evaluate(() => {
        const player = document.querySelector('vortelle-player');
        return player.dataset.state !== 'playing' ||
          player.frame.getContext('2d').getImageData(320, 175, 1, 1).data[1] === 0xAA;
      });
      await TypeUntil(page, 'x', stateOrGreen);
      assert.equal((await WaitForState(page, ['playing', 'ended', 'error'])).state, 'playing',
        'the click that gave the focus ended the show');
      assert.deepEqual(await MiddleColour(page), [0x00, 0xAA, 0x00]);
      // With the focus, the button is the show's: it ends the show in its DELAY.
      await canvas.click();
      const end = await WaitForState(page, ['ended', 'error'], 10000);
      assert.deepEqual([end.state, end.exitCode], ['ended', '0']);
      // Space goes nowhere now, and must not scroll the page the player is part of.
      await page.evaluate(() => window.addEventListener('keydown', (event) => {
        window.spaceScrolls = event.key === ' ' && !event.defaultPrevented;
      }));
      await page.keyboard.press('Space');
      assert.equal(await page.evaluate(() => window.spaceScrolls), false);
      assert.deepEqual(page.errors, []);
      await page.close();
    });

  test('a file that is not a zip gives a message on the page', async () => {
    const page = await OpenPage('show=fixtures/notzip.zip');
    const end = await WaitForState(page, ['error', 'playing', 'ended']);
    assert.equal(end.state, 'error');
    assert.match(end.message, /notzip\.zip cannot be read as a zip archive/);
    await page.close();
  });

  test('unsafe addresses are refused', async () => {
    for (const show of ['javascript:alert(1)', 'data:application/zip;base64,UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==']) {
      const page = await OpenPage(`show=${encodeURIComponent(show)}`);
      const end = await WaitForState(page, ['error', 'playing', 'ended']);
      assert.equal(end.state, 'error', show);
      assert.match(end.message, /Only http and https addresses/);
      await page.close();
    }
  });

  test('a zip of several scripts lists them, without names that climb out', async () => {
    const page = await OpenPage('show=fixtures/two.zip');
    assert.equal((await WaitForState(page, ['choosing', 'error', 'playing'])).state, 'choosing');
    const listed = await page.$$eval('vortelle-player .vortelle-scripts button', (buttons) => buttons.map((b) => b.textContent));
    assert.deepEqual(listed, ['ONE.SPT', 'two.spt']);
    await page.click('vortelle-player .vortelle-scripts button:nth-child(2)');
    await WaitForMiddleColour(page, [0x00, 0xAA, 0x00]);
    await page.close();
  });
});

describe('zips made to harm', () => {
  // A show that plays and waits, for the zips that should still play.
  const show = () => [
    { name: 'SHOW.SPT', data: Buffer.from('CLR 1,02\r\nPAUSE\r\n') },
    { name: 'HELV12.GFN', data: fs.readFileSync(path.join(demo, 'HELV12.GFN')) },
  ];
  const zeros = (bytes) => Buffer.alloc(bytes);
  const kCases = [
    { zip: 'overlap.zip', message: /overlap.zip cannot be read as a zip archive \(entries .* overlap\)/,
      // Three hundred names for one record of a megabyte: 300 MB from a few kilobytes.
      make: () => CraftZip([...show(), { name: 'ZERO.DAT', data: zeros(1 << 20) }],
        Array.from({ length: 300 }, (_, i) => ({ name: `Z${i}.DAT`, of: 2 }))) },
    { zip: 'large.zip', message: /large.zip cannot be read as a zip archive \(it unpacks to more than 64 MB\)/,
      make: () => CraftZip([...show(),
        ...Array.from({ length: 17 }, (_, i) => ({ name: `F${i}.DAT`, data: zeros(4 << 20) }))]) },
    { zip: 'liar.zip',
      message: /liar.zip cannot be read as a zip archive \(LIAR.PCX unpacks to more than the 1000 bytes its header says\)/,
      make: () => CraftZip([...show(), { name: 'LIAR.PCX', data: zeros(1 << 20), size: 1000 }]) },
    { zip: 'clash.zip', message: /clash.zip holds a file and a folder both named PICS\./,
      make: () => CraftZip([...show(), { name: 'PICS', data: zeros(10) },
        { name: 'PICS/A.PCX', data: zeros(10) }]) },
  ];

  before(() => {
    for (const { zip, make } of kCases) fs.writeFileSync(path.join(fixtures, zip), make());
    fs.writeFileSync(path.join(fixtures, 'big.zip'), CraftZip([...show(),
      { name: 'BIG.DAT', data: zeros(5 << 20) },
      { name: 'STORED.DAT', data: zeros(5 << 20), stored: true }]));
  });

  for (const { zip, message } of kCases) {
    test(`${zip} ends in a message`, async () => {
      const page = await OpenPage(`show=fixtures/${zip}`);
      const end = await WaitForState(page, ['error', 'playing', 'ended'], 20000);
      assert.equal(end.state, 'error');
      assert.match(end.message, message);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('an entry larger than a show needs is left out and the show plays', async () => {
    const page = await OpenPage('show=fixtures/big.zip');
    assert.equal((await WaitForState(page, ['error', 'playing', 'ended'])).state, 'playing');
    assert.deepEqual(await page.evaluate(() => ['SHOW.SPT', 'BIG.DAT', 'STORED.DAT'].map((name) =>
      document.querySelector('vortelle-player').run.module.FS.analyzePath(`/show/${name}`).exists)),
    [true, false, false]);
    assert.ok(page.warnings.some((text) => /left out entries larger than/.test(text)), page.warnings.join('\n'));
    await page.close();
  });
});

describe('a script at an address', () => {
  const font = () => fs.readFileSync(path.join(demo, 'HELV12.GFN'));

  function WriteShow(folder, script, files = {}) {
    fs.mkdirSync(path.join(fixtures, folder));
    fs.writeFileSync(path.join(fixtures, folder, 'SHOW.SPT'), script);
    fs.writeFileSync(path.join(fixtures, folder, 'HELV12.GFN'), font());
    for (const [name, data] of Object.entries(files)) {
      fs.writeFileSync(path.join(fixtures, folder, name), data);
    }
  }

  test('LOAD names are checked as the server will read them, after percent-decoding', async () => {
    fs.writeFileSync(path.join(fixtures, 'SECRET.PCX'), 'not the show\'s');
    // Each of these reaches the file above the show through the browser's address parser (%2e is
    // a dot to it) or through the server's decoding (%2F is a slash to it).
    const names = ['%2e%2e/SECRET.PCX', '%2E%2E%2FSECRET.PCX', '.%2e/SECRET.PCX',
      'A/%2e%2e/%2e%2e/SECRET.PCX'];
    WriteShow('dots', `${names.map((name, i) => `LOAD ${name} ${i + 1}\r\n`).join('')}PAUSE\r\n`);
    const first = served.length;
    const page = await OpenPage('show=fixtures/dots/SHOW.SPT');
    assert.notEqual((await WaitForState(page, ['error', 'playing', 'ended'])).state, 'error');
    const outside = served.slice(first).filter((file) => !file.startsWith('/fixtures/dots/') &&
      !['/index.html', '/vortelle.js', '/vortelle.wasm'].includes(file));
    assert.deepEqual(outside, []);
    await page.close();
  });

  test('the files a script names are fetched side by side, and no more than a few hundred', async () => {
    const pictures = ['P1.PCX', 'P2.PCX', 'P3.PCX', 'P4.PCX'];
    const missing = Array.from({ length: 2000 }, (_, i) => `N${i}.PCX`);
    WriteShow('many', `${[...pictures, ...missing].map((name) => `LOAD ${name} 1\r\n`).join('')}PAUSE\r\n`,
      Object.fromEntries(pictures.map((name) => [name, name])));
    // One after another, the first picture would wait for ever.
    Object.assign(held, { prefix: '/fixtures/many/P', count: pictures.length });
    const first = served.length;
    const page = await OpenPage('show=fixtures/many/SHOW.SPT');
    assert.equal((await WaitForState(page, ['error', 'playing', 'ended'], 20000)).state, 'playing');
    held.prefix = null;
    const asked = new Set(served.slice(first).filter((file) => file.startsWith('/fixtures/many/'))
      .map((file) => path.basename(file).toUpperCase()));
    for (const name of pictures) assert.ok(asked.has(name), name);
    assert.deepEqual(await page.evaluate((names) => names.map((name) =>
      document.querySelector('vortelle-player').run.module.FS.analyzePath(`/show/${name}`).exists), pictures),
    pictures.map(() => true));
    assert.ok(asked.has('N0.PCX'));
    assert.ok(asked.size < 300, `${asked.size} names asked for`);
    await page.close();
  });
});

describe('seeking', () => {
  const shots = path.join(work, 'seek-shots');
  // The PC timer: 1193182 ticks in 65,536 s.
  const TicksAt = (us) => Number((BigInt(us) * 1193182n) / 65536000000n);
  const MicrosecondsAtTick = (tick) => Number((BigInt(tick) * 65536000000n + 1193181n) / 1193182n);
  // A seek arrives at the first tick that begins at or after its moment: the screenshot's tick.
  const ArrivalTick = (us) => TicksAt(us) + (MicrosecondsAtTick(TicksAt(us)) < us ? 1 : 0);
  // Still moments of the demo (the title card, a slide), as links give them.
  const kMoments = [{ t: '8.3', us: 8300000 }, { t: '0:41.1', us: 41100000 }];
  // A seek to a moment in the middle of drawing arrives at the first call of the show to the host
  // from there on: within the same tick.
  const AssertArrivedNear = (got, us) => {
    assert.ok(got >= us && TicksAt(got) <= TicksAt(us) + 1, `arrived at ${got} us for ${us} us`);
  };

  before(() => {
    fs.mkdirSync(shots);
    execFileSync(vortelle, ['--headless', '-C', demo, ...kMoments.flatMap(({ us }) =>
      ['--screenshot-at', `${ArrivalTick(us)}=${path.join(shots, `${us}.png`)}`])]);
  });

  // A page whose player keeps a copy of the frame it shows when a seek arrives, with its moment.
  async function OpenSeekingPage(query) {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(error.message));
    await page.evaluateOnNewDocument(() => {
      window.arrivals = 0;
      document.addEventListener('vortelle-seeked', (event) => {
        const canvas = document.createElement('canvas');
        canvas.width = 640;
        canvas.height = 350;
        canvas.getContext('2d').drawImage(event.target.frame, 0, 0);
        window.arrival = { canvas, us: event.detail.us };
        ++window.arrivals;
      }, true);
    });
    await page.goto(`${origin}/index.html?${query}`);
    return page;
  }

  // Waits for the arrival after `count` of them; its moment.
  async function Arrival(page, count) {
    await page.waitForFunction((n) => window.arrivals >= n, { timeout: 30000, polling: 20 }, count);
    return page.evaluate(() => window.arrival.us);
  }

  for (const { t, us } of kMoments) {
    test(`?t=${t} opens the demo at the screen --screenshot-at has at its tick`, async () => {
      const page = await OpenSeekingPage(`show=demo.zip&t=${t}`);
      assert.equal(await Arrival(page, 1), MicrosecondsAtTick(ArrivalTick(us)));
      assert.deepEqual(await CompareCanvas(page, path.join(shots, `${us}.png`), true),
        { differing: 0, first: null });
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('seeks back, forward and past the end of a show that plays', async () => {
    const page = await OpenSeekingPage(`show=demo.zip&t=${kMoments[1].t}`);
    await Arrival(page, 1);
    const seek = (to) => page.evaluate((us) => document.querySelector('vortelle-player').Seek(us), to);
    await seek(kMoments[0].us);
    await Arrival(page, 2);
    assert.deepEqual(await CompareCanvas(page, path.join(shots, `${kMoments[0].us}.png`), true),
      { differing: 0, first: null });
    await seek(kMoments[1].us);
    await Arrival(page, 3);
    assert.deepEqual(await CompareCanvas(page, path.join(shots, `${kMoments[1].us}.png`), true),
      { differing: 0, first: null });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a show opened past its end is held at its last picture, paused', async () => {
    // Red, then green, then the end (the text screen).
    fs.writeFileSync(path.join(fixtures, 'short.zip'), zipSync({
      'VORTELLE.SPT': strToU8('CLR 1,04\r\nDELAY 10\r\nCLR 1,02\r\nDELAY 10\r\n'),
      'HELV12.GFN': fs.readFileSync(path.join(demo, 'HELV12.GFN')),
    }));
    const page = await OpenSeekingPage('show=fixtures/short.zip&t=10:00');
    const held = await Arrival(page, 1);
    const state = await page.evaluate(() => {
      const player = document.querySelector('vortelle-player');
      return { paused: player.paused, state: player.dataset.state, length: player.lengthUs };
    });
    assert.deepEqual([state.paused, state.state], [true, 'playing']);
    assert.ok(held > 0 && held < state.length, `held at ${held} of ${state.length}`);
    assert.deepEqual(await MiddleColour(page), [0x00, 0xAA, 0x00]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('the bar and the keys: pause, chapters, speed, the start, a link to the moment', async () => {
    const context = browser.defaultBrowserContext();
    await context.overridePermissions(origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const page = await OpenSeekingPage(`show=demo.zip&t=${kMoments[1].t}`);
    await Arrival(page, 1);
    const player = () => page.evaluate(() => {
      const element = document.querySelector('vortelle-player');
      return { paused: element.paused, rate: element.run.module.vortelleRate,
        chapters: element.chapters.map((chapter) => chapter.us),
        marks: element.querySelectorAll('.vortelle-mark').length,
        button: element.querySelector('.vortelle-play').textContent,
        time: element.querySelector('.vortelle-time').textContent };
    });
    await page.focus('vortelle-player');
    await page.keyboard.down('Control');
    await page.keyboard.press('p');
    let now = await player();
    assert.equal(now.paused, true);
    assert.equal(now.button, '\u25b6');
    assert.match(now.time, /^0:41 \/ 1:\d\d$/);
    // Chapters: one mark each, in order; the next one is after the moment.
    assert.ok(now.chapters.length >= 10, `${now.chapters.length} chapters`);
    assert.equal(now.marks, now.chapters.length);
    assert.deepEqual(now.chapters, [...now.chapters].sort((a, b) => a - b));
    const next = now.chapters.find((us) => us > kMoments[1].us);
    await page.keyboard.press('PageDown');
    const arrived = await Arrival(page, 2);
    AssertArrivedNear(arrived, next);
    assert.equal((await player()).paused, true, 'a seek while paused stays paused');
    // One tick forward while paused.
    await page.keyboard.press('.');
    AssertArrivedNear(await Arrival(page, 3), MicrosecondsAtTick(TicksAt(arrived) + 1));
    await page.keyboard.press(']');
    await page.keyboard.press(']');
    assert.equal((await player()).rate, 4);
    await page.keyboard.press('Home');
    AssertArrivedNear(await Arrival(page, 4), 0);
    await page.keyboard.up('Control');
    await page.click('vortelle-player .vortelle-link');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'player');
    const link = new URL(await page.evaluate(() => navigator.clipboard.readText()));
    assert.equal(link.searchParams.get('t'), '0:00');
    assert.equal(link.searchParams.get('show'), 'demo.zip');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
