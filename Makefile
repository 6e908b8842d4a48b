# make demo : install what is missing, build, start the program with a simulated controller
# make test : install what is missing (and the tests' browser), build, run the whole test suite
# make bench: build and run the benchmarks
# make package: build the Debian package (build/incubator_<version>_<arch>.deb)
# make asan : the whole suite built with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan)
# make fuzz : build the fuzz targets (clang, build-fuzz) and run each for FUZZ_SECONDS (default 60)
# make format: lay out every C++ file as .clang-format says
# make package-arm64: cross-build for arm64 (build-arm64) and make its Debian package there
# make test-arm64: the arm64 build's core tests and program under QEMU, checked against amd64
# make test-windows: the Qt-free half built with mingw-w64 (build-windows), core tests under wine
# make test-debian13: `make test` of the committed tree inside a Debian 13 root (debootstrap, kept)
# make package-debian13: the Debian 13 package, built there (build-debian13/incubator_<v>_amd64.deb)
# make package-debian13-arm64: the Debian 13 arm64 package, for today's Raspberry Pi OS
#   (build-debian13/incubator_<v>_arm64.deb), cross-built there
BUILD ?= build
BUILD_TYPE ?= Release
CMAKE_FLAGS ?=

FUZZ_SECONDS ?= 60
# What only the tests need: the browser that loads the dashboard page (DashboardInBrowser), and
# Prometheus with promtool, which scrape /metrics and check the alert rules (PrometheusTarget).
# The tests run a Prometheus of their own on a free loopback port: the package's service, which
# it starts where systemd runs (on 9090), is never touched.
TEST_ONLY_PACKAGES = chromium prometheus
ARM64_BUILD ?= build-arm64
WINDOWS_BUILD ?= build-windows
DEBIAN13_ROOT ?= /var/cache/incubator-debian13/root
DEBIAN13_BUILD ?= build-debian13

.PHONY: all deps build test demo bench screenshot package asan fuzz format clean \
	deps-arm64 package-arm64 test-arm64 deps-windows test-windows \
	debian13-root test-debian13 package-debian13 package-debian13-arm64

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

deps-arm64: deps
	./scripts/install-cross-deps.sh arm64

# Only what the package and the checks need: the program, its manual page, the core tests.
$(ARM64_BUILD)/build.ninja:
	cmake -S . -B $(ARM64_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm64-linux-gnu.cmake \
	  -DINCUBATOR_BENCHMARKS=OFF $(CMAKE_FLAGS)

package-arm64: deps-arm64 $(ARM64_BUILD)/build.ninja
	cmake --build $(ARM64_BUILD) --target incubator incubator_manual
	cd $(ARM64_BUILD) && cpack -G DEB

test-arm64: build package-arm64
	cmake --build $(ARM64_BUILD) --target core_tests platform_tests
	./scripts/run-arm64-checks.sh $(ARM64_BUILD) $(BUILD)

deps-windows:
	./scripts/install-cross-deps.sh windows

$(WINDOWS_BUILD)/build.ninja:
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake \
	  -DINCUBATOR_BUILD_GUI=OFF -DINCUBATOR_BENCHMARKS=OFF \
	  -DINCUBATOR_GTEST_SOURCE_DIR=/usr/src/googletest $(CMAKE_FLAGS)

test-windows: deps-windows $(WINDOWS_BUILD)/build.ninja
	cmake --build $(WINDOWS_BUILD) --target core_tests platform_tests
	./scripts/run-windows-checks.sh $(WINDOWS_BUILD)

debian13-root:
	./scripts/debian13-root.sh $(DEBIAN13_ROOT)

test-debian13: debian13-root
	./scripts/debian13-project.sh $(DEBIAN13_ROOT) test

package-debian13: debian13-root
	./scripts/debian13-project.sh $(DEBIAN13_ROOT) package $(DEBIAN13_BUILD)

package-debian13-arm64: debian13-root
	./scripts/debian13-project.sh $(DEBIAN13_ROOT) package-arm64 $(DEBIAN13_BUILD)

clean:
	rm -rf $(BUILD) build-asan build-fuzz $(ARM64_BUILD) $(WINDOWS_BUILD) $(DEBIAN13_BUILD)
