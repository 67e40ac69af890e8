# The two commands of the README. Both install what is missing first.
.PHONY: setup build game play sim test test-o3 sanitize bench install uninstall package clean web web-serve web-test

PREFIX ?= /usr/local

setup:
	@scripts/setup.sh test

# Everything: the game, its tests and benchmarks.
build: setup
	@cmake --preset release -DTHROWRUN_TESTS=ON -DTHROWRUN_BENCH=ON >/dev/null
	@cmake --build --preset release

# The game alone, from the game's own packages. A build folder made here has no tests or
# benchmarks (their libraries are test tools); `build` adds them, and one that has them keeps them.
game:
	@scripts/setup.sh play
	@[ -f build/release/CMakeCache.txt ] || cmake --preset release -DTHROWRUN_TESTS=OFF -DTHROWRUN_BENCH=OFF >/dev/null
	@cmake --build --preset release --target throwrun

play: game
	./build/release/app/throwrun play

sim: game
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

# A stripped program; DESTDIR=DIR stages it there. `make uninstall` removes what the last
# install put down (its manifest, build/release/install_manifest.txt).
install: game
	cmake --install build/release --prefix $(PREFIX) --strip

uninstall:
	cmake -DMANIFEST=build/release/install_manifest.txt -P cmake/uninstall.cmake

# The .deb from the packaged build (Release, hardened, the program in /usr/games), then its
# checks: lintian, the manual page, the completion, the install and uninstall.
package: setup
	@cmake --preset package >/dev/null
	@cmake --build --preset package
	cd build/package && cpack
	app/package-test.sh build/package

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
	@python3 web/serve.py build/web/site $(WEB_PORT)

# The web checks: the WebAssembly sim's traces against the desktop's, byte for byte; the page in
# Chromium, Firefox ESR and WebKitGTK; a level the page records, replayed by the desktop.
web-test: web build
	@cmake --preset wasm-sim >/dev/null
	@cmake --build --preset wasm-sim
	web/trace-test.sh build/release/app/throwrun build/wasm-sim/app/throwrun.js 10
	node web/browser-test.mjs build/web/site
	node web/replay-test.mjs build/web/site build/release/app/throwrun

