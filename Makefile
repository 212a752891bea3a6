# Entry points: `make run`, `make test`, `make test-windows`, `make test-sanitize`, `make fuzz`. Each installs what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
PREFIX ?= /usr/local

.PHONY: all deps deps-run deps-windows configure build run test test-windows bench-windows package-windows test-sanitize fuzz fuzz-smoke bench install package clean

all: build

# Every package of building, running and testing (scripts/debian-packages*.txt).
deps:
	@./scripts/install-deps.sh run test

# Only what building and running the program need.
deps-run:
	@./scripts/install-deps.sh run

deps-windows:
	@./scripts/install-deps.sh windows

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQV_WERROR=ON -DQV_BUILD_TESTS=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The program alone (and its per-game links): the test suite is left for
# `make test` to build, and its packages for `make test` to install. Without
# GoogleTest the tree is configured without its tests.
run: deps-run
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQV_WERROR=ON \
	    $(if $(wildcard /usr/include/gtest/gtest.h),,-DQV_BUILD_TESTS=OFF)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quillvane-setup
	$(BUILD_DIR)/quillvane-setup $(ARGS)

# The whole suite, then one line naming what was skipped and why.
test: build
	cd $(BUILD_DIR) || exit 1; status=0; ctest --output-on-failure -j $(JOBS) --timeout 600 \
	    --output-junit $(abspath $(BUILD_DIR))/ctest-results.xml || status=$$?; \
	    python3 $(CURDIR)/scripts/test_summary.py $(abspath $(BUILD_DIR))/ctest-results.xml; \
	    exit $$status

# The whole program and its suites cross-built for Windows, run under Wine.
test-windows:
	JOBS=$(JOBS) ./scripts/test-windows.sh

# Start-up of the Windows program under Wine against a minimal MinGW SDL
# program, in the prefix test-windows makes.
bench-windows:
	JOBS=1 ./scripts/test-windows.sh build-windows -L bench -V

# The Windows archive (program, per-game starters, licence, README) and the
# installer of the same files (an MSI made with wixl), in build-windows.
package-windows:
	JOBS=$(JOBS) ./scripts/build-windows.sh build-windows
	cd build-windows && cpack -G ZIP
	cmake --build build-windows --target package-msi

# The suite again on a build with AddressSanitizer and UBSan, in its own folder.
test-sanitize: deps
	JOBS=$(JOBS) ./scripts/test-sanitize.sh

# Every fuzzer until it has run 10 million inputs on all cores (build-fuzz/).
fuzz: deps
	JOBS=$(JOBS) ./scripts/fuzz.sh

# Every fuzzer for about 20 seconds on its seeds.
fuzz-smoke: deps
	JOBS=$(JOBS) ./scripts/fuzz.sh smoke

# Every figure beside its floor, in one run (several minutes: the whole-process
# figures run the real binary under Xvfb).
bench: build
	python3 bench/run_benchmarks.py --build $(BUILD_DIR)

# Honours DESTDIR, as in make install DESTDIR=/tmp/stage PREFIX=/usr.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The Debian package, in $(BUILD_DIR).
package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) build-windows
