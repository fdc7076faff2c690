# The two commands of the README: `make run` and `make test`. Each installs
# what is missing, configures and builds first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

# Build and test tools; Ghostscript is the virtual printer's interpreter and
# the tests' reader of the PostScript the program writes.
PACKAGES = g++ cmake make pkg-config libgtest-dev libgmock-dev libncurses-dev \
           tmux ghostscript

.PHONY: deps configure build run test test-normal test-sanitized clean

deps:
	@bash scripts/install-deps.sh $(PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

test: test-normal test-sanitized

test-normal: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-sanitized: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPAGEWERK_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
