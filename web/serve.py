#!/usr/bin/env python3
"""Serves the site folder on the loopback address, as a host should serve it.

    serve.py SITE_DIR [PORT] [--bind ADDRESS]

- Each file is sent from its pre-compressed copy beside it (NAME.br, else NAME.gz) when the
  browser accepts that encoding, with Content-Encoding and Vary: Accept-Encoding.
- The wasm goes as application/wasm (browsers compile it while it comes in only then).
- Files asked for with the release in the query (?v=...) may be kept for a year; the page, its
  service worker and manifest are checked again on every visit (no-cache), so a new release is
  found at once.
"""
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm", ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json", ".png": "image/png", ".json": "application/json",
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keeps the connection for the page's next files
    site = "."

    def do_GET(self):
        self.send(body=True)

    def do_HEAD(self):
        self.send(body=False)

    def send(self, body):
        url = urllib.parse.urlsplit(self.path)
        name = urllib.parse.unquote(url.path)
        if name.endswith("/"):
            name += "index.html"
        path = os.path.realpath(os.path.join(self.site, name.lstrip("/")))
        if not path.startswith(self.site + os.sep) or not os.path.isfile(path) \
                or path.endswith((".gz", ".br")):
            self.send_error(404)
            return
        accepted = {p.split(";")[0].strip() for p in self.headers.get("Accept-Encoding", "").split(",")}
        encoding, source = None, path
        for enc, ext in (("br", ".br"), ("gzip", ".gz")):
            if enc in accepted and os.path.isfile(path + ext):
                encoding, source = enc, path + ext
                break
        size = os.path.getsize(source)
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(size))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        versioned = "v=" in url.query
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if versioned else "no-cache")
        self.end_headers()
        if body:
            with open(source, "rb") as f:
                while chunk := f.read(1 << 16):
                    self.wfile.write(chunk)

    def log_message(self, fmt, *args):
        pass  # quiet: the page's own console says what matters


def main():
    args = [a for a in sys.argv[1:]]
    bind = "127.0.0.1"
    if "--bind" in args:
        i = args.index("--bind")
        bind = args[i + 1]
        del args[i:i + 2]
    if not args:
        sys.exit("usage: serve.py SITE_DIR [PORT] [--bind ADDRESS]")
    Handler.site = os.path.realpath(args[0])
    port = int(args[1]) if len(args) > 1 else 8080
    server = http.server.ThreadingHTTPServer((bind, port), Handler)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
