// The page's offline copy (a service worker; web/make_site.mjs fills in this
// build's files).
//
// - Installing keeps every file of this build in a cache named by the build;
//   once active, the caches of other builds go. The files' names hold their
//   hashes, so a page never gets a file of another build.
// - The page itself comes from the network while there is one (a new build
//   shows at once) and from the cache without (the cached page is the one
//   this build's files belong to). Everything else comes from the cache.

const VERSION = /*version*/'dev'/*version*/;
const PAGE = /*page*/'index.html'/*page*/;
const FILES = /*files*/[]/*files*/;
const CACHE = 'stackrun-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(FILES);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('stackrun-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith((async () => {
      try {
        return await fetch(request);
      } catch (offline) {
        const page = await caches.match(PAGE, { cacheName: CACHE });
        if (page) return page;
        throw offline;
      }
    })());
    return;
  }
  event.respondWith((async () => (await caches.match(request, { cacheName: CACHE })) || fetch(request))());
});
