# Velnor: `make run` builds and starts the browser, `make test` builds
# everything and runs every test, `make lint` checks the sources.
# Each installs what is missing first (scripts/install-deps).

SANITIZE ?= 0
JOBS ?= $(shell nproc)
ifeq ($(SANITIZE),1)
  BUILD_DIR ?= build-asan
  CMAKE_FLAGS += -DVELNOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else
  BUILD_DIR ?= build
  CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif
CMAKE_FLAGS += -DVELNOR_WERROR=ON
FUZZ_DIR ?= build-fuzz
# Lint reads the compile commands of a configured build of its own, so it can
# run beside a build of $(BUILD_DIR).
LINT_DIR ?= build-lint
# clang-tidy over every source (all) or the browser's own (product: not
# tests/ or bench/; what CI runs beside the tests on two processors).
LINT_TIDY ?= all
FUZZ_SECONDS ?= 20
# Fuzz targets run side by side, this many at a time.
FUZZ_JOBS ?= 2
SCREENSHOT ?= $(CURDIR)/out/screenshot.png

export ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=1:detect_odr_violation=0
export LSAN_OPTIONS ?= suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/scripts/ubsan.supp

.PHONY: all deps configure browser build run test lint bench fuzz fuzz-smoke clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

# The browser alone (its web process extension comes with it).
browser: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS) --target velnor

# Everything: the browser, the tests and the benchmarks.
build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

run: browser
	@scripts/run-browser $(BUILD_DIR)/velnor $(SCREENSHOT)

# The plain run also gives each fuzz target a short run (their build carries
# the sanitizers already).
test: build
	@scripts/with-xvfb ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS) --timeout 600
ifneq ($(SANITIZE),1)
	@$(MAKE) --no-print-directory fuzz-smoke FUZZ_SECONDS=$(FUZZ_SECONDS)
endif

# clang-format and clang-tidy over the project's own sources; a configured
# build gives the compile commands (nothing needs building).
lint: deps
	@cmake -S . -B $(LINT_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELNOR_WERROR=ON >/dev/null
	@scripts/lint $(LINT_DIR) $(JOBS) $(LINT_TIDY)

# On all the machine's processors, then on two of them where it has more.
bench: build
	@scripts/with-xvfb bench/run $(BUILD_DIR)
	@if [ "$$(nproc --all)" -gt 2 ]; then taskset -c 0,1 scripts/with-xvfb bench/run $(BUILD_DIR); fi

# libFuzzer targets, built with clang in their own folder.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DVELNOR_FUZZ=ON -DVELNOR_BENCH=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELNOR_WERROR=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j$(JOBS) --target velnor_fuzz_targets
	@scripts/run-fuzzers $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

fuzz-smoke:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(FUZZ_SECONDS)

clean:
	rm -rf build build-asan $(FUZZ_DIR) $(LINT_DIR) out
