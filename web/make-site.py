#!/usr/bin/env python3
"""Finishes the site folder after the program is linked.

    make-site.py WEB_DIR SITE_DIR

Writes index.html and sw.js from their templates in WEB_DIR with the release's name (a hash of
the files the page loads) and the files' sizes, copies the manifest, and puts a .gz (and, with
Debian's brotli, a .br) copy beside every file that compression makes smaller, for servers that
send them as they are (web/serve.py, or any host told to: see the README).
"""
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

# What the page downloads itself, with a progress bar over their bytes.
LOADED = ["throwrun.js", "throwrun.wasm", "throwrun.data"]
ICONS = ["favicon.png", "icon-192.png", "icon-512.png", "icon-maskable-512.png",
         "apple-touch-icon.png"]
COMPRESSED_TYPES = (".html", ".js", ".wasm", ".data", ".webmanifest")


def fail(message):
    sys.stderr.write("make-site: " + message + "\n")
    sys.exit(1)


def main():
    if len(sys.argv) != 3:
        fail("usage: make-site.py WEB_DIR SITE_DIR")
    web, site = sys.argv[1], sys.argv[2]
    for name in LOADED + ICONS:
        if not os.path.isfile(os.path.join(site, name)):
            fail(f"{name} is missing from {site}")

    templates = {n: open(os.path.join(web, n), encoding="utf-8").read()
                 for n in ("index.html", "sw.js", "manifest.webmanifest")}
    digest = hashlib.sha256()
    for name in LOADED + ICONS:
        digest.update(name.encode() + b"\0")
        digest.update(open(os.path.join(site, name), "rb").read())
    for name in sorted(templates):
        digest.update(templates[name].encode())
    release = digest.hexdigest()[:16]
    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in LOADED}

    def write(name, text):
        with open(os.path.join(site, name), "w", encoding="utf-8") as f:
            f.write(text)

    page = templates["index.html"]
    for key, value in (("@RELEASE@", release), ("@SIZES@", json.dumps(sizes, sort_keys=True))):
        if key not in page:
            fail(f"index.html has no {key}")
        page = page.replace(key, value)
    write("index.html", page)
    files = [{"url": "./"}] + [{"url": f"{n}?v={release}"} for n in LOADED] + \
        [{"url": n} for n in ["manifest.webmanifest"] + ICONS]
    write("sw.js", templates["sw.js"].replace("@RELEASE@", release)
          .replace("@FILES@", json.dumps(files)))
    write("manifest.webmanifest", templates["manifest.webmanifest"])

    brotli = shutil.which("brotli")
    if not brotli:
        sys.stderr.write("make-site: no brotli here (Debian's brotli): .gz copies only\n")
    for name in sorted(os.listdir(site)):  # an earlier build's copies go first
        if name.endswith((".gz", ".br")):
            os.remove(os.path.join(site, name))
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        if not os.path.isfile(path) or not name.endswith(COMPRESSED_TYPES):
            continue
        raw = open(path, "rb").read()
        packed = gzip.compress(raw, compresslevel=9, mtime=0)
        if len(packed) < len(raw):
            open(path + ".gz", "wb").write(packed)
        if brotli:
            subprocess.run([brotli, "-q", "11", "-f", "-o", path + ".br", path], check=True)
            if os.path.getsize(path + ".br") >= len(raw):
                os.remove(path + ".br")


if __name__ == "__main__":
    main()
