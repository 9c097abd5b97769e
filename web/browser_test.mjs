// The browser build played in a real browser: Debian's chromium, driven by
// playwright-core, on a phone-sized touch screen, with the page served on
// 127.0.0.1. Usage: node web/browser_test.mjs build-web/site [screenshot folder]
//
// - One browser profile for the whole run (a fresh folder), so a reload
//   finds what the game kept in IndexedDB.
// - The game is asked where its buttons and the runner are and what its
//   walls hold (stackrun_query); every input is a touch event, as a finger
//   makes it. The runs are played well (playWell), so no test hangs on a
//   straight run surviving the level's content.
// - Prints "N passed, N failed" at the end; exits 1 when any failed.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';
import { makeSite, firstVisitTarget } from './make_site.mjs';

const site = process.argv[2] || 'build-web/site';
const shots = process.argv[3] || fs.mkdtempSync(path.join(os.tmpdir(), 'stackrun-shots-'));
fs.mkdirSync(shots, { recursive: true });

let passed = 0, failed = 0;

// STACKRUN_BROWSER_ONLY=REGEX runs only the checks whose names match (the
// checks on phones of their own stand alone; the main phone's build on each other).
const only = process.env.STACKRUN_BROWSER_ONLY ? new RegExp(process.env.STACKRUN_BROWSER_ONLY) : null;

async function check(name, fn) {
  if (only && !only.test(name)) return;
  const started = Date.now();
  try {
    await fn();
    passed++;
    console.log(`ok   ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${name}: ${e && e.stack ? e.stack : e}`);
  }
}

function assert(cond, message) {
  if (!cond) throw new Error(message);
}

// ---- PNG pictures (8-bit RGB or RGBA, not interlaced: what chromium writes) --
function decodePng(buf) {
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at), type = buf.toString('ascii', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      assert(body[8] === 8 && channels && body[12] === 0, 'unexpected PNG format');
    } else if (type === 'IDAT') idat.push(body);
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, px = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = 0;
      if (filter === 1) v = a;
      else if (filter === 2) v = b;
      else if (filter === 3) v = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + v) & 255;
    }
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 4;
      px[o] = line[x * channels];
      px[o + 1] = line[x * channels + 1];
      px[o + 2] = line[x * channels + 2];
      px[o + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, px };
}

// Share of the pixels in a box (picture pixels) close to a colour.
function shareNear(img, box, rgb, tolerance = 40) {
  let near = 0, all = 0;
  for (let y = Math.max(0, box.y0); y < Math.min(img.height, box.y1); y++)
    for (let x = Math.max(0, box.x0); x < Math.min(img.width, box.x1); x++) {
      const o = (y * img.width + x) * 4;
      all++;
      if (Math.abs(img.px[o] - rgb[0]) + Math.abs(img.px[o + 1] - rgb[1]) +
          Math.abs(img.px[o + 2] - rgb[2]) <= tolerance) near++;
    }
  return all ? near / all : 0;
}

// ---- the browser -------------------------------------------------------------
const server = await serve(site, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const args = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
              '--disable-background-networking', '--disable-component-update', '--disable-sync',
              '--disable-quic', '--no-first-run', '--no-default-browser-check', '--mute-audio',
              '--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');

// Before the page's scripts: counts the page's requests for full screen and
// stands in for a phone's vibrator, so the tests can see both.
function watchPage() {
  window.stackrunWatch = { fullscreen: 0, vibrate: [] };
  for (const name of ['requestFullscreen', 'webkitRequestFullscreen', 'webkitRequestFullScreen']) {
    const original = Element.prototype[name];
    Element.prototype[name] = function (...rest) {
      window.stackrunWatch.fullscreen++;
      return original ? original.apply(this, rest) : Promise.reject(new Error('no full screen'));
    };
  }
  Object.defineProperty(Navigator.prototype, 'vibrate', {
    configurable: true,
    value: (pattern) => { window.stackrunWatch.vibrate.push(pattern); return true; },
  });
}

// A phone of this size (CSS pixels) and pixel ratio, with a browser profile
// of its own (a fresh folder, so a first launch), kept for the phone's life.
async function openPhone(spec, { route = true } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'stackrun-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.STACKRUN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    viewport: { width: spec.width, height: spec.height },
    deviceScaleFactor: spec.scale,
    hasTouch: true,
    isMobile: true,
  });
  // Nothing but the page's own address is fetched. (Routing turns the
  // browser's cache off: the phone that measures what a visit transfers
  // goes without; its page asks only its own address anyway.)
  if (route)
    await context.route('**/*', (route) =>
      route.request().url().startsWith(url) ? route.continue() : route.abort());
  await context.addInitScript(watchPage);
  const page = context.pages()[0] || await context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => logs.push('page error: ' + e.message));
  const cdp = await context.newCDPSession(page);
  return { spec, profile, context, page, logs, cdp };
}

async function closePhone(p) {
  await p.context.close();
  fs.rmSync(p.profile, { recursive: true, force: true });
}

// The helpers below play on the phone in use.
let phone, context, page, logs, cdp;
function use(p) {
  ({ context, page, logs, cdp } = p);
  phone = p.spec;
}

// Runs fn on a phone of its own, then goes back to the one in use.
async function onPhone(spec, fn, options) {
  const before = { spec: phone, context, page, logs, cdp };
  const p = await openPhone(spec, options);
  try {
    use(p);
    await fn();
  } finally {
    use(before);
    await closePhone(p);
  }
}

const main = await openPhone({ width: 360, height: 640, scale: 2 });
use(main);

async function load() {
  await page.goto(url);
  await page.waitForFunction(() => window.stackrunState === 'running' || window.stackrunState === 'failed',
                             null, { timeout: 180000 });
  const state = await page.evaluate(() => window.stackrunState);
  assert(state === 'running', 'the game did not start: ' + logs.slice(-5).join(' | '));
}

async function query(p = '') {
  return page.evaluate((p) => JSON.parse(window.stackrun.ccall('stackrun_query', 'string', ['string'], [p])), p);
}

async function waitFor(what, fn, seconds) {
  const until = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < until) {
    last = await fn();
    if (last) return last;
    await page.waitForTimeout(200);
  }
  throw new Error('timed out waiting for ' + what + '; last summary: ' +
                  JSON.stringify((await query()).summary) + '; console: ' + logs.slice(-5).join(' | '));
}

// Canvas pixels to page (CSS) pixels.
async function toPage(point) {
  const r = await page.evaluate(() => {
    const c = document.getElementById('canvas'), b = c.getBoundingClientRect();
    return { x: b.left, y: b.top, sx: b.width / c.width, sy: b.height / c.height };
  });
  return { x: r.x + point[0] * r.sx, y: r.y + point[1] * r.sy };
}

async function touch(type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: 1 })) });
}

async function tapAt(canvasPoint) {
  const p = await toPage(canvasPoint);
  await touch('touchStart', [p]);
  await page.waitForTimeout(60);
  await touch('touchEnd', []);
}

// A finger that goes down, slides in steps, holds and lifts.
async function slide(from, to, steps = 10, hold = 400) {
  await touch('touchStart', [from]);
  for (let i = 1; i <= steps; i++) {
    await touch('touchMove', [{ x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps }]);
    await page.waitForTimeout(40);
  }
  await page.waitForTimeout(hold);
  await touch('touchEnd', []);
}

// A button is tapped once it shows and no ad lies over the game (an
// interstitial may come up at any time; it ends by itself).
async function tapObject(objectPath) {
  const q = await waitFor(objectPath, async () => {
    const r = await query(objectPath), o = r.object;
    return !r.fullScreenAd && o && o.active && o.screen ? o : null;
  }, 60);
  await tapAt(q.screen);
}

async function screenshot(name) {
  const file = path.join(shots, name + '.png');
  const buf = await page.screenshot({ path: file });
  return decodePng(buf);
}

const summary = async () => (await query()).summary;

// The page's visibility as a phone sets it when the player switches apps
// (headless chromium keeps its tabs visible, so the test sets it).
async function setVisibility(state) {
  await page.evaluate((state) => {
    if (state === 'visible') {
      delete document.visibilityState;
      delete document.hidden;
    } else {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    }
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
}

const soundStates = () => page.evaluate(() => (window.stackrunAudio || []).map((c) => c.state));

// Two rects [left, top, right, bottom] share no pixel.
const apart = (a, b) => a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];

// Share of a colour inside a widget's rect (canvas pixels) on a screenshot.
async function shareInRect(img, rect, rgb, tolerance) {
  const a = await toPage([rect[0], rect[1]]), b = await toPage([rect[2], rect[3]]);
  const s = phone.scale;
  return shareNear(img, { x0: Math.round(a.x * s), y0: Math.round(a.y * s),
                          x1: Math.round(b.x * s), y1: Math.round(b.y * s) }, rgb, tolerance);
}

// Loads the page and waits, frame by frame, until an object shows (by
// default the privacy panel's accept button, ready for a tap); returns the
// milliseconds since the page was asked for, -1 when the page failed.
async function timeToShow(objectPath = 'Canvas/PP/Box/AcceptBtn') {
  await page.goto(url);
  return page.waitForFunction((objectPath) => {
    if (window.stackrunState === 'failed') return -1;
    if (window.stackrunState !== 'running' || !window.stackrun) return false;
    const r = JSON.parse(window.stackrun.ccall('stackrun_query', 'string', ['string'], [objectPath]));
    return !r.fullScreenAd && r.object && r.object.active ? performance.now() : false;
  }, objectPath, { polling: 'raf', timeout: 180000 }).then((h) => h.jsonValue());
}

// The offline copy: the cache the service worker fills, by name, with the
// paths it holds; once the worker is active and the cache has every file.
async function offlineCopy(files) {
  return waitFor('the offline copy', () => page.evaluate(async (files) => {
    const reg = await navigator.serviceWorker.getRegistration();
    if (!reg || !reg.active || reg.active.state !== 'activated' || reg.installing || reg.waiting) return null;
    const out = {};
    for (const name of await caches.keys()) {
      const keys = await (await caches.open(name)).keys();
      out[name] = keys.map((k) => new URL(k.url).pathname.slice(1));
    }
    const all = Object.values(out).flat();
    return files.every((f) => all.includes(f)) ? out : null;
  }, files), 60);
}

async function activeObject(objectPath, seconds = 60) {
  return waitFor(objectPath, async () => {
    const r = await query(objectPath), o = r.object;
    return !r.fullScreenAd && o && o.active && o.rect ? o : null;
  }, seconds);
}

// ---- a player who picks well ---------------------------------------------------
// Reads the level's walls, pickups and gambling walls from the running game
// and steers with one finger: to the side of each math wall that leaves more
// cash, onto the pickups that add and round the ones that take, and splits
// each bet, right first, then left. Content changes do not break it: it reads
// what the level holds now.
const cashOps = ['AddCash', 'SubtructCash', 'MultiplayCash', 'DivideCash'];
function applyCash(type, value, cash) {
  if (type === 'AddCash') return cash + value;
  if (type === 'SubtructCash') return cash - value;
  if (type === 'MultiplayCash') return cash * value;
  return value ? Math.trunc(cash / value) : cash;
}

async function trackEvents(levelPath) {
  const level = (await query(levelPath)).object;
  assert(level && level.active, levelPath + ' is not in play');
  const events = [];
  for (const child of level.children) {
    const o = (await query(levelPath + '/' + child.name)).object;
    if (!o) continue;
    const [x, , z] = o.position;
    const pile = o.components.find((c) => c.type === 'CashController');
    for (const c of o.components) {
      if (c.type === 'MathWall')
        events.push({ kind: 'wall', name: child.name, z, left: c.LeftSide, right: c.RightSide });
      else if (c.type === 'GamblingWall') events.push({ kind: 'gamble', name: child.name, z });
      else if (cashOps.includes(c.type) && c.StandAlone && !c.AddCashInMain)
        // A pile of bills adds what it holds.
        events.push({ kind: 'pickup', name: child.name, x, z, type: c.type,
                      value: pile ? pile.totalCash : c.XValue });
    }
  }
  assert(events.length > 0, levelPath + ' has no walls or pickups');
  return events.sort((a, b) => a.z - b.z);
}

// Where the runner should be for the event ahead, with `cash` in hand.
function lane(e, cash) {
  if (e.kind === 'wall') {
    const left = applyCash(e.left.type, e.left.XValue, cash);
    const right = applyCash(e.right.type, e.right.XValue, cash);
    return left > right ? -1 : 1;
  }
  if (e.kind === 'pickup') {
    if (applyCash(e.type, e.value, cash) > cash) return e.x;
    return Math.abs(e.x) < 0.6 ? 1.4 : -e.x;  // a lane clear of it
  }
  return 0;
}

// Plays the run of the level in play until `done()` says so, meeting
// `events` (trackEvents, read before the run: the walls draw their sides when
// the level loads); the finger goes down in the lower middle of the screen and
// stays down.
async function playWell(events, done, seconds = 200) {
  const w = phone.width * phone.scale, h = phone.height * phone.scale;
  const canvasWidth = (await toPage([w, 0])).x - (await toPage([0, 0])).x;
  const down = await toPage([w * 0.5, h * 0.7]);
  let next = 0, bet = null, offset = 0, pressed = false;
  const until = Date.now() + seconds * 1000;
  try {
    while (Date.now() < until) {
      if (await done()) return;
      const q = await query('Player');
      // An ad over the game takes the finger; it goes down again after it.
      if (q.fullScreenAd || !pressed) {
        if (pressed) await touch('touchEnd', []);
        pressed = !q.fullScreenAd;
        if (pressed) await touch('touchStart', [down]);
        offset = 0;
        await page.waitForTimeout(30);
        continue;
      }
      const s = q.summary;
      const pos = q.object.position;
      assert(s.outcome !== 'fail', `the run failed at z ${pos[2].toFixed(1)} with the level's ` +
             `good choices; events: ${events.map((e) => e.name).join(' ')}`);
      const runner = q.object.components.find((c) => c.type === 'PlayerMovement');
      let want;
      if (runner && runner.CanAim) {
        // Betting: the hand drains onto the side faced; face right until
        // half is staked (a fifth of a second early, for the turn), then left.
        if (!bet) bet = { cash: s.carriedCash };
        const rate = Math.max(bet.cash / 5, 30);
        want = s.carriedCash > bet.cash / 2 + 0.2 * rate ? 0.1 : -0.1;
      } else {
        bet = null;
        while (next < events.length && events[next].z < pos[2] - 0.5) next++;
        const target = next < events.length ? lane(events[next], s.carriedCash) : 0;
        want = Math.max(-0.3, Math.min(0.3, (target - pos[0]) * 0.04));
      }
      if (Math.abs(want - offset) > 0.002) {
        offset = want;
        await touch('touchMove', [{ x: down.x + offset * canvasWidth, y: down.y }]);
      }
      await page.waitForTimeout(30);
    }
    throw new Error('the run did not get there in ' + seconds + ' s; last summary: ' +
                    JSON.stringify(await summary()));
  } finally {
    if (pressed) await touch('touchEnd', []);
  }
}

// Taps the screen until the run starts (the tap that starts it may meet an ad).
async function tapToRun() {
  const w = phone.width * phone.scale, h = phone.height * phone.scale;
  await waitFor('the run', async () => {
    if ((await summary()).outcome === 'running' && (await query('Canvas/GamePlay')).object?.active)
      return true;
    if (!(await query()).fullScreenAd) await tapAt([w * 0.5, h * 0.3]);
    await page.waitForTimeout(500);
    return false;
  }, 60);
}

try {
  await check('first launch shows the privacy panel', async () => {
    await load();
    const pp = await waitFor('the privacy panel', async () => {
      const o = (await query('Canvas/PP/Box/AcceptBtn')).object;
      return o && o.active ? o : null;
    }, 60);
    await page.waitForTimeout(500);
    const img = await screenshot('1-privacy');
    // The white panel round the middle of the screen, the green accept button under it.
    const s = phone.scale, cx = Math.round(img.width / 2);
    const btn = await toPage(pp.screen);
    const by = Math.round(btn.y * s), bx = Math.round(btn.x * s);
    const white = shareNear(img, { x0: cx - 60, x1: cx + 60, y0: by - 230, y1: by - 190 }, [255, 255, 255]);
    const green = shareNear(img, { x0: bx - 160, x1: bx - 125, y0: by - 8, y1: by + 8 }, [0x3f, 0xbf, 0x4f], 60);
    assert(white > 0.5, `the panel is not white where expected (${(white * 100).toFixed(0)}% white)`);
    assert(green > 0.5, `no green accept button at its place (${(green * 100).toFixed(0)}% green)`);
  });

  await check('accepting by a touch tap loads the game', async () => {
    await tapObject('Canvas/PP/Box/AcceptBtn');
    await waitFor('the game scene', async () => (await summary()).sceneIndex === 1, 60);
    await waitFor('the main menu', async () => {
      const o = (await query('Canvas/MainMenu')).object;
      return o && o.active;
    }, 60);
    await page.waitForTimeout(800);
    await screenshot('2-menu');
  });

  let coinsBefore = 0, level1 = null;
  await check('a touch drag steers the runner', async () => {
    coinsBefore = (await summary()).coins;
    const w = phone.width * phone.scale, h = phone.height * phone.scale;
    const s = await summary();
    level1 = await trackEvents('Levels/' + s.level);
    await tapToRun();
    // One way, then the other, ending on the side the first wall wants.
    const good = lane(level1[0], s.carriedCash) < 0 ? -1 : 1;
    const middle = await toPage([w * 0.5, h * 0.7]);
    for (const side of [-good, good]) {
      const x0 = (await query('Player')).object.position[0];
      const to = await toPage([w * (0.5 + 0.4 * side), h * 0.7]);
      await slide(middle, to, 6, 200);
      const x1 = (await query('Player')).object.position[0];
      assert((x1 - x0) * side > 0.5, `the runner did not move ${side > 0 ? 'right' : 'left'} ` +
             `(x ${x0.toFixed(2)} to ${x1.toFixed(2)})`);
    }
    await screenshot('3-steered');
  });

  let coinsAfter = 0;
  await check('the level runs to its end screen', async () => {
    assert(level1, 'level 1 was not started');
    await playWell(level1, async () => ['complete', 'fail'].includes((await summary()).outcome));
    const end = await summary();
    assert(end.outcome === 'complete', 'level 1 ended in ' + end.outcome);
    await waitFor('the reward button', async () => {
      const r = await query('Canvas/LevelComplete/RewardBar/MultiBtn');
      return !r.fullScreenAd && r.object && r.object.active;
    }, 60);
    await page.waitForTimeout(1500);
    await screenshot('4-complete');
    await tapObject('Canvas/LevelComplete/RewardBar/MultiBtn');
    await waitFor('the coins of the reward', async () => (await summary()).coins > coinsBefore, 60);
    await page.waitForTimeout(2000);  // saved, and copied to IndexedDB
    coinsAfter = (await summary()).coins;
    await waitFor('the data folder kept in IndexedDB',
                  async () => (await page.evaluate(() => window.stackrunSaved || 0)) > 0, 20);
  });

  await check('a reload skips the privacy panel and keeps the coins', async () => {
    await load();
    await waitFor('the game scene', async () => (await summary()).sceneIndex === 1, 60);
    const pp = (await query('Canvas/PP')).object;
    assert(!pp || !pp.active, 'the privacy panel is shown again');
    const s = await summary();
    assert(s.coins === coinsAfter, `coins ${s.coins} after the reload, ${coinsAfter} before`);
    assert(s.levelNo >= 1, 'the next level was not kept (levelNo ' + s.levelNo + ')');
    await page.waitForTimeout(800);
    await screenshot('5-reloaded');
  });
  await check('the review field takes typing through the page\'s input element', async () => {
    // The first level played, the rate-us dialog greets the player.
    const field = await activeObject('Canvas/RatePanel/Box/RatePanel/Review', 20);
    const text = async () =>
      (await query('Canvas/RatePanel/Box/RatePanel/Review')).object.components.find((c) => c.type === 'InputField').text;
    const focus = () => page.evaluate(() => {
      const e = document.activeElement, cs = getComputedStyle(e), r = e.getBoundingClientRect();
      return { id: e.id, tag: e.tagName, hidden: Number(cs.opacity) === 0 && r.width <= 2 && r.height <= 2 };
    });
    assert((await focus()).tag !== 'INPUT', 'an input element has the focus before the field is tapped');
    await tapAt(field.screen);
    const f = await waitFor('the page\'s input element focused', async () => {
      const f = await focus();
      return f.tag === 'INPUT' ? f : null;
    }, 10);
    assert(f.hidden, 'the input element can be seen: ' + JSON.stringify(f));
    await page.keyboard.type('Great game!');
    await waitFor('the typed text', async () => (await text()) === 'Great game!', 10);
    for (let i = 0; i < 6; i++) await page.keyboard.press('Backspace');
    await waitFor('the text after deleting', async () => (await text()) === 'Great', 10);
    // A phone's keyboard often sends words whole, without key events.
    await page.keyboard.insertText(' fun 🎉');
    await waitFor('the inserted text', async () => (await text()) === 'Great fun 🎉', 10);
    await page.keyboard.press('Enter');
    await waitFor('the typing ended', async () => (await focus()).tag !== 'INPUT', 10);
    await page.keyboard.type('lost');
    await page.waitForTimeout(300);
    assert((await text()) === 'Great fun 🎉', 'typing after enter reached the field: ' + (await text()));
    await screenshot('5-review');
  });

  await check('a hidden tab is silent, and sound comes back when it shows', async () => {
    assert((await soundStates()).includes('running'), 'no sound output running: ' + (await soundStates()));
    await setVisibility('hidden');
    try {
      await waitFor('the sound output suspended', async () =>
        (await soundStates()).every((st) => st !== 'running'), 10);
    } finally {
      await setVisibility('visible');
    }
    await waitFor('the sound output running again', async () =>
      (await soundStates()).includes('running'), 10);
  });

  await check('a store level shows customers', async () => {
    // The saved game moves on to level 3, a store level, and the page reloads.
    await page.evaluate(() => new Promise((resolve, reject) => {
      const FS = window.stackrun.FS;
      const settings = JSON.parse(FS.readFile('/data/settings.json', { encoding: 'utf8' }));
      Object.assign(settings.ints, { LevelNo: 2, VisibleLevelId: 2, IsRated: 1 });
      FS.writeFile('/data/settings.json', JSON.stringify(settings));
      FS.syncfs(false, (err) => (err ? reject(err) : resolve()));
    }));
    await load();
    await waitFor('level 3', async () => (await summary()).levelNo === 2, 60);
    await page.waitForTimeout(800);
    const events = await trackEvents('Levels/' + (await summary()).level);
    await tapToRun();
    const customersIn = async () => {
      const o = (await query('IdleGame/Store/Customers')).object;
      return o && o.active && o.children.length > 0 ? o.children : null;
    };
    await playWell(events, customersIn);
    const customers = await customersIn();
    // They walk (the navigation mesh works): the first one moves.
    await page.waitForTimeout(1500);
    const later = (await query('IdleGame/Store/Customers')).object.children;
    const first = later.find((c) => c.name === customers[0].name);
    const moved = first && Math.hypot(first.position[0] - customers[0].position[0],
                                      first.position[2] - customers[0].position[2]) > 0.2;
    await screenshot('6-store');
    assert(moved, 'the first customer stands still: ' + JSON.stringify([customers[0], first]));
  });

  await check('on a tall phone the stick\'s ring leaves DONE clear and DONE takes the tap', async () => {
    // 390 x 844, the shape of a 1170 x 2532 phone, where the ring once lay over DONE.
    await page.setViewportSize({ width: 390, height: 844 });
    try {
      await waitFor('the canvas at the new size', async () =>
        page.evaluate(() => document.getElementById('canvas').width === 780), 20);
      await page.waitForTimeout(500);
      const done = await activeObject('Canvas/IdleGameScreen/DoneButton');
      const ring = await activeObject('Canvas/IdleGameScreen/Joystick');
      const screen = (await query()).screen;
      assert(screen[0] === 780 && screen[1] === 1688, 'the game lays out for ' + screen.join(' x '));
      assert(apart(done.rect, ring.rect), `the ring ${ring.rect.join(' ')} covers DONE ${done.rect.join(' ')}`);
      await screenshot('6-store-tall');
      // DONE's corner nearest the stick.
      await tapAt([done.rect[0] + 6, done.rect[1] + 6]);
      await waitFor('the level complete', async () => (await summary()).outcome === 'complete', 20);
    } finally {
      await page.setViewportSize({ width: phone.width, height: phone.height });
    }
  });

  await check('a second tab says the game is open in another and leaves the saves alone', async () => {
    const second = await context.newPage();
    const fetched = [];
    second.on('request', (r) => fetched.push(r.url()));
    try {
      await second.goto(url);
      await second.waitForFunction(() => window.stackrunState === 'failed', null, { timeout: 30000 });
      const text = await second.evaluate(() => document.getElementById('status').textContent);
      assert(/already open in another tab/.test(text), 'the message does not say so: ' + text);
      const game = fetched.filter((u) => /stackrun\.[0-9a-f]+\.(wasm|data|js)$/.test(u));
      assert(game.length === 0, 'the game was downloaded anyway: ' + game.join(' '));
      assert(await page.evaluate(() => window.stackrunState) === 'running', 'the first tab stopped');
    } finally {
      await second.close();
    }
  });

  await check('without WebGL 2 the page says so, readably', async () => {
    const bare = await context.newPage();
    const fetched = [];
    bare.on('request', (r) => fetched.push(r.url()));
    try {
      // A browser that offers no WebGL 2 (or has it turned off).
      await bare.addInitScript(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
          return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
        };
      });
      await bare.goto(url);
      await bare.waitForFunction(() => window.stackrunState === 'failed', null, { timeout: 30000 });
      const look = await bare.evaluate(() => {
        const el = document.getElementById('status'), r = el.getBoundingClientRect();
        const cs = getComputedStyle(el);
        return { text: el.textContent, box: [r.left, r.top, r.right, r.bottom],
                 size: parseFloat(cs.fontSize), clipped: el.scrollWidth > el.clientWidth,
                 shown: cs.visibility !== 'hidden' && cs.display !== 'none' && Number(cs.opacity) > 0.9 };
      });
      assert(/needs WebGL 2/.test(look.text), 'the message does not name WebGL 2: ' + look.text);
      assert(look.shown, 'the message is hidden');
      assert(look.size >= 14, `the message is set in ${look.size}px type`);
      assert(!look.clipped && look.box[0] >= 0 && look.box[1] >= 0 && look.box[2] <= phone.width &&
             look.box[3] <= phone.height, 'the message runs off the screen: ' + JSON.stringify(look.box));
      // Light letters on the dark cover: in the message's box some pixels are
      // near white, and most are the cover's colour.
      const file = path.join(shots, '7-no-webgl2.png');
      const img = decodePng(await bare.screenshot({ path: file }));
      const s = phone.scale, box = { x0: Math.round(look.box[0] * s), y0: Math.round(look.box[1] * s),
                                     x1: Math.round(look.box[2] * s), y1: Math.round(look.box[3] * s) };
      const light = shareNear(img, box, [255, 255, 255], 120), dark = shareNear(img, box, [0x1b, 0x1f, 0x3b], 60);
      assert(light > 0.03 && dark > 0.5, `the message does not read as light on dark ` +
             `(${(light * 100).toFixed(0)}% light, ${(dark * 100).toFixed(0)}% background)`);
      const game = fetched.filter((u) => /stackrun\.[0-9a-f]+\.(wasm|data|js)$/.test(u));
      assert(game.length === 0, 'the game was downloaded anyway: ' + game.join(' '));
    } finally {
      await bare.close();
    }
  });

  await check('a first visit and a second are small, and the game starts offline', () => onPhone(
    { width: 360, height: 640, scale: 2 }, async () => {
      const figures = {};
      server.bytesSent = 0;
      figures.firstMs = await timeToShow();
      assert(figures.firstMs > 0, 'the game did not start: ' + logs.slice(-5).join(' | '));
      const files = JSON.parse(fs.readFileSync(path.join(site, 'sw.js'), 'utf8').match(/const FILES = (.*);/)[1]);
      const copy = await offlineCopy(files);
      assert(Object.keys(copy).length === 1, 'more than one cache: ' + Object.keys(copy).join(' '));
      await page.waitForTimeout(500);
      figures.firstBytes = server.bytesSent;

      // The manifest and its icons, and the tab's icon.
      const install = await page.evaluate(async () => {
        const link = document.querySelector('link[rel=manifest]');
        const manifest = await (await fetch(link.href)).json();
        const size = (src) => new Promise((resolve) => {
          const img = new Image();
          img.onload = () => resolve(img.naturalWidth + 'x' + img.naturalHeight);
          img.onerror = () => resolve('broken');
          img.src = new URL(src, link.href).href;
        });
        const icons = [];
        for (const icon of manifest.icons) icons.push([icon.sizes, await size(icon.src)]);
        return { manifest, icons, favicon: await size(document.querySelector('link[rel=icon]').href) };
      });
      const m = install.manifest;
      assert(m.name === 'Stack Run' && m.orientation === 'portrait' && m.theme_color === '#1b1f3b' &&
             m.start_url && m.display, 'the manifest lacks what an install needs: ' + JSON.stringify(m));
      for (const want of ['192x192', '512x512'])
        assert(install.icons.some(([sizes, got]) => sizes === want && got === want),
               'no ' + want + ' icon: ' + JSON.stringify(install.icons));
      assert(install.favicon === '32x32', 'the tab\'s icon is ' + install.favicon);

      const before = server.bytesSent;
      figures.secondMs = await timeToShow();
      await page.waitForTimeout(1000);
      figures.secondBytes = server.bytesSent - before;
      console.log(`     first visit ${(figures.firstBytes / 1e6).toFixed(2)} MB, privacy panel tappable after ` +
                  `${(figures.firstMs / 1000).toFixed(2)} s; second visit ${(figures.secondBytes / 1e3).toFixed(1)} KB, ` +
                  `${(figures.secondMs / 1000).toFixed(2)} s`);
      assert(figures.firstBytes < firstVisitTarget, `the first visit transferred ${figures.firstBytes} bytes`);
      assert(figures.secondBytes < 50e3, `the second visit transferred ${figures.secondBytes} bytes`);
      // Generous: a slow, busy machine still passes; the figure above is the measure.
      assert(figures.firstMs < 15000, `the privacy panel took ${figures.firstMs} ms`);

      // No network: the page and the game come from the offline copy, and it plays.
      await context.setOffline(true);
      try {
        assert((await timeToShow()) > 0, 'the game did not start offline');
        await tapObject('Canvas/PP/Box/AcceptBtn');
        await waitFor('the game scene, offline', async () => (await summary()).sceneIndex === 1, 60);
      } finally {
        await context.setOffline(false);
      }

      // A new build: the page and the offline copy are the new build's
      // alone, online and then offline.
      const build2 = fs.mkdtempSync(path.join(os.tmpdir(), 'stackrun-build2-'));
      const site2 = fs.mkdtempSync(path.join(os.tmpdir(), 'stackrun-site2-'));
      const siteNames = JSON.parse(fs.readFileSync(path.join(site, 'index.html'), 'utf8').match(/\/\*site\*\/(.*?)\/\*site\*\//)[1]);
      try {
        for (const role of ['wasm', 'data'])
          fs.copyFileSync(path.join(site, siteNames[role].name), path.join(build2, 'stackrun.' + role));
        fs.writeFileSync(path.join(build2, 'stackrun.js'),
                         fs.readFileSync(path.join(site, siteNames.js.name), 'utf8') + '\n// the next build\n');
        const next = makeSite(build2, site2, { fast: true, quiet: true });
        assert(next.names.js !== siteNames.js.name, 'the new build has the old name');
        server.root = site2;
        const scriptName = () => page.evaluate(() =>
          [...document.scripts].map((s) => s.getAttribute('src')).find((s) => s && /^stackrun\./.test(s)));
        assert((await timeToShow('Canvas/MainMenu')) > 0, 'the new build did not start');
        assert((await scriptName()) === next.names.js, 'the page runs ' + (await scriptName()));
        const files2 = JSON.parse(fs.readFileSync(path.join(site2, 'sw.js'), 'utf8').match(/const FILES = (.*);/)[1]);
        const copy2 = await offlineCopy(files2);
        const old = new Set(files);
        assert(Object.keys(copy2).length === 1 && Object.keys(copy2)[0] === 'stackrun-' + next.version,
               'the caches after the new build: ' + Object.keys(copy2).join(' '));
        const mixed = Object.values(copy2).flat().filter((f) => old.has(f) && !files2.includes(f));
        assert(mixed.length === 0, 'the offline copy keeps the old build\'s ' + mixed.join(' '));
        await context.setOffline(true);
        try {
          assert((await timeToShow('Canvas/MainMenu')) > 0, 'the new build did not start offline');
          assert((await scriptName()) === next.names.js, 'offline, the page runs ' + (await scriptName()));
        } finally {
          await context.setOffline(false);
        }
      } finally {
        server.root = site;
        fs.rmSync(build2, { recursive: true, force: true });
        fs.rmSync(site2, { recursive: true, force: true });
      }
    }, { route: false }));

  // Phones at pixel ratios 1, 1.5 and 3 (at 1 the page's size is the
  // screen's, where a window of the screen's size once asked for full
  // screen): the picture fills the canvas, taps land on what is drawn, and
  // nothing asks for full screen.
  for (const scale of [1, 1.5, 3]) {
    const spec = { width: 390, height: 844, scale };
    await check(`taps land on the drawn buttons at ${spec.width} x ${spec.height}, pixel ratio ${scale}`,
                () => onPhone(spec, async () => {
      await load();
      const accept = await activeObject('Canvas/PP/Box/AcceptBtn');
      const sizes = await page.evaluate(() => {
        const c = document.getElementById('canvas'), b = c.getBoundingClientRect();
        return { w: c.width, h: c.height, cssW: b.width, cssH: b.height };
      });
      const w = Math.round(sizes.cssW * scale), h = Math.round(sizes.cssH * scale);
      assert(sizes.w === w && sizes.h === h, `the canvas is ${sizes.w} x ${sizes.h}, not ${w} x ${h}`);
      const screen = (await query()).screen;
      assert(screen[0] === w && screen[1] === h, `the game lays out for ${screen.join(' x ')}, not ${w} x ${h}`);
      await page.waitForTimeout(500);
      const img = await screenshot(`8-privacy-at-${scale}`);
      const green = await shareInRect(img, accept.rect, [0x3f, 0xbf, 0x4f], 60);
      assert(green > 0.4, `the accept button is not drawn where it takes taps (${(green * 100).toFixed(0)}% green)`);
      await tapAt(accept.screen);
      await waitFor('the main menu', async () => (await query('Canvas/MainMenu')).object?.active, 60);
      // The gear opens the settings, where the vibration switch buzzes the
      // phone when it turns on, and not when it turns off.
      const gear = await activeObject('Canvas/MainMenu/Settings/SettingsBtn');
      await tapAt(gear.screen);
      const vibration = await activeObject('Canvas/MainMenu/Settings/SettingsPanel/Box/VibrationBtn', 10);
      const s = await summary();
      assert(s.outcome !== 'running', 'the tap on the gear started the run');
      const buzzes = async () => (await page.evaluate(() => window.stackrunWatch.vibrate)).filter((v) => v > 0).length;
      const before = await buzzes();
      await tapAt(vibration.screen);
      await page.waitForTimeout(500);
      assert((await buzzes()) === before, 'the switch turned off buzzed');
      await tapAt(vibration.screen);
      await waitFor('a buzz from the switch turned on', async () => (await buzzes()) > before, 10);
      await screenshot(`8-settings-at-${scale}`);
      const fullscreen = await page.evaluate(() => window.stackrunWatch.fullscreen);
      assert(fullscreen === 0, `the page asked for full screen ${fullscreen} times`);
      const gesture = logs.filter((l) => /user gesture/i.test(l));
      assert(gesture.length === 0, 'the console says: ' + gesture[0]);
    }));
  }
} finally {
  await closePhone(main);
  server.close();
}

console.log(`screenshots: ${shots}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
