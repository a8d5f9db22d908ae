# A thin front over the CMake presets. Each goal first installs the Debian packages that it lacks.
#
#   make            build the plug-in and the standalone program
#   make run        build, then start the standalone program
#   make test       build, then run the tests          (ONLY=<regex> picks some)
#   make bench      measure speed, memory and accuracy, then print the table of figures
#                   (ONLY=<regex> picks some; FULL=1 runs the long ones in full)
#   make sanitize   the tests under ASan and UBSan, then under TSan
#   make fuzz       fuzz every file reader under ASan and UBSan, built with clang (ONLY=<regex> picks readers,
#                   FUZZ_SECONDS=<n> sets each one's time, 600 by default); findings land in build/fuzz/findings
#   make install    install for the current user
#   make format     format the sources
#
#   make build TARGET=dsp_tests PRESET=asan JOBS=4     build one target

PRESET ?= release
TARGET ?= product
JOBS ?= $(shell nproc)
ONLY ?= .
BUILD := build/$(PRESET)
# The GUI tests start an X server each (scripts/own-display); the benchmarks share this one.
HEADLESS := xvfb-run --auto-servernum --server-args="-screen 0 2560x1600x24 -noreset"

FUZZ_SECONDS ?= 600

.PHONY: build run test bench sanitize fuzz install format clean
MAKEFLAGS += --no-print-directory

build:
	@scripts/install-packages build
	@test -f $(BUILD)/build.ninja -a -z "$(JUCE_DIR)" || cmake --preset $(PRESET) $(if $(JUCE_DIR),-DJUCE_DIR="$(JUCE_DIR)")
	@ln -sf build/release/compile_commands.json .
	@cmake --build $(BUILD) --parallel $(JOBS) --target $(TARGET)

run: build
	@"$(BUILD)/Brontal 6"

test:
	@scripts/install-packages build test
	@$(MAKE) build TARGET=all
	@ctest --preset $(PRESET) --parallel $(JOBS) --tests-regex '$(ONLY)'

bench:
	@scripts/install-packages build test bench
	@$(MAKE) build TARGET="product benchmarks"
	@BT6_BENCH_FULL='$(FULL)' $(HEADLESS) $(BUILD)/bin/benchmarks --benchmark_filter='$(ONLY)'

sanitize:
	@$(MAKE) test PRESET=asan
	@$(MAKE) test PRESET=tsan

# Each reader starts from the inputs that fuzz_seeds makes and keeps what it learns in build/fuzz/corpus.
fuzz:
	@scripts/install-packages build fuzz
	@$(MAKE) build PRESET=fuzz TARGET=fuzz_targets
	@rm -rf build/fuzz/seeds && build/fuzz/bin/fuzz_seeds build/fuzz/seeds
	@mkdir -p build/fuzz/findings
	@for target in $$(ls build/fuzz/seeds | grep -E '$(ONLY)'); do \
	    echo "fuzzing $$target for $(FUZZ_SECONDS) s"; \
	    mkdir -p build/fuzz/corpus/$$target; \
	    UBSAN_OPTIONS=print_stacktrace=1 build/fuzz/bin/fuzz_$$target build/fuzz/corpus/$$target build/fuzz/seeds/$$target \
	        -max_total_time=$(FUZZ_SECONDS) -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
	        -artifact_prefix=build/fuzz/findings/$$target- || exit 1; \
	done

install: build
	@scripts/install $(BUILD)

format:
	@scripts/install-packages format
	@find src tests bench tools \( -name '*.h' -o -name '*.cpp' \) -print0 | xargs -0 -P $(JOBS) -n 50 clang-format -i

clean:
	rm -rf build compile_commands.json
