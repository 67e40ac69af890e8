# The two commands of the README. Both install what is missing first.
.PHONY: setup build play sim test test-o3 sanitize bench install package clean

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
