# Set-up and everyday commands. Each target installs what is missing first.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# make install PREFIX=/opt/benchware (default /usr/local); DESTDIR=... stages it.
PREFIX ?=

.PHONY: all deps configure build test test-sanitize run bench soak install package clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The whole suite built with address and undefined-behaviour checks (leaks
# included) in its own build folder, without the benchmarks.
test-sanitize: deps
	@bash scripts/test-sanitize.sh $(SANITIZE_DIR) $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD_DIR)

bench: build
	@bash scripts/bench.sh $(BUILD_DIR)

# Ten minutes of the whole program against a simulated unit with its faults (not
# part of make bench or make test; its one-minute run, soak_1min, is in make test).
soak: configure
	@bash scripts/soak.sh $(BUILD_DIR)

install: build
	@cmake --install $(BUILD_DIR) $(if $(PREFIX),--prefix $(PREFIX))

# Debian packages (benchware, libnkdsp1-1, libnkdsp1-dev) in $(BUILD_DIR)/packages.
package: build
	@cmake --build $(BUILD_DIR) --target package

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
