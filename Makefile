# make demo : install what is missing, build, start the program with a simulated controller
# make test : install what is missing (and the tests' browser), build, run the whole test suite
# make bench: build and run the benchmarks
# make package: build the Debian package (build/incubator_<version>_<arch>.deb)
# make asan : the whole suite built with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan)
# make fuzz : build the fuzz targets (clang, build-fuzz) and run each for FUZZ_SECONDS (default 60)
# make format: lay out every C++ file as .clang-format says
BUILD ?= build
BUILD_TYPE ?= Release
CMAKE_FLAGS ?=

FUZZ_SECONDS ?= 60
# What only the tests need: the browser that loads the dashboard page (DashboardInBrowser).
TEST_ONLY_PACKAGES = chromium

.PHONY: all deps build test demo bench screenshot package asan fuzz format clean

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

test: build
	./scripts/install-deps.sh $(TEST_ONLY_PACKAGES)
	./scripts/run-tests.sh $(BUILD)

demo: build
	$(BUILD)/bin/incubator --demo

bench: build
	./scripts/run-benchmarks.sh $(BUILD)

package: build
	cd $(BUILD) && cpack -G DEB

asan: deps
	./scripts/run-sanitized-tests.sh build-asan

fuzz: deps
	./scripts/install-fuzz-deps.sh
	./scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

screenshot: build
	./scripts/screenshot.sh $(BUILD) docs/screenshot.png
	./scripts/install-deps.sh $(TEST_ONLY_PACKAGES)
	./scripts/dashboard-screenshots.sh $(BUILD) docs

format:
	./scripts/install-deps.sh clang-format
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) build-asan build-fuzz
