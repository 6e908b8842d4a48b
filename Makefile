# make demo : install what is missing, build, start the program with a simulated controller
# make test : install what is missing, build, run the whole test suite
# make bench: build and run the benchmarks
# make package: build the Debian package (build/incubator_<version>_<arch>.deb)
BUILD ?= build
BUILD_TYPE ?= Release
CMAKE_FLAGS ?=

.PHONY: all deps build test demo bench screenshot package clean

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

test: build
	./scripts/run-tests.sh $(BUILD)

demo: build
	$(BUILD)/bin/incubator --demo

bench: build
	./scripts/run-benchmarks.sh $(BUILD)

package: build
	cd $(BUILD) && cpack -G DEB

screenshot: build
	./scripts/screenshot.sh $(BUILD) docs/screenshot.png

clean:
	rm -rf $(BUILD)
