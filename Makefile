# The two commands of the README: `make run` and `make test`. Each installs
# what is missing, configures and builds first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs: a minute for `make fuzz`, a smoke run in `make test`.
FUZZ_SECONDS ?= 60
SMOKE_SECONDS ?= 5

# The Debian packages, listed once for make and for .ci/run.
PACKAGES = $(shell grep -v '^\#' scripts/packages.txt)

.PHONY: deps configure build run test test-normal test-sanitized fuzz fuzz-build fuzz-smoke clean

deps:
	@bash scripts/install-deps.sh $(PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS) -- --no-print-directory

# Only what running needs: the tests are built by `make test`.
run: configure
	@cmake --build $(BUILD) -j$(JOBS) --target pagewerk virtual-printer -- --no-print-directory
	@bash scripts/run.sh $(BUILD)

test: test-normal test-sanitized fuzz-smoke

test-normal: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-sanitized: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPAGEWERK_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS) -- --no-print-directory
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# libFuzzer needs clang; the fuzz build compiles the program's layers with the
# fuzzer's coverage and AddressSanitizer + UndefinedBehaviorSanitizer.
fuzz-build: deps
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGEWERK_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) -- --no-print-directory

fuzz: fuzz-build
	@bash scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	@bash scripts/run-fuzzers.sh $(FUZZ_BUILD) $(SMOKE_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
