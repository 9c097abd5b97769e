// Serves the built page (build-web/site, laid out by make_site.mjs) on
// 127.0.0.1 only.
//   node web/serve.mjs build-web/site [port]     (port 0: any free one)
//
// - A file goes out as its brotli (.br) or gzip (.gz) copy when the browser
//   takes that encoding and the copy lies beside it.
// - Every answer carries validators (ETag, Last-Modified); a request that
//   names the copy it has gets 304 and no body.
// - Names that hold their content's hash (stackrun.1f2e3d4c5b6a.wasm) may be
//   kept for a year; the page, the service worker and the manifest are asked
//   for again each time (no-cache: a 304 while they are unchanged).
// - Paths that leave the site folder are refused.
// - server.bytesSent counts what went out (headers and bodies), for the
//   tests' figures; server.root may be pointed at another site.

import crypto from 'node:crypto';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};
const hashed = /\.[0-9a-f]{12}\.[a-z]+$/;

// Which copy to send: brotli, then gzip, then the file itself.
function encodings(accept) {
  const offered = new Set();
  for (const part of (accept || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) offered.add(name);
  }
  const out = [];
  if (offered.has('br')) out.push(['br', '.br']);
  if (offered.has('gzip')) out.push(['gzip', '.gz']);
  out.push([null, '']);
  return out;
}

// Entity tags by file and its stat, so a file is hashed once per change.
const tags = new Map();
function etagOf(file, st) {
  const key = `${file}:${st.size}:${st.mtimeMs}`;
  let tag = tags.get(key);
  if (!tag) {
    tag = '"' + crypto.createHash('sha256').update(fs.readFileSync(file)).digest('base64url').slice(0, 22) + '"';
    tags.set(key, tag);
  }
  return tag;
}

function notModified(req, etag, mtime) {
  const match = req.headers['if-none-match'];
  if (match) return match.split(',').some((t) => t.trim().replace(/^W\//, '') === etag || t.trim() === '*');
  const since = Date.parse(req.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Math.floor(mtime / 1000) * 1000 <= since;
}

export function serve(root, port = 0) {
  const server = http.createServer((req, res) => {
    const socket = req.socket, before = socket.bytesWritten;
    res.on('finish', () => { server.bytesSent += socket.bytesWritten - before; });
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { allow: 'GET, HEAD' }).end();
      return;
    }
    const base = path.resolve(server.root);
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400).end('bad address');
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(base, '.' + name);
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end('outside the site');
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'content-type': 'text/plain' }).end('not found: ' + name);
        return;
      }
      let sent = file, sentStat = st, encoding = null;
      for (const [enc, suffix] of encodings(req.headers['accept-encoding'])) {
        if (!enc) break;
        try {
          sentStat = fs.statSync(file + suffix);
          sent = file + suffix;
          encoding = enc;
          break;
        } catch {
          // no copy in this encoding
        }
      }
      const etag = etagOf(sent, sentStat);
      const headers = {
        'content-type': types[path.extname(file)] || 'application/octet-stream',
        'cache-control': hashed.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
        etag,
        'last-modified': new Date(st.mtimeMs).toUTCString(),
        vary: 'accept-encoding',
      };
      if (notModified(req, etag, st.mtimeMs)) {
        res.writeHead(304, headers).end();
        return;
      }
      if (encoding) headers['content-encoding'] = encoding;
      headers['content-length'] = sentStat.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(sent).pipe(res);
    });
  });
  server.root = root;
  server.bytesSent = 0;
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || 'build-web/site';
  const port = Number(process.argv[3] ?? 8080);
  const server = await serve(root, port);
  console.log(`Stack Run: http://127.0.0.1:${server.address().port}/  (Ctrl-C stops)`);
}
