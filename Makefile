# Thin wrapper around CMake, so the usual commands need no flags.
#
#   make            build everything
#   make test       install what is missing, build, run every test
#   make run        build and start the player with the plug-in serving
#                   (OUTPUT=auto|null|wav:FILE, MUSIC=..., PORT=...)
#   make bench      run the benchmarks side by side with reference servers,
#                   and the desktop window's (under xvfb-run)
#   make asan       build and test with AddressSanitizer and UBSan
#   make fuzz       build the fuzz targets with clang and run each for a while
#                   (FUZZ_SECONDS=30 per target; FUZZ_PARALLEL=1 runs
#                   them all at once)
#   make lint       check that the C++ files follow .clang-format and that
#                   every file a comment names exists
#   make format     lay out the C++ files as .clang-format says
#   make clean      remove the build folders

BUILD_DIR ?= build/release
ASAN_DIR  ?= build/asan
BENCH_DIR ?= build/bench
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
JOBS      ?= $(shell nproc)
MUSIC     ?=
PORT      ?= 8080
OUTPUT    ?= auto

.PHONY: all deps configure build test run bench asan clean fuzz lint format

all: build

deps:
	@scripts/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo

# A build folder first configured by make run, before the test libraries
# were installed, is configured again so that it builds the tests.
configure: deps $(BUILD_DIR)/CMakeCache.txt
	@grep -q '^QUELVAR_TESTS_CONFIGURED:INTERNAL=ON' $(BUILD_DIR)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD_DIR)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Installs and builds only what running needs, so a first start waits for
# neither the browser nor the tests.
run:
	@scripts/install-deps.sh --run
	@$(MAKE) --no-print-directory $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quelvar-player gen_quelvar
	@scripts/run-player.sh "$(BUILD_DIR)" "$(PORT)" "$(MUSIC)" "$(OUTPUT)"

# Benchmarks build in a folder of their own (Release, no tests), so they do
# not rebuild the test build with other flags.
bench: deps
	@scripts/install-deps.sh --bench
	cmake -S . -B $(BENCH_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Release -DQUELVAR_BUILD_TESTS=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS)
	bench/run.sh "$(BENCH_DIR)"
	bench/gap.sh "$(BENCH_DIR)"
	xvfb-run -a -s "-screen 0 1280x1024x24" bench/desktop.sh "$(BENCH_DIR)"

asan: deps
	cmake -S . -B $(ASAN_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DQUELVAR_SANITIZE=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS)

fuzz:
	@scripts/install-deps.sh --fuzz
	FUZZ_SECONDS="$(FUZZ_SECONDS)" scripts/fuzz.sh

lint:
	@scripts/install-deps.sh --lint
	scripts/lint.sh

format:
	@scripts/install-deps.sh --lint
	scripts/format.sh

clean:
	rm -rf build

# make install puts the player, its plug-in and the desktop's files under
# PREFIX (default /usr/local; PREFIX=~/.local for one user), DESTDIR before
# it as usual. make deb builds the Debian package in $(BUILD_DIR), for
# dpkg -i. Both build only what is installed.
PREFIX ?= /usr/local
INSTALLED_TARGETS := quelvar-player gen_quelvar quelvar-dist

.PHONY: install deb

install:
	@scripts/install-deps.sh --run
	@$(MAKE) --no-print-directory $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(INSTALLED_TARGETS)
	cmake --install $(BUILD_DIR) --prefix "$(patsubst ~%,$(HOME)%,$(PREFIX))"

deb:
	@scripts/install-deps.sh --run
	@$(MAKE) --no-print-directory $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(INSTALLED_TARGETS)
	cd $(BUILD_DIR) && cpack -G DEB
	@echo "Install it with:  sudo dpkg -i $(BUILD_DIR)/quelvar-player_*.deb  (or apt install ./$(BUILD_DIR)/quelvar-player_*.deb)"
