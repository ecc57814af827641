# Build and test entry points; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc)
# The platform plug-in the caller asked for, before the tests' headless default.
RUN_QPA := $(QT_QPA_PLATFORM)
export QT_QPA_PLATFORM ?= offscreen
# The program keeps its folders and settings beside itself: it runs from a
# folder of its own that must be writable.
PROGRAM_DIR ?= $(BUILD)/program

.PHONY: deps configure build test run asan fuzz bench monkey clean print-compare grid-drop-sweep grid-ops-sweep

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# A test program some of whose cases skipped shows as "Skipped", and the
# cases with their reasons are listed after the summary.
test: build
	rm -rf $(BUILD)/Testing/Skipped
	rc=0; (cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)) || rc=$$?; \
	  ./scripts/skipped-report $(BUILD); exit $$rc

run: configure
	cmake --build $(BUILD) --target kalmetor -j $(JOBS)
	mkdir -p $(PROGRAM_DIR)
	cp $(BUILD)/src/kalmetor $(PROGRAM_DIR)/kalmetor
	@if [ -z "$(RUN_QPA)" ] && [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: the program is built in $(PROGRAM_DIR), but this machine has no display" >&2; \
	  echo "(neither DISPLAY nor WAYLAND_DISPLAY is set), so its window cannot be shown." >&2; \
	  echo "Run it from a desktop session, or over ssh -X." >&2; \
	  exit 1; \
	fi
	cd $(PROGRAM_DIR) && env $(if $(RUN_QPA),QT_QPA_PLATFORM=$(RUN_QPA),-u QT_QPA_PLATFORM) ./kalmetor

asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	# An undefined-behaviour finding stops the test program, so a test that
	# meets one fails instead of printing it where nobody reads.
	rm -rf build-asan/Testing/Skipped
	rc=0; (cd build-asan && QT_QPA_PLATFORM=offscreen \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  ctest --output-on-failure -j $(JOBS)) || rc=$$?; \
	  ./scripts/skipped-report build-asan; exit $$rc

# Seeded random use of the program on a virtual X server for SECONDS (60)
# with SEED (1): see scripts/monkey. SANITIZE=1 runs the sanitizer build
# (build-asan); REPLAY=<log> does the actions of an earlier run again.
# MODEL=10 runs the M-Bus master's windows (its own build folder,
# build-mbus, configured with MODEL_CODE=10) against the fake gateway
# program on the loopback network. Not part of make test.
SECONDS ?= 60
SEED ?= 1
SANITIZE ?=
REPLAY ?=
MODEL ?= 9
MONKEY_BUILD := $(if $(filter 10,$(MODEL)),build-mbus,$(if $(SANITIZE),build-asan,$(BUILD)))$(if $(and $(filter 10,$(MODEL)),$(SANITIZE)),-asan)
monkey:
	@command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "make monkey: Xvfb and xdotool are needed (scripts/install-deps)" >&2; exit 1; }
	cmake -S . -B $(MONKEY_BUILD) -G Ninja $(if $(SANITIZE),-DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON,-DCMAKE_BUILD_TYPE=Release) \
	  $(if $(filter 10,$(MODEL)),-DMODEL_CODE=10)
	cmake --build $(MONKEY_BUILD) --target kalmetor $(if $(filter 10,$(MODEL)),mbus_fake_gateway mbus_share_udp_ports) -j $(JOBS)
	mkdir -p $(MONKEY_BUILD)/monkey
	./scripts/monkey --program $(MONKEY_BUILD)/src/kalmetor --seconds $(SECONDS) --seed $(SEED) \
	  --log $(MONKEY_BUILD)/monkey/$(if $(REPLAY),replay,seed-$(SEED)).log \
	  $(if $(REPLAY),--replay $(REPLAY)) \
	  $(if $(filter 10,$(MODEL)),--model 10 --gateway $(MONKEY_BUILD)/tests/mbus_fake_gateway) \
	  $(if $(SANITIZE),--sanitizer-suppressions $(CURDIR)/scripts/lsan.supp --step-timeout 30)

# What the page engine of an earlier commit BASE put on paper that the
# working tree's does not, over SHAPES (600) of the print sweep's shapes from
# SEED (1) and its hand-made tables: see scripts/print-compare.
SHAPES ?= 600
print-compare:
	@test -n "$(BASE)" || { echo "make print-compare: name the earlier commit, BASE=<commit>" >&2; exit 2; }
	./scripts/print-compare $(BASE) --shapes $(SHAPES) --seed $(SEED)

SEEDS ?= 20000
# The grid's drop sweep over SEEDS (20000) seeds from SEED (1): drops
# between string grids of random shapes and settings, each compared with a
# model of what a person expects; each seed that ends otherwise is printed
# with its class of fault. make test runs the first 500.
grid-drop-sweep: configure
	cmake --build $(BUILD) --target test_gridpack_gridexchange_dropsweep -j $(JOBS)
	KAL_DROP_SWEEP_SEEDS=$(SEEDS) KAL_DROP_SWEEP_SEED=$(SEED) \
	  $(BUILD)/tests/test_gridpack_gridexchange_dropsweep

# The string grid's row and column operations against their model over
# SEEDS (20000) seeds from SEED (1); a mismatch prints its seed and its
# operations. make test runs 300 of them.
grid-ops-sweep: configure
	cmake --build $(BUILD) --target test_gridpack_stringgrid_rowscols -j $(JOBS)
	KAL_ROW_OPS_SEEDS=$(SEEDS) KAL_ROW_OPS_SEED=$(SEED) $(BUILD)/tests/test_gridpack_stringgrid_rowscols \
	  --gtest_filter='RowOpsSweepTest.*'

# Every fuzz target for FUZZ_SECONDS (60) under the address and
# undefined-behaviour sanitizers; fails on any finding. Needs clang:
# `scripts/install-deps --fuzz` installs it.
FUZZ_SECONDS ?= 60
fuzz:
	./scripts/install-deps --fuzz
	@command -v clang++ >/dev/null || { echo "make fuzz: clang is not installed (scripts/install-deps --fuzz); the saved corpora still run in make test" >&2; exit 1; }
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DFUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz --target fuzz_all -j $(JOBS)
	./scripts/run-fuzz build-fuzz $(FUZZ_SECONDS)

# Every benchmark program (bench/), each against its peers in one run; fails
# when any ratio is past its limit. Not part of `make test`: timings need a
# quiet machine. BENCH_FILTER narrows the benchmarks run.
BENCH_FILTER ?=
bench: configure
	cmake --build $(BUILD) --target benches -j $(JOBS)
	./scripts/run-benches $(BUILD) "$(BENCH_FILTER)"

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-mbus build-mbus-asan
