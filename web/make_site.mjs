// Lays out the page a browser loads, from the browser build's files:
//   node web/make_site.mjs BUILD_DIR SITE_DIR [--fast]
//
// - The game's code, its content package, the navigation library and the
//   icons are named by their content's hash (stackrun.1f2e3d4c5b6a.wasm), so
//   a browser may keep them for good and a new build never mixes with an old
//   one. index.html (written with those names), the service worker (sw.js,
//   with the list of files to keep offline) and the manifest keep their names.
// - Each file lies beside a brotli (.br) and a gzip (.gz) copy for the server
//   to send; a copy is made again only when its file changed (the hashed name
//   says so). --fast compresses quickly (for the tests' second builds).
// - Files of earlier builds are removed.
// - Prints each file's sizes and what a first visit transfers (the brotli
//   copies of what the page loads) against its target.

import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

// What a first visit may transfer, in bytes (the page and every file it loads).
export const firstVisitTarget = 1.5e6;

function hashOf(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12);
}

function compress(bytes, fast) {
  const br = zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: fast ? 4 : 11,
      [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
  const gz = zlib.gzipSync(bytes, { level: fast ? 4 : 9 });
  return { br, gz };
}

export function makeSite(buildDir, siteDir, { fast = false, quiet = false } = {}) {
  const recastDir = path.join(here, 'node_modules/@recast-navigation/wasm/dist');
  const iconsDir = path.join(here, 'icons');
  // Role: [source file, name in the site (the hash goes before the extension)].
  const sources = {
    js: [path.join(buildDir, 'stackrun.js'), 'stackrun.js'],
    wasm: [path.join(buildDir, 'stackrun.wasm'), 'stackrun.wasm'],
    data: [path.join(buildDir, 'stackrun.data'), 'stackrun.data'],
    recastJs: [path.join(recastDir, 'recast-navigation.wasm.js'), 'recast/recast-navigation.js'],
    recastWasm: [path.join(recastDir, 'recast-navigation.wasm.wasm'), 'recast/recast-navigation.wasm'],
    icon32: [path.join(iconsDir, 'icon-32.png'), 'icons/icon-32.png'],
    icon192: [path.join(iconsDir, 'icon-192.png'), 'icons/icon-192.png'],
    icon512: [path.join(iconsDir, 'icon-512.png'), 'icons/icon-512.png'],
  };
  const written = new Set();
  const sizes = {};
  fs.mkdirSync(siteDir, { recursive: true });

  // Writes a file (and its compressed copies) unless the same bytes lie there.
  function put(name, bytes) {
    const file = path.join(siteDir, name);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    written.add(name).add(name + '.br').add(name + '.gz');
    const same = fs.existsSync(file) && fs.readFileSync(file).equals(bytes) &&
                 fs.existsSync(file + '.br') && fs.existsSync(file + '.gz');
    if (!same) {
      const { br, gz } = compress(bytes, fast);
      fs.writeFileSync(file + '.br', br);
      fs.writeFileSync(file + '.gz', gz);
      fs.writeFileSync(file, bytes);
    }
    sizes[name] = { raw: bytes.length, br: fs.statSync(file + '.br').size, gz: fs.statSync(file + '.gz').size };
  }

  const names = {};
  for (const [role, [source, name]] of Object.entries(sources)) {
    const bytes = fs.readFileSync(source);
    const ext = path.extname(name);
    names[role] = name.slice(0, -ext.length) + '.' + hashOf(bytes) + ext;
    put(names[role], bytes);
  }

  // The manifest: the game as an app on a phone's home screen.
  const manifest = {
    id: './',
    name: 'Stack Run',
    short_name: 'Stack Run',
    description: 'Carry a stack of cash through math gates and gambling walls.',
    start_url: './',
    scope: './',
    display: 'fullscreen',
    orientation: 'portrait',
    background_color: '#1b1f3b',
    theme_color: '#1b1f3b',
    icons: [
      { src: names.icon192, sizes: '192x192', type: 'image/png', purpose: 'any' },
      { src: names.icon512, sizes: '512x512', type: 'image/png', purpose: 'any' },
      { src: names.icon512, sizes: '512x512', type: 'image/png', purpose: 'maskable' },
    ],
  };
  put('manifest.webmanifest', Buffer.from(JSON.stringify(manifest, null, 2) + '\n'));

  // The page, with the hashed names and the files' sizes (for its progress bar).
  const site = {};
  for (const role of Object.keys(sources)) site[role] = { name: names[role], size: sizes[names[role]].raw };
  let html = fs.readFileSync(path.join(here, 'index.html'), 'utf8');
  const marker = /\/\*site\*\/[^]*?\/\*site\*\//;
  if (!marker.test(html)) throw new Error('web/index.html: no /*site*/ ... /*site*/ list of files');
  html = html.replace(marker, '/*site*/' + JSON.stringify(site) + '/*site*/')
    .replaceAll('__ICON32__', names.icon32);
  const page = Buffer.from(html);
  // The page also under its hash: the service worker keeps that one, so the
  // page it shows offline is the one its files belong to.
  const pageName = 'index.' + hashOf(page) + '.html';
  put('index.html', page);
  put(pageName, page);

  // The service worker: this build's files, under a cache named by them all.
  const kept = [pageName, 'manifest.webmanifest', ...Object.values(names)];
  const version = hashOf(Buffer.from(kept.join('\n')));
  let sw = fs.readFileSync(path.join(here, 'sw.js'), 'utf8');
  sw = sw.replace(/\/\*version\*\/[^]*?\/\*version\*\//, JSON.stringify(version))
    .replace(/\/\*page\*\/[^]*?\/\*page\*\//, JSON.stringify(pageName))
    .replace(/\/\*files\*\/[^]*?\/\*files\*\//, JSON.stringify(kept));
  put('sw.js', Buffer.from(sw));

  // Files of earlier builds go.
  for (const entry of fs.readdirSync(siteDir, { recursive: true })) {
    const name = entry.split(path.sep).join('/');
    const file = path.join(siteDir, entry);
    if (fs.statSync(file).isFile() && !written.has(name)) fs.rmSync(file);
  }

  // A first visit loads the page, its manifest and service worker, the game
  // and the tab's icon (the larger icons come when the page is installed).
  const firstVisit = ['index.html', 'manifest.webmanifest', 'sw.js', names.js, names.wasm, names.data,
                      names.recastJs, names.recastWasm, names.icon32];
  const firstBytes = firstVisit.reduce((sum, n) => sum + sizes[n].br, 0);
  if (!quiet) {
    for (const n of firstVisit)
      console.log(`  ${n.padEnd(44)} ${String(sizes[n].raw).padStart(8)} bytes, ` +
                  `${String(sizes[n].br).padStart(8)} brotli, ${String(sizes[n].gz).padStart(8)} gzip`);
    console.log(`  first visit: ${(firstBytes / 1e6).toFixed(2)} MB brotli ` +
                `(target under ${(firstVisitTarget / 1e6).toFixed(1)} MB)${firstBytes < firstVisitTarget ? '' : '  OVER'}`);
  }
  return { names, pageName, version, firstBytes };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [buildDir, siteDir, ...flags] = process.argv.slice(2);
  if (!buildDir || !siteDir) {
    console.error('usage: node web/make_site.mjs BUILD_DIR SITE_DIR [--fast]');
    process.exit(2);
  }
  try {
    makeSite(buildDir, siteDir, { fast: flags.includes('--fast') });
  } catch (e) {
    console.error('make_site: ' + e.message);
    process.exit(1);
  }
}
