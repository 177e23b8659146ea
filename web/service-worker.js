// The web edition's service worker: keeps the page's files of one build, so that the page loads
// and converts with no network once it has been opened. scripts/build-web writes the build's
// version and its files in place of the two marks below; a new build's service worker keeps the
// new files and deletes the old build's.
'use strict';

const kVersion = '@BUILD_VERSION@';
const kFiles = ['./', @BUILD_FILES@];
const kCache = 'yorl-converter-' + kVersion;

self.addEventListener('install', (event) => {
  // Fetched from the server itself, not from the browser's cache of an older build.
  event.waitUntil(caches.open(kCache)
                      .then((cache) => cache.addAll(kFiles.map((f) => new Request(f, {cache: 'reload'}))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((keys) => Promise.all(
                                keys.filter((key) => key.startsWith('yorl-converter-') && key !== kCache)
                                    .map((key) => caches.delete(key))))
                      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The build's own files from the cache; anything else (a download's blob is not fetched
  // here) from the network.
  event.respondWith(caches.open(kCache)
                        .then((cache) => cache.match(request, {ignoreSearch: true}))
                        .then((kept) => kept || fetch(request)));
});
