// The player in headless Chromium, in real time: whether the demo keeps its pace, and what a long
// DELAY costs. Needs the site of scripts/web and web/'s npm packages; takes about two minutes.
//
//   node bench/web_speed.mjs
//
// Prints the demo's lost effect time (drawing the web host could not make up against the wall
// clock), its frames, and the CPU the browser's processes used during 20 s of a 30-second DELAY.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = path.join(root, 'build-web', 'site');
const { default: puppeteer } = await import(path.join(root, 'web', 'node_modules', 'puppeteer-core',
  'lib', 'esm', 'puppeteer', 'puppeteer-core.js'));
const { zipSync, strToU8 } = await import(path.join(root, 'web', 'node_modules', 'fflate', 'esm', 'index.mjs'));

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vortelle-speed-'));
fs.writeFileSync(path.join(work, 'delay.zip'), zipSync({
  'VORTELLE.SPT': strToU8('CLR 1,01\r\nDELAY 30\r\n'),
  'HELV12.GFN': fs.readFileSync(path.join(root, 'examples', 'demo', 'HELV12.GFN')),
}));
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((request, response) => {
  const name = path.basename(new URL(request.url, 'http://x').pathname) || 'index.html';
  const file = [path.join(site, name), path.join(work, name)].find((f) => fs.existsSync(f));
  if (!file) return response.writeHead(404).end();
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  response.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// CPU seconds of the browser and all its processes, from /proc.
function BrowserCpuSeconds() {
  const ticksPerSecond = 100;
  const parents = new Map();
  const cpu = new Map();
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(pid), Number(fields[1]));
      cpu.set(Number(pid), (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
    } catch { /* gone */ }
  }
  const top = browser.process().pid;
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parents.get(p)) {
      if (p === top) { total += seconds; break; }
    }
  }
  return total;
}

async function Open(query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  await page.goto(`${origin}/index.html?${query}`);
  await page.waitForFunction(() => document.querySelector('vortelle-player').dataset.state === 'playing');
  return page;
}

// A 30-second DELAY: 20 s measured in its middle.
{
  const page = await Open('show=delay.zip');
  await sleep(8000);  // the splash, the fill, and into the DELAY
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const task = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const cpu0 = BrowserCpuSeconds();
  const task0 = await task();
  const start = Date.now();
  await sleep(20000);
  const wall = (Date.now() - start) / 1000;
  const cpu = (BrowserCpuSeconds() - cpu0) / wall;
  const main = ((await task()) - task0) / wall;
  console.log(`DELAY 30: page main thread ${(100 * main).toFixed(2)} % of a core, all browser processes ${(100 * cpu).toFixed(1)} %`);
  await page.close();
}

// The demo to its last PAUSE (tick 1582, about 87 s), then Esc.
{
  const page = await Open('');
  const start = Date.now();
  await sleep(92000);
  await page.focus('vortelle-player');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.querySelector('vortelle-player').dataset.state === 'ended');
  const wall = (Date.now() - start) / 1000;
  const figures = await page.evaluate(() => document.querySelector('vortelle-player').figures);
  console.log(`demo: ${wall.toFixed(1)} s of wall time, tick ${figures.ticks} at Esc (${(figures.ticks / 18.2065).toFixed(1)} s), ` +
    `${figures.frames} frames, lost effect time ${(figures.droppedUs / 1000).toFixed(1)} ms`);
  await page.close();
}

await browser.close();
server.close();
fs.rmSync(work, { recursive: true, force: true });
