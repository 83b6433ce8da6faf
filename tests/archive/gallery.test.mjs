// The site vortelle-archive makes, in headless Chromium: the gallery finds a show by a word of its
// transcript, its card leads to the show's page, and the page plays the show in the browser
// player when the site has it. Run by ctest (Archive.Gallery) with:
//   VORTELLE_ARCHIVE  the vortelle-archive program
//   VORTELLE_DEMO     examples/demo, the tree of shows
//   VORTELLE_SITE     the site scripts/web builds (build-web/site); without it the show's page is
//                     checked for its player but nothing is played
// Skipped (77) without Chromium's driver, which scripts/setup installs in web/node_modules.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const driver = path.join(here, '..', '..', 'web', 'node_modules', 'puppeteer-core', 'lib', 'esm',
  'puppeteer', 'puppeteer-core.js');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(driver) || !fs.existsSync(chromium)) {
  console.log('Gallery test skipped: no Chromium or no puppeteer-core (scripts/setup installs them).');
  process.exit(77);
}
const { default: puppeteer } = await import(driver);

const player = process.env.VORTELLE_SITE;
const playable = !!player && fs.existsSync(path.join(player, 'vortelle.wasm'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vortelle-gallery-'));
const site = path.join(work, 'site');
const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.gif': 'image/gif', '.zip': 'application/zip', '.json': 'application/json',
};

let server;
let browser;
let origin;

before(async () => {
  const shows = path.join(work, 'shows', 'demo');
  fs.cpSync(process.env.VORTELLE_DEMO, shows, { recursive: true });
  const archive = process.env.VORTELLE_ARCHIVE;
  execFileSync(archive, ['build', path.dirname(shows), site, '-j', '2'], { stdio: 'ignore' });
  execFileSync(archive, ['index', site, ...(playable ? ['--player', player] : [])],
    { stdio: 'ignore' });
  server = http.createServer((request, response) => {
    const name = path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = path.join(site, name);
    if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'text/plain' });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await puppeteer.launch({ executablePath: chromium, args: ['--no-sandbox'] });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

test('the gallery finds a show by a word of its transcript and plays it', async () => {
  const page = await browser.newPage();
  await page.goto(`${origin}/index.html`);
  const visible = () => page.$$eval('.card', (cards) =>
    cards.filter((card) => !card.hidden).map((card) => card.dataset.id));
  assert.deepEqual(await visible(), ['demo--OPENING', 'demo--VORTELLE']);
  // Only the long show writes this, in an FPRNT line.
  await page.type('#search', 'ringed');
  assert.deepEqual(await visible(), ['demo--VORTELLE']);
  await page.click('.card:not([hidden])');
  await page.waitForSelector('vortelle-player');
  assert.equal(await page.$eval('vortelle-player', (element) => element.getAttribute('script')),
    'VORTELLE.SPT');
  if (!playable) return;
  // The player draws the show on its canvas: some pixel of it is lit before long.
  await page.waitForFunction(() => {
    const canvas = document.querySelector('vortelle-player')?.shadowRoot?.querySelector('canvas') ||
      document.querySelector('vortelle-player canvas');
    if (!canvas || canvas.width === 0) return false;
    const probe = document.createElement('canvas');
    probe.width = canvas.width;
    probe.height = canvas.height;
    const context = probe.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, probe.width, probe.height).data;
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i] || pixels[i + 1] || pixels[i + 2]) return true;
    }
    return false;
  }, { timeout: 60000 });
});
