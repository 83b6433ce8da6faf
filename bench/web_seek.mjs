// Seeking in the page in headless Chromium: a seek of the demo that plays, from its start to its
// last moment, and back. Needs the site of scripts/web and web/'s npm packages.
//
//   node bench/web_seek.mjs [repetitions]
//
// Prints each figure's median: a seek to the end (from the page's request to the arrival's frame
// on the canvas), a seek back to the start, the dry run that finds the length and the chapters,
// and opening the page at ?t= of the end (from the player's start to the arrival, the module's
// compiling and the dry run included).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = path.join(root, 'build-web', 'site');
const { default: puppeteer } = await import(path.join(root, 'web', 'node_modules', 'puppeteer-core',
  'lib', 'esm', 'puppeteer', 'puppeteer-core.js'));
const repetitions = Number(process.argv[2] || 9);
// The demo's last moment: its closing PAUSE.
const kEndUs = 86.9e6;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((request, response) => {
  const name = path.basename(new URL(request.url, 'http://x').pathname) || 'index.html';
  const file = path.join(site, name);
  if (!fs.existsSync(file)) return response.writeHead(404).end();
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  response.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function Open(query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.evaluateOnNewDocument(() => {
    window.arrivals = [];
    document.addEventListener('vortelle-seeked', (event) => window.arrivals.push(event.detail), true);
  });
  await page.goto(`${origin}/index.html?${query}`);
  return page;
}

async function Arrival(page, count) {
  await page.waitForFunction((n) => window.arrivals.length >= n, { timeout: 60000, polling: 5 }, count);
  return page.evaluate((n) => window.arrivals[n - 1], count);
}

const toEnd = [];
const toStart = [];
const maps = [];
const opens = [];
for (let i = 0; i < repetitions; ++i) {
  const page = await Open(`t=${kEndUs / 1e6}`);
  const opened = await Arrival(page, 1);
  opens.push(opened.ms);
  maps.push(await page.evaluate(() => document.querySelector('vortelle-player').mapMs));
  await page.evaluate(() => document.querySelector('vortelle-player').Seek(0));
  toStart.push((await Arrival(page, 2)).ms);
  await page.evaluate((us) => document.querySelector('vortelle-player').Seek(us), kEndUs);
  const end = await Arrival(page, 3);
  if (end.us < kEndUs) throw new Error(`the seek arrived at ${end.us} us`);
  toEnd.push(end.ms);
  await page.close();
}
const ms = (value) => `${value.toFixed(1)} ms`;
console.log(`seek to the end (${kEndUs / 1e6} s): ${ms(median(toEnd))} ` +
  `(${ms(median(toEnd) / (kEndUs / 60e6))} per emulated minute); all: ${toEnd.map((v) => v.toFixed(0)).join(' ')}`);
console.log(`seek to the start: ${ms(median(toStart))}`);
console.log(`dry run for the length and chapters: ${ms(median(maps))}`);
console.log(`page opened at ?t=${kEndUs / 1e6}: ${ms(median(opens))} from the player's start to the arrival`);
await browser.close();
server.close();
