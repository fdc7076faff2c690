# The two commands of the README: `make run` and `make test`. Each installs
# what is missing, configures and builds first. `make install` puts the
# programs and their manual pages under PREFIX (below DESTDIR when set).

BUILD      ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
PORTABLE_BUILD ?= build-portable
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
DESTDIR    ?=

FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs: a minute for `make fuzz`, a smoke run in `make test`.
FUZZ_SECONDS ?= 60
SMOKE_SECONDS ?= 5

# The Debian packages, listed once for make and for .ci/run; the program
# alone needs only those above the list's tests part.
PACKAGES = $(shell grep -v '^\#' scripts/packages.txt)
RUN_PACKAGES = $(shell sed '/^\# only for the tests/,$$d' scripts/packages.txt | grep -v '^\#')

# The developer's and CI's builds stop on a warning; a plain cmake build does not.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps run-deps configure build programs run install test test-normal test-sanitized test-release test-portable \
        fuzz fuzz-build fuzz-smoke clean

deps:
	@bash scripts/install-deps.sh $(PACKAGES)

run-deps:
	@bash scripts/install-deps.sh $(RUN_PACKAGES)

configure: deps
	@$(CONFIGURE) -DPAGEWERK_WERROR=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS) -- --no-print-directory

# Only what running needs: no GoogleTest, and the tests are built by `make
# test`. A build folder configured before keeps its settings.
programs: run-deps
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target pagewerk pagewerk-cups-backend virtual-printer -- --no-print-directory

run: programs
	@bash scripts/run.sh $(BUILD)

install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

test: test-normal test-sanitized test-release test-portable fuzz-smoke

test-normal: build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j$(JOBS)

test-sanitized: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPAGEWERK_SANITIZE=ON -DPAGEWERK_WERROR=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS) -- --no-print-directory
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/sanitizer_leaks.supp \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure --no-tests=error -j$(JOBS)

# The build type a user's plain cmake build would pick for speed: the
# optimiser's own warnings show only here.
test-release: deps
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DPAGEWERK_WERROR=ON >/dev/null
	@cmake --build $(RELEASE_BUILD) -j$(JOBS) --target pagewerk pagewerk-cups-backend virtual-printer -- --no-print-directory

# The byte search, the text decoding and the line preparation have an SSE2
# path and a portable one, which an arm64 build takes; x86-64 always has
# SSE2, so only a build without it (-U__SSE2__) compiles and tests the
# portable paths.
test-portable: deps
	@cmake -S . -B $(PORTABLE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGEWERK_WERROR=ON -DCMAKE_CXX_FLAGS=-U__SSE2__ >/dev/null
	@cmake --build $(PORTABLE_BUILD) -j$(JOBS) --target pages_tests console_tests -- --no-print-directory
	ctest --test-dir $(PORTABLE_BUILD) --output-on-failure --no-tests=error -j$(JOBS) -R '^(pages|console)_tests$$'

# libFuzzer needs clang; the fuzz build compiles the program's layers with the
# fuzzer's coverage and AddressSanitizer + UndefinedBehaviorSanitizer.
fuzz-build: deps
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGEWERK_FUZZ=ON -DPAGEWERK_WERROR=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) -- --no-print-directory

fuzz: fuzz-build
	@bash scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	@bash scripts/run-fuzzers.sh $(FUZZ_BUILD) $(SMOKE_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(PORTABLE_BUILD) $(FUZZ_BUILD)
