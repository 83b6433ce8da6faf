// The <vortelle-player> element: plays a show in a canvas with the player compiled to
// WebAssembly. scripts/web bundles this file into vortelle.js after fflate (as `fflate`), the
// module's glue (`VortelleCore`) and zip_reader.js (`ReadZip`), all in one function scope, so that
// a page needs only vortelle.js and vortelle.wasm beside it:
//
//   <script src="vortelle.js"></script>
//   <vortelle-player show="demo.zip"></vortelle-player>
//
// Attributes: `show` (the URL of a zip of the show's folder, or of its script with its files
// beside it), `script` (which script of a zip to play), `aspect` ("4:3", the default, or
// "square" for one pixel per pixel), `frame-tick` (the test hook: the show runs headless on the
// virtual clock and the canvas keeps the screen of that tick, as --screenshot-at takes it),
// `start` (a moment to open the show at: seconds such as 83 or 83.5, or m:ss such as 1:23; the
// show before it is played unseen on the virtual clock at free speed).
// The element's data-state says what it is doing: loading, choosing, playing, ended or error.
//
// Under the canvas: play/pause, the position and length, a seek bar with a mark for each chapter
// (each FADE and CLR line), the speed and "copy link to this moment". With the focus, as in the
// window: Pause or Ctrl+P holds the show, Ctrl+Left/Right seek 5 s, Ctrl+Home to the start,
// Ctrl+PgUp/PgDn to the chapters, Ctrl+, and Ctrl+. a tick while paused, Ctrl+[ and Ctrl+] the
// speed. The element fires vortelle-seeked ({ us, ms }) when a seek has reached its moment.

const kWidth = 640;
const kHeight = 350;
const kScriptUrl = (document.currentScript && document.currentScript.src) || document.baseURI;

let compiledModule = null;

// The module is compiled once for every player on the page; each show gets a fresh instance.
function CompileOnce() {
  if (!compiledModule) {
    const url = new URL('vortelle.wasm', kScriptUrl);
    compiledModule = WebAssembly.compileStreaming(fetch(url))
      .catch(() => fetch(url).then((response) => {
        if (!response.ok) throw new Error(`${url} could not be fetched (HTTP ${response.status})`);
        return response.arrayBuffer();
      }).then((bytes) => WebAssembly.compile(bytes)));
    compiledModule.catch(() => { compiledModule = null; });
  }
  return compiledModule;
}

// A path inside a zip or a dropped folder, made safe: '/' between components, no empty or '.'
// components, and nothing that climbs out ('..', an absolute path, a drive letter). Null for a
// name that would.
function SafePath(name) {
  const parts = [];
  const raw = name.replace(/\\/g, '/');
  if (raw.startsWith('/') || /^[A-Za-z]:/.test(raw)) return null;
  for (const part of raw.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') return null;
    parts.push(part);
  }
  return parts.length ? parts.join('/') : null;
}

// The PC timer's 1193182 ticks take exactly 65,536 seconds.
const kTimerHz = 1193182n;
const kMicrosecondsPerCycle = 65536000000n;
const kSeekStepUs = 5000000;
// Within this of a chapter's start, "previous chapter" goes to the one before.
const kChapterGraceUs = 2000000;
const kRates = [0.25, 0.5, 1, 2, 4, 8];

function TicksAt(us) {
  const whole = BigInt(Math.floor(us));
  return Number((whole / kMicrosecondsPerCycle) * kTimerHz +
    ((whole % kMicrosecondsPerCycle) * kTimerHz) / kMicrosecondsPerCycle);
}

function MicrosecondsAtTick(tick) {
  const t = BigInt(tick);
  return Number((t / kTimerHz) * kMicrosecondsPerCycle +
    ((t % kTimerHz) * kMicrosecondsPerCycle + kTimerHz - 1n) / kTimerHz);
}

// A moment as a link or the `start` attribute gives it: seconds (83, 83.5) or m:ss (1:23,
// 1:23.5), at most a day. Microseconds, or null for anything else.
function ParseMoment(text) {
  const match = /^(?:(\d+):(?=\d\d))?(\d+(?:\.\d*)?|\.\d+)$/.exec(String(text).trim());
  if (!match) return null;
  const seconds = Number(match[1] || 0) * 60 + Number(match[2]);
  if (match[1] !== undefined && Number(match[2]) >= 60) return null;
  if (!(seconds <= 86400)) return null;
  return Math.round(seconds * 1e6);
}

// m:ss for the position and the length; with tenths for a link, so that it comes back to the
// same screen.
function FormatMoment(us, tenths) {
  const total = tenths ? Math.floor(us / 100000) / 10 : Math.floor(us / 1e6);
  const minutes = Math.floor(total / 60);
  let seconds = (total - minutes * 60).toFixed(tenths ? 1 : 0);
  if (seconds.endsWith('.0')) seconds = seconds.slice(0, -2);
  return `${minutes}:${Number(seconds) < 10 ? '0' : ''}${seconds}`;
}

function IsScript(path) { return /\.spt$/i.test(path); }
function BaseName(path) { return path.slice(path.lastIndexOf('/') + 1); }
function DirName(path) { const i = path.lastIndexOf('/'); return i < 0 ? '' : path.slice(0, i); }

// At most this many files are fetched beside a script at an address, this many at a time.
const kScriptFilesMax = 256;
const kFetchesAtOnce = 6;

// The relative address of a file a LOAD line names, beside the script on a server. A server
// decodes percent escapes, so the name is decoded first and checked as the show's own names are
// (%2e%2e is "..") and each component is escaped again, so that what is fetched is exactly the
// path checked. Null for a name that would leave the show's folder.
function AddressBeside(name) {
  let decoded = name;
  try {
    decoded = decodeURIComponent(name);
  } catch (error) {
    // A % that begins no escape is a character of the name.
  }
  const path = SafePath(decoded);
  if (!path || path.includes(':') || !SafePath(name)) return null;
  return path.split('/').map(encodeURIComponent).join('/');
}

// The files a script names beside itself: the pictures of its LOAD lines and the stroke font.
// Lines are read as the player reads them: the command word in the first column, letters upper
// case outside quotes, Ctrl-Z ends the file.
function FilesNamedBy(scriptText) {
  const names = new Set(['HELV12.GFN']);
  const text = scriptText.split('\x1A')[0];
  for (const line of text.split(/\r\n|\r|\n/)) {
    if (!/^LOAD /i.test(line)) continue;
    const name = line.slice(5).split(' ')[0];
    if (name) names.add(name.toUpperCase());
  }
  return [...names];
}

// The first name that is a file and also the folder of another path (a zip may hold both "PICS"
// and "PICS/A.PCX"), or null.
function FileAndFolder(paths) {
  const all = new Set(paths);
  for (const path of all) {
    for (let slash = path.indexOf('/'); slash >= 0; slash = path.indexOf('/', slash + 1)) {
      if (all.has(path.slice(0, slash))) return path.slice(0, slash);
    }
  }
  return null;
}

// Writes a show's files under /show in the module's file system. Null when all are written, or
// what went wrong.
function WriteShowFiles(fs, files) {
  for (const [path, data] of files) {
    try {
      fs.mkdirTree(`/show/${DirName(path)}`);
      fs.writeFile(`/show/${path}`, data);
    } catch (error) {
      const errno = error && error.errno !== undefined ? ` ${error.errno}` : '';
      return `${path} (${(error && error.message) || error}${errno})`;
    }
  }
  return null;
}

const kStyle = `
vortelle-player { display: block; width: 640px; max-width: 100%; position: relative;
  font: 14px/1.4 system-ui, sans-serif; outline: none; }
vortelle-player .vortelle-screen { position: relative; background: #000;
  aspect-ratio: var(--vortelle-aspect); width: 100%; }
vortelle-player canvas { display: block; width: 100%; height: 100%; }
vortelle-player:focus-visible .vortelle-screen { outline: 2px solid #5555ff; }
vortelle-player .vortelle-fullscreen { position: absolute; right: 6px; bottom: 6px; opacity: 0.25;
  border: 0; border-radius: 4px; padding: 5px 6px 1px; cursor: pointer;
  background: #333; color: #fff; }
vortelle-player .vortelle-fullscreen:hover, vortelle-player .vortelle-fullscreen:focus-visible
  { opacity: 0.9; }
vortelle-player .vortelle-message:empty, vortelle-player .vortelle-scripts:empty { display: none; }
vortelle-player .vortelle-message { margin: 6px 0; }
vortelle-player[data-state="error"] .vortelle-message { color: #b00000; font-weight: 600; }
vortelle-player .vortelle-scripts button { margin: 4px 6px 0 0; font: inherit; cursor: pointer; }
vortelle-player .vortelle-again { margin-left: 8px; font: inherit; cursor: pointer; }
vortelle-player:fullscreen { width: 100%; max-width: none; background: #000; color: #ccc;
  display: flex; flex-direction: column; align-items: center; justify-content: center; }
vortelle-player:fullscreen .vortelle-screen {
  width: min(100vw, calc(100vh * var(--vortelle-aspect))); }
vortelle-player:fullscreen .vortelle-message, vortelle-player:fullscreen .vortelle-scripts {
  position: absolute; bottom: 0; }
vortelle-player .vortelle-bar { display: flex; align-items: center; gap: 8px; padding: 4px 0; }
vortelle-player .vortelle-bar[hidden] { display: none; }
vortelle-player:fullscreen .vortelle-bar { width: min(100vw, calc(100vh * var(--vortelle-aspect))); }
vortelle-player .vortelle-bar button, vortelle-player .vortelle-bar select { font: inherit;
  cursor: pointer; }
vortelle-player .vortelle-play { min-width: 2.4em; }
vortelle-player .vortelle-time { font-variant-numeric: tabular-nums; white-space: nowrap; }
vortelle-player .vortelle-track { position: relative; flex: 1; height: 18px; cursor: pointer;
  touch-action: none; }
vortelle-player .vortelle-track::before { content: ""; position: absolute; left: 0; right: 0;
  top: 7px; height: 4px; border-radius: 2px; background: #777; }
vortelle-player .vortelle-played { position: absolute; left: 0; top: 7px; height: 4px; width: 100%;
  background: #5555ff; pointer-events: none; transform-origin: left; transform: scaleX(0);
  will-change: transform; }
vortelle-player .vortelle-mark { position: absolute; top: 3px; width: 2px; height: 12px;
  margin-left: -1px; background: #ffff55; }
`;

// Four corners, drawn rather than taken from a font that may not have the sign.
const kFullscreenIcon = '<svg width="16" height="16" viewBox="0 0 16 16" fill="none" ' +
  'stroke="currentColor" stroke-width="2" aria-hidden="true"><path d="M1 5V1h4M11 1h4v4M15 11v4h-4M5 15H1v-4"/></svg>';

let playerCount = 0;

class VortellePlayer extends HTMLElement {
  static get observedAttributes() { return ['show', 'aspect']; }

  constructor() {
    super();
    this.built = false;
    this.run = null;  // the show playing: { module, generation }
    this.generation = 0;
    this.lastShow = null;  // { files, script } to play again
    this.lengthUs = 0;
    this.positionUs = 0;
    this.chapters = [];  // { us, line, text }, in order
    this.paused = false;
    this.rate = 1;
  }

  connectedCallback() {
    if (!this.built) this.Build();
    if (this.hasAttribute('show') && !this.run && !this.loading) this.OpenUrl(this.getAttribute('show'));
  }

  disconnectedCallback() { this.Stop(); }

  attributeChangedCallback(name, old, value) {
    if (!this.built) return;
    if (name === 'aspect') this.ApplyAspect();
    if (name === 'show' && value && value !== old && this.isConnected) this.OpenUrl(value);
  }

  Build() {
    this.built = true;
    if (!document.getElementById('vortelle-player-style')) {
      const style = document.createElement('style');
      style.id = 'vortelle-player-style';
      style.textContent = kStyle;
      // First in the head, so that the page's own rules for the player win.
      document.head.prepend(style);
    }
    if (!this.id) this.id = `vortelle-player-${++playerCount}`;
    if (!this.hasAttribute('tabindex')) this.tabIndex = 0;
    this.textContent = '';
    this.screen = document.createElement('div');
    this.screen.className = 'vortelle-screen';
    this.canvas = document.createElement('canvas');
    this.canvas.id = `${this.id}-canvas`;
    this.canvas.width = kWidth;
    this.canvas.height = kHeight;
    this.canvas.setAttribute('aria-label', 'The show');
    this.fullscreenButton = document.createElement('button');
    this.fullscreenButton.className = 'vortelle-fullscreen';
    this.fullscreenButton.type = 'button';
    this.fullscreenButton.title = 'Full screen (Alt+Enter)';
    this.fullscreenButton.setAttribute('aria-label', 'Full screen');
    this.fullscreenButton.innerHTML = kFullscreenIcon;
    this.fullscreenButton.addEventListener('click', () => { this.ToggleFullscreen(); this.focus(); });
    this.screen.append(this.canvas, this.fullscreenButton);
    this.message = document.createElement('div');
    this.message.className = 'vortelle-message';
    this.message.setAttribute('role', 'status');
    this.scripts = document.createElement('div');
    this.scripts.className = 'vortelle-scripts';
    this.BuildBar();
    this.append(this.screen, this.bar, this.message, this.scripts);

    // The picture as the adapter shows it, 640 x 350, drawn onto the canvas at its own size.
    this.frame = document.createElement('canvas');
    this.frame.width = kWidth;
    this.frame.height = kHeight;
    this.frameContext = this.frame.getContext('2d');
    this.frameImage = this.frameContext.createImageData(kWidth, kHeight);
    this.scaled = document.createElement('canvas');
    this.context = this.canvas.getContext('2d', { alpha: false });
    this.context.fillRect(0, 0, kWidth, kHeight);

    // Right and middle buttons belong to the show. A click on a player without the focus only
    // gives it the keys: it is taken here, before the show's own listener on the canvas sees it,
    // so that a visitor clicking into the page does not end a show waiting for a button.
    this.canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    this.addEventListener('mousedown', (event) => {
      if (event.target !== this.canvas) return;
      const hadFocus = this.contains(document.activeElement);
      this.focus({ preventScroll: true });
      if (hadFocus) return;
      event.stopPropagation();
      event.preventDefault();
    }, true);
    // Space on the player would scroll the page when no show takes it (while loading, after the
    // end): it does nothing there, as it does during the show.
    this.addEventListener('keydown', (event) => {
      if (event.target === this && event.key === ' ') event.preventDefault();
    });
    // The player's own keys, before the show's listener sees them.
    this.addEventListener('keydown', (event) => {
      if (!this.PlayerKey(event)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
    }, true);
    this.addEventListener('dragover', (event) => { event.preventDefault(); });
    this.addEventListener('drop', (event) => {
      // The page around may listen for drops too: a drop it sees prevented is taken.
      if (event.defaultPrevented) return;
      event.preventDefault();
      this.OpenDrop(event.dataTransfer);
    });
    new ResizeObserver((entries) => this.Resize(entries[0])).observe(this.canvas);
    this.ApplyAspect();
  }

  // The bar under the canvas. Its controls keep the focus on the player (a click on them does not
  // take it), so that the keys go on going to the show.
  BuildBar() {
    const button = (className, text, title, action) => {
      const element = document.createElement('button');
      element.type = 'button';
      element.className = className;
      element.tabIndex = -1;
      element.textContent = text;
      element.title = title;
      element.addEventListener('click', action);
      return element;
    };
    this.bar = document.createElement('div');
    this.bar.className = 'vortelle-bar';
    this.bar.hidden = true;
    this.playButton = button('vortelle-play', '', '', () => this.SetPaused(!this.paused));
    this.time = document.createElement('span');
    this.time.className = 'vortelle-time';
    this.track = document.createElement('div');
    this.track.className = 'vortelle-track';
    this.track.setAttribute('role', 'slider');
    this.track.setAttribute('aria-label', 'Position');
    this.played = document.createElement('div');
    this.played.className = 'vortelle-played';
    this.marks = document.createElement('div');
    this.track.append(this.played, this.marks);
    this.speed = document.createElement('select');
    this.speed.className = 'vortelle-speed';
    this.speed.tabIndex = -1;
    this.speed.title = 'Speed (Ctrl+[ and Ctrl+])';
    for (const rate of kRates) this.speed.add(new Option(`${rate}\u00d7`, String(rate), rate === 1, rate === 1));
    this.speed.addEventListener('change', () => { this.SetRate(Number(this.speed.value)); this.focus(); });
    this.linkButton = button('vortelle-link', 'Copy link', 'Copy a link to this moment', () => this.CopyLink());
    this.bar.append(this.playButton, this.time, this.track, this.speed, this.linkButton);
    this.bar.addEventListener('mousedown', (event) => {
      if (event.target !== this.speed) event.preventDefault();
    });
    const momentAt = (event) => {
      const box = this.track.getBoundingClientRect();
      return Math.round(Math.min(Math.max((event.clientX - box.left) / box.width, 0), 1) * this.lengthUs);
    };
    // Dragging shows the moment; letting go seeks there.
    this.track.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 || !this.lengthUs) return;
      this.track.setPointerCapture(event.pointerId);
      this.dragging = true;
      this.ShowPosition(momentAt(event));
    });
    this.track.addEventListener('pointermove', (event) => {
      if (this.dragging) this.ShowPosition(momentAt(event));
    });
    this.track.addEventListener('pointerup', (event) => {
      if (!this.dragging) return;
      this.dragging = false;
      this.Seek(momentAt(event));
    });
    this.track.addEventListener('pointercancel', () => { this.dragging = false; });
    this.UpdateBar();
  }

  // The position, the length and the play button as they stand.
  UpdateBar() {
    this.playButton.textContent = this.paused ? '\u25b6' : '\u275a\u275a';
    this.playButton.title = this.paused ? 'Play (Pause, Ctrl+P)' : 'Pause (Pause, Ctrl+P)';
    this.playButton.setAttribute('aria-label', this.paused ? 'Play' : 'Pause');
    this.ShowPosition(this.positionUs);
  }

  // Only what changed is written: the page is not laid out or painted again for nothing while
  // the show waits.
  ShowPosition(us) {
    const length = Math.max(this.lengthUs, us);
    const time = `${FormatMoment(us)} / ${FormatMoment(this.lengthUs)}`;
    if (this.time.textContent !== time) {
      this.time.textContent = time;
      this.track.setAttribute('aria-valuetext', time);
    }
    // A transform of its own layer: the browser moves it without painting the page again.
    const played = `scaleX(${length ? Math.round((1000 * us) / length) / 1000 : 0})`;
    if (this.played.style.transform !== played) this.played.style.transform = played;
  }

  // A mark on the seek bar for each chapter; its tooltip is the line as the script has it.
  ShowChapters() {
    this.marks.textContent = '';
    if (!this.lengthUs) return;
    for (const chapter of this.chapters) {
      const mark = document.createElement('div');
      mark.className = 'vortelle-mark';
      mark.style.left = `${(100 * Math.min(chapter.us, this.lengthUs)) / this.lengthUs}%`;
      mark.title = `${FormatMoment(chapter.us)}  line ${chapter.line}: ${chapter.text}`;
      this.marks.appendChild(mark);
    }
  }

  // The player's keys, with the window's Ctrl convention: true when the key was one.
  PlayerKey(event) {
    if (this.bar.hidden || event.altKey || event.metaKey) return false;
    const key = event.key;
    if (key === 'Pause' || (event.ctrlKey && (key === 'p' || key === 'P'))) {
      if (!event.repeat) this.SetPaused(!this.paused);
      return true;
    }
    if (!event.ctrlKey) return false;
    const now = this.positionUs;
    const tick = TicksAt(now);
    switch (key) {
      case 'ArrowLeft': this.Seek(now - kSeekStepUs); return true;
      case 'ArrowRight': this.Seek(now + kSeekStepUs); return true;
      case 'Home': this.Seek(0); return true;
      case 'PageUp': this.Seek(this.PreviousChapter(now)); return true;
      case 'PageDown': {
        const next = this.chapters.find((chapter) => chapter.us > now);
        if (next) this.Seek(next.us);
        return true;
      }
      case ',': if (this.paused && tick > 0) this.Seek(MicrosecondsAtTick(tick - 1)); return true;
      case '.': if (this.paused) this.Seek(MicrosecondsAtTick(tick + 1)); return true;
      case '[': this.SetRate(this.rate / 2); return true;
      case ']': this.SetRate(this.rate * 2); return true;
      default: return false;
    }
  }

  // Just after a chapter began, the one before it; later, the start of the chapter on screen.
  PreviousChapter(now) {
    let previous = 0;
    for (const chapter of this.chapters) {
      if (chapter.us + kChapterGraceUs > now) break;
      previous = chapter.us;
    }
    return previous;
  }

  // Plays the show from `us`: the running show replays up to there; an ended one starts again.
  Seek(us) {
    const target = Math.max(0, Math.round(us));
    this.positionUs = target;
    this.ShowPosition(target);
    this.seekStartedMs = performance.now();
    if (this.run) {
      this.run.module.vortelleSeekUs = target;
      if (this.run.module.vortelleWake) this.run.module.vortelleWake();
    } else if (this.lastShow && this.dataset.state === 'ended') {
      this.Play(this.lastShow.files, this.lastShow.script, target);
    }
  }

  SetPaused(paused) {
    this.paused = paused;
    if (this.run) {
      this.run.module.vortellePaused = paused;
      if (this.run.module.vortelleWake) this.run.module.vortelleWake();
    }
    this.UpdateBar();
  }

  SetRate(rate) {
    this.rate = Math.min(Math.max(rate, kRates[0]), kRates[kRates.length - 1]);
    this.speed.value = String(this.rate);
    if (this.run) this.run.module.vortelleRate = this.rate;
  }

  // The page's address with ?t= at the show's position, on the clipboard.
  async CopyLink() {
    const url = new URL(location.href);
    url.searchParams.set('t', FormatMoment(this.positionUs, true));
    this.dataset.link = url.href;
    try {
      await navigator.clipboard.writeText(url.href);
      this.linkButton.textContent = 'Link copied';
    } catch (error) {
      this.linkButton.textContent = 'Copy failed';
      console.warn(`vortelle: the link could not be copied (${error.message}): ${url.href}`);
    }
    setTimeout(() => { this.linkButton.textContent = 'Copy link'; }, 2000);
    this.focus({ preventScroll: true });
  }

  ApplyAspect() {
    const square = this.getAttribute('aspect') === 'square';
    this.style.setProperty('--vortelle-aspect', square ? `${kWidth} / ${kHeight}` : '4 / 3');
  }

  // The canvas keeps one pixel for each pixel of the display, so the picture is scaled once, here.
  Resize(entry) {
    let width, height;
    if (entry.devicePixelContentBoxSize) {
      width = entry.devicePixelContentBoxSize[0].inlineSize;
      height = entry.devicePixelContentBoxSize[0].blockSize;
    } else {
      width = Math.round(entry.contentRect.width * devicePixelRatio);
      height = Math.round(entry.contentRect.height * devicePixelRatio);
    }
    if (width < 1 || height < 1) return;
    this.canvas.width = width;
    this.canvas.height = height;
    this.Draw();
  }

  Draw() {
    const { width, height } = this.canvas;
    const context = this.context;
    if (width % kWidth === 0 && height % kHeight === 0) {
      // Whole multiples: every pixel becomes a block of pixels, exactly.
      context.imageSmoothingEnabled = false;
      context.drawImage(this.frame, 0, 0, width, height);
      return;
    }
    // Any other size: enlarge by whole multiples first, then smooth down to the canvas, so that
    // pixel edges stay sharp and every row keeps the same height.
    const scaledWidth = kWidth * Math.ceil(width / kWidth);
    const scaledHeight = kHeight * Math.ceil(height / kHeight);
    if (this.scaled.width !== scaledWidth || this.scaled.height !== scaledHeight) {
      this.scaled.width = scaledWidth;
      this.scaled.height = scaledHeight;
    }
    const scaledContext = this.scaled.getContext('2d');
    scaledContext.imageSmoothingEnabled = false;
    scaledContext.drawImage(this.frame, 0, 0, scaledWidth, scaledHeight);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(this.scaled, 0, 0, width, height);
  }

  ShowFrame(rgba, pointerShown) {
    this.frameImage.data.set(rgba);
    this.frameContext.putImageData(this.frameImage, 0, 0);
    this.canvas.style.cursor = pointerShown ? 'none' : '';
    this.Draw();
  }

  ToggleFullscreen() {
    if (document.fullscreenElement === this) {
      document.exitFullscreen();
    } else if (this.requestFullscreen) {
      this.requestFullscreen().catch(() => {});
    }
  }

  SetState(state, message) {
    this.dataset.state = state;
    this.message.textContent = message || '';
  }

  Fail(message) {
    this.loading = false;
    this.scripts.textContent = '';
    this.SetState('error', message);
  }

  // Opens a show from an address: a zip of its folder, or its script with its files beside it.
  // Only http and https addresses are fetched, without the page's cookies for other sites.
  async OpenUrl(address) {
    this.Stop();
    const generation = this.generation;
    let url;
    try {
      url = new URL(address, document.baseURI);
    } catch (error) {
      this.Fail(`"${address}" is not an address a show can be opened from.`);
      return;
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') {
      this.Fail(`Only http and https addresses are opened, not "${address}".`);
      return;
    }
    this.loading = true;
    this.SetState('loading', `Loading ${BaseName(url.pathname) || url.host}\u2026`);
    try {
      const bytes = await this.Fetch(url);
      if (generation !== this.generation) return;
      if (IsScript(url.pathname)) {
        await this.OpenScriptUrl(url, bytes, generation);
      } else {
        await this.OpenZip(bytes, BaseName(url.pathname) || url.href, generation);
      }
    } catch (error) {
      if (generation === this.generation) this.Fail(error.message);
    }
  }

  async Fetch(url) {
    let response;
    try {
      response = await fetch(url, { credentials: 'same-origin' });
    } catch (error) {
      throw new Error(`${url.href} could not be fetched (${error.message}).`);
    }
    if (!response.ok) throw new Error(`${url.href} could not be fetched (HTTP ${response.status}).`);
    return new Uint8Array(await response.arrayBuffer());
  }

  // A script on a web server: its pictures and font are fetched from beside it, a few at a time,
  // and no more than kScriptFilesMax of them. A server's names are case-sensitive while the show's
  // are not, so each is tried as written, in lower case and in upper case. A file that cannot be
  // had is left out; the show then says so, as it would on a PC.
  async OpenScriptUrl(url, bytes, generation) {
    const scriptName = BaseName(url.pathname);
    const files = new Map([[scriptName, bytes]]);
    const text = new TextDecoder('latin1').decode(bytes);
    const names = FilesNamedBy(text).filter((name) => AddressBeside(name) !== null);
    if (names.length > kScriptFilesMax) {
      console.warn(`vortelle: ${scriptName}: fetched the first ${kScriptFilesMax} of the files it names, ` +
        'left out:', names.splice(kScriptFilesMax));
    }
    const fetchOne = async (name) => {
      const path = SafePath(name);
      for (const variant of new Set([path, path.toLowerCase(), path.toUpperCase()])) {
        const address = AddressBeside(variant);
        if (!address) continue;
        try {
          const response = await fetch(new URL(address, url), { credentials: 'same-origin' });
          if (!response.ok) continue;
          files.set(variant, new Uint8Array(await response.arrayBuffer()));
          return;
        } catch (error) {
          // Tried the next spelling.
        }
      }
    };
    let next = 0;
    const fetcher = async () => {
      while (next < names.length && generation === this.generation) await fetchOne(names[next++]);
    };
    await Promise.all(Array.from({ length: kFetchesAtOnce }, fetcher));
    if (generation !== this.generation) return;
    this.OpenFiles(files, scriptName, scriptName);
  }

  // A zip of the show's folder, unpacked a little at a time (see zip_reader.js). Names that would
  // climb out of the show's folder are left out, and so are entries too large for a show.
  async OpenZip(bytes, name, generation) {
    let unpacked;
    try {
      unpacked = await ReadZip(bytes, () => generation === this.generation);
    } catch (error) {
      if (generation === this.generation) {
        this.Fail(`${name} cannot be read as a zip archive (${error.message || error}).`);
      }
      return;
    }
    if (!unpacked || generation !== this.generation) return;
    const files = new Map();
    const refused = [];
    for (const [entryName, data] of unpacked.files) {
      const path = SafePath(entryName);
      if (path) files.set(path, data); else refused.push(entryName);
    }
    if (refused.length) {
      console.warn(`vortelle: ${name}: left out names that point outside the show's folder:`, refused);
    }
    if (unpacked.tooLarge.length) {
      console.warn(`vortelle: ${name}: left out entries larger than ${kZipEntryCap} bytes:`, unpacked.tooLarge);
    }
    this.OpenFiles(files, name);
  }

  // Files picked or dropped: one zip, or the files of a show's folder.
  async OpenFileList(list) {
    const picked = [...list];
    if (picked.length === 1 && !IsScript(picked[0].name)) {
      this.Stop();
      const generation = this.generation;
      await this.OpenZip(new Uint8Array(await picked[0].arrayBuffer()), picked[0].name, generation);
      return;
    }
    const files = new Map();
    for (const file of picked) {
      const path = SafePath(file.webkitRelativePath || file.name);
      if (path) files.set(path, new Uint8Array(await file.arrayBuffer()));
    }
    this.Stop();
    this.OpenFiles(files, picked.length ? DirName(picked[0].webkitRelativePath || '') || 'the files' : 'the files');
  }

  // What was dropped: a zip, files, or a folder (read through its entries).
  async OpenDrop(transfer) {
    const entries = [...transfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry())
      .filter(Boolean);
    if (!entries.some((entry) => entry.isDirectory)) {
      this.OpenFileList(transfer.files);
      return;
    }
    const files = new Map();
    const readEntry = async (entry, prefix) => {
      if (entry.isFile) {
        const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
        const path = SafePath(prefix + file.name);
        if (path) files.set(path, new Uint8Array(await file.arrayBuffer()));
        return;
      }
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (!batch.length) break;
        for (const child of batch) await readEntry(child, `${prefix}${entry.name}/`);
      }
    };
    for (const entry of entries) await readEntry(entry, '');
    this.Stop();
    this.OpenFiles(files, entries[0].name);
  }

  // A show's files, by path: plays its script, or lists the scripts when there are several.
  OpenFiles(files, what, chosen) {
    this.loading = false;
    const clash = FileAndFolder(files.keys());
    if (clash) {
      this.Fail(`${what} holds a file and a folder both named ${clash}.`);
      return;
    }
    const scripts = [...files.keys()].filter(IsScript).sort();
    if (!scripts.length) {
      this.Fail(`${what} holds no show script (a .SPT file).`);
      return;
    }
    const wanted = chosen || this.getAttribute('script');
    if (wanted) {
      const match = scripts.find((path) => path.toUpperCase() === wanted.toUpperCase()) ||
        scripts.find((path) => BaseName(path).toUpperCase() === BaseName(wanted).toUpperCase());
      if (match) {
        this.Play(files, match);
        return;
      }
    }
    if (scripts.length === 1) {
      this.Play(files, scripts[0]);
      return;
    }
    this.SetState('choosing', `${what} holds ${scripts.length} shows. Which one?`);
    this.scripts.textContent = '';
    for (const path of scripts) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = path;
      button.addEventListener('click', () => this.Play(files, path));
      this.scripts.appendChild(button);
    }
  }

  // Asks the show playing to stop; its instance is dropped once it has.
  Stop() {
    ++this.generation;
    if (this.run) {
      this.run.module.vortelleStopWanted = true;
      this.run = null;
    }
  }

  // The moment of the `start` attribute, in microseconds (0 without one). A moment that is not
  // one opens the show at its start.
  StartAttributeUs() {
    const start = this.getAttribute('start');
    if (start === null || start === '') return 0;
    const us = ParseMoment(start);
    if (us === null) {
      console.warn(`vortelle: start="${start}": give seconds (such as 83 or 83.5) or m:ss (1:23); ` +
        'playing from the start');
      return 0;
    }
    return us;
  }

  // The module's calls to the page about seeking, for the show of `current`.
  SeekHooks(current) {
    return {
      vortellePaused: false,
      vortelleRate: this.rate,
      vortelleLength: (us) => { if (current()) this.lengthUs = us; },
      vortelleChapter: (us, line, text) => { if (current()) this.chapters.push({ us, line, text }); },
      vortellePosition: (us) => {
        if (!current()) return;
        this.positionUs = us;
        if (!this.dragging) this.ShowPosition(us);
      },
      vortellePausedChanged: () => { if (current()) this.SetPaused(true); },
      vortelleArrived: (us) => {
        if (!current()) return;
        this.positionUs = us;
        this.UpdateBar();
        const ms = performance.now() - this.seekStartedMs;
        this.dispatchEvent(new CustomEvent('vortelle-seeked', { detail: { us, ms } }));
      },
    };
  }

  // The length and the chapters for the bar, from a dry run of the show on the virtual clock.
  MapShow(module, directory, script) {
    const started = performance.now();
    try {
      module.ccall('vortelle_map', null, ['string', 'string'], [directory, script]);
      this.mapMs = performance.now() - started;
    } catch (error) {
      console.warn(`vortelle: the show's length and chapters are not known (${error.message || error})`);
    }
    this.ShowChapters();
    this.UpdateBar();
    this.bar.hidden = false;
  }

  async Play(files, scriptPath, startUs = this.StartAttributeUs()) {
    this.Stop();
    const generation = this.generation;
    this.lastShow = { files, script: scriptPath };
    this.scripts.textContent = '';
    this.SetState('loading', 'Starting\u2026');
    const tickAttribute = this.getAttribute('frame-tick');
    const frameTick = tickAttribute !== null && /^\d+$/.test(tickAttribute) ? Number(tickAttribute) : -1;
    const current = () => generation === this.generation;
    this.lengthUs = 0;
    this.chapters = [];
    this.positionUs = startUs;
    this.paused = false;
    this.seekStartedMs = performance.now();
    this.bar.hidden = true;
    let module;
    try {
      module = await VortelleCore({
        instantiateWasm: (imports, receive) => {
          CompileOnce().then((compiled) => WebAssembly.instantiate(compiled, imports))
            .then((instance) => receive(instance))
            .catch((error) => { if (generation === this.generation) this.Fail(`The player could not start: ${error.message}`); });
          return {};
        },
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        vortelleFrame: (rgba, pointerShown) => {
          if (generation === this.generation) this.ShowFrame(rgba, pointerShown);
        },
        vortelleToggleFullscreen: () => this.ToggleFullscreen(),
        ...this.SeekHooks(current),
        vortelleFinished: (exitCode, how, figures) => {
          if (generation === this.generation) this.Finished(exitCode, how, figures, frameTick);
        },
      });
    } catch (error) {
      if (generation === this.generation) this.Fail(`The player could not start: ${error.message || error}`);
      return;
    }
    if (generation !== this.generation) return;
    const unwritten = WriteShowFiles(module.FS, files);
    if (unwritten) {
      this.Fail(`The show's files could not be set up: ${unwritten}.`);
      return;
    }
    const directory = `/show/${DirName(scriptPath)}`;
    if (frameTick < 0) this.MapShow(module, directory, BaseName(scriptPath));
    this.run = { module, generation };
    this.SetState('playing', '');
    if (frameTick < 0 && (document.activeElement === document.body || !document.activeElement)) {
      this.focus({ preventScroll: true });
    }
    try {
      await module.ccall('vortelle_play', 'number',
        ['string', 'string', 'string', 'string', 'number', 'number'],
        [directory, BaseName(scriptPath), `#${this.id}`, `#${this.canvas.id}`, frameTick, startUs],
        { async: true });
    } catch (error) {
      if (generation === this.generation) this.Fail(`The player stopped: ${error.message || error}`);
    }
    if (this.run && this.run.generation === generation) this.run = null;
  }

  Finished(exitCode, how, figures, frameTick) {
    this.dataset.exitCode = String(exitCode);
    this.dataset.how = how;
    this.figures = figures;
    if (frameTick >= 0) {
      this.SetState(exitCode === 1 && /^the show ended before/.test(how) ? 'error' : 'ended',
        `Tick ${frameTick}: ${how}.`);
    } else {
      this.SetState('ended', exitCode === 0 ? 'The show has ended.' : 'The show stopped: see its message above.');
      const again = document.createElement('button');
      again.type = 'button';
      again.className = 'vortelle-again';
      again.textContent = 'Play again';
      again.addEventListener('click', () => {
        if (this.lastShow) this.Play(this.lastShow.files, this.lastShow.script, 0);
      });
      this.message.appendChild(again);
    }
    this.dispatchEvent(new CustomEvent('vortelle-ended', { detail: { exitCode, how, figures } }));
  }
}

if (!customElements.get('vortelle-player')) customElements.define('vortelle-player', VortellePlayer);
