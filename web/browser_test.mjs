// The browser build played in a real browser: Debian's chromium, driven by
// playwright-core, on a phone-sized touch screen, with the page served on
// 127.0.0.1. Usage: node web/browser_test.mjs build-web/site [screenshot folder]
//
// - One browser profile for the whole run (a fresh folder), so a reload
//   finds what the game kept in IndexedDB.
// - The game is asked where its buttons and the runner are
//   (stackrun_query); every input is a touch event, as a finger makes it.
// - Prints "N passed, N failed" at the end; exits 1 when any failed.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const site = process.argv[2] || 'build-web/site';
const shots = process.argv[3] || fs.mkdtempSync(path.join(os.tmpdir(), 'stackrun-shots-'));
fs.mkdirSync(shots, { recursive: true });

const phone = { width: 360, height: 640, scale: 2 };
let passed = 0, failed = 0;

async function check(name, fn) {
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
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'stackrun-chromium-'));
const args = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
              '--disable-background-networking', '--disable-component-update', '--disable-sync',
              '--no-first-run', '--no-default-browser-check', '--mute-audio',
              '--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.STACKRUN_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args,
  viewport: { width: phone.width, height: phone.height },
  deviceScaleFactor: phone.scale,
  hasTouch: true,
  isMobile: true,
});
// Nothing but the page's own address is fetched.
await context.route('**/*', (route) =>
  route.request().url().startsWith(url) ? route.continue() : route.abort());
const page = context.pages()[0] || await context.newPage();
const logs = [];
page.on('console', (m) => logs.push(m.text()));
page.on('pageerror', (e) => logs.push('page error: ' + e.message));
const cdp = await context.newCDPSession(page);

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
async function slide(from, to, steps = 10) {
  await touch('touchStart', [from]);
  for (let i = 1; i <= steps; i++) {
    await touch('touchMove', [{ x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps }]);
    await page.waitForTimeout(40);
  }
  await page.waitForTimeout(400);
  await touch('touchEnd', []);
}

async function tapObject(objectPath) {
  const q = await waitFor(objectPath, async () => {
    const o = (await query(objectPath)).object;
    return o && o.active && o.screen ? o : null;
  }, 60);
  await tapAt(q.screen);
}

async function screenshot(name) {
  const file = path.join(shots, name + '.png');
  const buf = await page.screenshot({ path: file });
  return decodePng(buf);
}

const summary = async () => (await query()).summary;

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

  let coinsBefore = 0;
  await check('a touch drag steers the runner', async () => {
    coinsBefore = (await summary()).coins;
    const w = phone.width * phone.scale, h = phone.height * phone.scale;
    await tapAt([w * 0.5, h * 0.3]);  // tap to run
    await waitFor('the run', async () => (await summary()).outcome === 'running' &&
                  (await query('Canvas/GamePlay')).object?.active, 30);
    await page.waitForTimeout(1500);
    const x0 = (await query('Player')).object.position[0];
    // Finger down in the middle, slide right, hold, lift.
    const from = await toPage([w * 0.5, h * 0.7]), to = await toPage([w * 0.9, h * 0.7]);
    await slide(from, to);
    const x1 = (await query('Player')).object.position[0];
    await screenshot('3-steered');
    assert(x1 > x0 + 0.5, `the runner did not move right (x ${x0.toFixed(2)} to ${x1.toFixed(2)})`);
    // And back to the left.
    const left = await toPage([w * 0.1, h * 0.7]);
    await slide(to, left);
    const x2 = (await query('Player')).object.position[0];
    assert(x2 < x1 - 0.5, `the runner did not move left (x ${x1.toFixed(2)} to ${x2.toFixed(2)})`);
    // Back to the middle for the rest of the run.
    await slide(left, from, 4);
  });

  let coinsAfter = 0;
  await check('the level runs to its end screen', async () => {
    const end = await waitFor('the end of the level', async () => {
      const s = await summary();
      return s.outcome === 'complete' || s.outcome === 'fail' ? s : null;
    }, 150);
    assert(end.outcome === 'complete', 'level 1 ended in ' + end.outcome);
    const btn = await waitFor('the reward button', async () => {
      const o = (await query('Canvas/LevelComplete/RewardBar/MultiBtn')).object;
      return o && o.active ? o : null;
    }, 30);
    await page.waitForTimeout(1500);
    await screenshot('4-complete');
    await tapAt(btn.screen);
    await waitFor('the coins of the reward', async () => (await summary()).coins > coinsBefore, 30);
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
    const w = phone.width * phone.scale, h = phone.height * phone.scale;
    await page.waitForTimeout(800);
    await tapAt([w * 0.5, h * 0.3]);
    await waitFor('the run', async () => (await summary()).outcome === 'running' &&
                  (await query('Canvas/GamePlay')).object?.active, 30);
    const customers = await waitFor('customers in the store', async () => {
      const o = (await query('IdleGame/Store/Customers')).object;
      return o && o.active && o.children.length > 0 ? o.children : null;
    }, 150);
    // They walk (the navigation mesh works): the first one moves.
    await page.waitForTimeout(1500);
    const later = (await query('IdleGame/Store/Customers')).object.children;
    const moved = later.length > 0 && Math.hypot(later[0][0] - customers[0][0],
                                                 later[0][2] - customers[0][2]) > 0.2;
    await screenshot('6-store');
    assert(moved, 'the first customer stands still: ' + JSON.stringify([customers[0], later[0]]));
  });
} finally {
  await context.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

console.log(`screenshots: ${shots}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
