// The built site on the loopback address, as a static host serves it, with two additions for
// the test: index.html gets the page hook (page-hook.js) as its first script, and blank.html is a
// page of the same origin without the game (to reach its IndexedDB while no game runs).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const hookFile = path.join(path.dirname(fileURLToPath(import.meta.url)), 'page-hook.js');
export const hookName = 'throwrun-test-hook.js';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.ico': 'image/x-icon', '.css': 'text/css', '.data': 'application/octet-stream',
};

// The page with the hook first in its head; a page without a head cannot be watched.
export function withHook(html) {
  const head = /<head[^>]*>/i.exec(html);
  if (!head) throw new Error('index.html has no <head> to put the test hook in');
  const at = head.index + head[0].length;
  return html.slice(0, at) + `\n<script src="${hookName}"></script>` + html.slice(at);
}

// `extra` maps further paths ("/name") to bytes a check serves beside the site.
export async function serve(site, port = 0, extra = new Map()) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (extra.has(name)) {
      res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      res.end(extra.get(name));
      return;
    }
    if (name === '/blank.html') {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('<!doctype html><title>blank</title>');
      return;
    }
    if (name === '/' + hookName) {
      res.writeHead(200, { 'Content-Type': 'text/javascript' });
      res.end(fs.readFileSync(hookFile));
      return;
    }
    const file = path.join(site, path.normalize(name === '/' ? '/index.html' : name));
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    if (name === '/' || name === '/index.html') res.end(withHook(fs.readFileSync(file, 'utf8')));
    else fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return { base: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}
