// The page's service worker: the release's files are kept in a cache named after the release, so
// a second visit starts with no network, and a new release (a new sw.js, as its list and name
// change) fills a cache of its own and drops the old one whole once it takes over. The page asks
// for each file with the release in its query, so a page never mixes two releases' files.
'use strict';
const RELEASE = '@RELEASE@';
const FILES = @FILES@;
const CACHE = 'throwrun-' + RELEASE;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => f.url)))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((n) => n.startsWith('throwrun-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // The page from the network when there is one (it names the newest release), else this
    // release's copy.
    event.respondWith(fetch(request).catch(() =>
      caches.open(CACHE).then((cache) => cache.match('./', { ignoreSearch: true }))
        .then((hit) => hit || Response.error())));
    return;
  }
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request))
    .then((hit) => hit || fetch(request)));
});
