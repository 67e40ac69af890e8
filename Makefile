# The two commands of the README. Both install what is missing first.
.PHONY: setup build play sim test test-o3 sanitize bench install package clean web web-serve web-test

PREFIX ?= /usr/local

setup:
	@scripts/setup.sh

build: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release

play: build
	./build/release/app/throwrun play

sim: build
	./build/release/app/throwrun sim --levels 3 --seed 1

test: build
	ctest --preset release

# The plain Release build packagers make (-O3, no debug info): faults that only optimisation
# shows up in.
test-o3: setup
	@cmake --preset release-o3 >/dev/null
	@cmake --build --preset release-o3
	ctest --preset release-o3

sanitize: setup
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize
	ctest --preset sanitize

bench: build
	./build/release/bench/throwrun_bench

install: build
	cmake --install build/release --prefix $(PREFIX)

package: build
	cd build/release && cpack
	@ls build/release/*.deb

clean:
	rm -rf build

# The web version: a static site in build/web/site (index.html, throwrun.js, .wasm, .data).
web:
	@web/setup.sh
	@cmake --preset web >/dev/null
	@cmake --build --preset web

# Serves the site on the loopback address and prints its URL (WEB_PORT to choose the port).
WEB_PORT ?= 8080
web-serve: web
	@echo "Throwrun on http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops)"
	@python3 -m http.server --bind 127.0.0.1 --directory build/web/site $(WEB_PORT)

# The web checks: the page in headless Chromium, and the WebAssembly sim's traces against the
# desktop's, byte for byte.
web-test: web build
	@cmake --preset wasm-sim >/dev/null
	@cmake --build --preset wasm-sim
	web/trace-test.sh build/release/app/throwrun build/wasm-sim/app/throwrun.js 10
	node web/browser-test.mjs build/web/site
	node web/replay-test.mjs build/web/site build/release/app/throwrun

