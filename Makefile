# The two commands of the README: `make test` and `make demo`.
# Both install missing Debian packages first (as root) and build with CMake.

JOBS   ?= $(shell nproc)
BUILD  ?= build
ASAN   ?= build-asan
CMAKE_FLAGS ?=
FUZZ   ?= build-fuzz
# make fuzz: seconds per target, targets side by side (see tools/fuzz)
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= 1

.PHONY: test demo deps build build-asan bench fuzz tidy clean

deps:
	@tools/ensure-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

$(ASAN)/build.ninja: | deps
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTX_SANITIZE=ON $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

demo: build
	tools/demo $(BUILD)

bench: build
	tools/bench $(BUILD)

# clang-tidy's bugprone checks (.clang-tidy) over the sources (a minute or
# so: not part of make test).
tidy: build
	tools/ensure-deps --tidy
	tools/tidy $(BUILD)

# The libFuzzer targets, built with clang in their own tree, each run for
# FUZZ_SECONDS; what they find is kept in tests/fuzz/corpus/<name>/.
$(FUZZ)/build.ninja:
	tools/ensure-deps --fuzz
	cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTX_FUZZ=ON $(CMAKE_FLAGS)

fuzz: $(FUZZ)/build.ninja
	tools/ensure-deps --fuzz
	cmake --build $(FUZZ) --target tx_fuzz_all -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) tools/fuzz $(FUZZ)

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) demo
