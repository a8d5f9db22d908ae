# A thin front over the CMake presets. Each goal first installs the Debian packages that it lacks.
#
#   make            build the plug-in and the standalone program
#   make run        build, then start the standalone program
#   make test       build, then run the tests          (ONLY=<regex> picks some)
#   make bench      measure speed, memory and accuracy, then print the table of figures
#                   (ONLY=<regex> picks some; FULL=1 runs the long ones in full)
#   make sanitize   the tests under ASan and UBSan, then under TSan
#   make install    install for the current user
#   make format     format the sources
#
#   make build TARGET=dsp_tests PRESET=asan JOBS=4     build one target

PRESET ?= release
TARGET ?= product
JOBS ?= $(shell nproc)
ONLY ?= .
BUILD := build/$(PRESET)
HEADLESS := xvfb-run --auto-servernum --server-args="-screen 0 2560x1600x24 -noreset"

.PHONY: build run test bench sanitize install format clean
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
	@$(HEADLESS) ctest --preset $(PRESET) --parallel $(JOBS) --tests-regex '$(ONLY)'

bench:
	@scripts/install-packages build test bench
	@$(MAKE) build TARGET="product benchmarks"
	@BT6_BENCH_FULL='$(FULL)' $(HEADLESS) $(BUILD)/bin/benchmarks --benchmark_filter='$(ONLY)'

sanitize:
	@$(MAKE) test PRESET=asan
	@$(MAKE) test PRESET=tsan

install: build
	@scripts/install $(BUILD)

format:
	@scripts/install-packages format
	@find src tests bench tools \( -name '*.h' -o -name '*.cpp' \) -print0 | xargs -0 -P $(JOBS) -n 50 clang-format -i

clean:
	rm -rf build compile_commands.json
