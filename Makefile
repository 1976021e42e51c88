# make test  - installs what is missing, builds natively and for Windows, runs every test
# make dist  - builds the release programs and writes build/dist/vantorel-<version>-win64.zip
#              with SHA256SUMS and the winget and Scoop manifests beside it
# make dist-check - makes the release twice, the second time afresh elsewhere, and compares
# make run   - builds vantorel.exe and starts it under Wine on a demo sandbox
# make bench - builds and runs the benchmarks (native), writes docs/benchmarks.md
# make bench-wine - the same for the Windows programs under Wine (after make bench)
# make fuzz  - builds the fuzz targets with clang's libFuzzer and runs each for FUZZ_SECONDS

BUILD    ?= build
JOBS     ?= 2
NATIVE   := $(BUILD)/native
WINDOWS  := $(BUILD)/windows
PREFIX   := $(BUILD)/wineprefix-test
SANDBOX  := $(BUILD)/wineprefix-demo
BENCH    := $(BUILD)/bench
FUZZ     := $(BUILD)/fuzz
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
# Paths below the checkout are hashed relative to it, so a second clone (CI's, say) reuses the
# compiler cache of the first.
export CCACHE_BASEDIR ?= $(CURDIR)

.PHONY: all deps native windows test test-native test-windows run bench bench-wine fuzz clean

all: native windows

deps:
	@tools/install-deps.sh

native: deps
	cmake -S . -B $(NATIVE) $(CMAKE_FLAGS) -DVANTOREL_SANITIZE=ON
	cmake --build $(NATIVE) -j$(JOBS)

WINDOWS_CONFIGURE = cmake -S . -B $(WINDOWS) $(CMAKE_FLAGS) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
                    -DVANTOREL_DIST_DIR=$(abspath $(BUILD)/dist)

windows: deps
	$(WINDOWS_CONFIGURE)
	cmake --build $(WINDOWS) -j$(JOBS)

test-native: native
	ctest --test-dir $(NATIVE) --output-on-failure -j$(JOBS)

# Under Wine a test program very rarely fails to start at all (no output, a failure within
# milliseconds); such a test gets one more run. A test that fails for real fails both times.
test-windows: windows
	tools/wine-session.sh $(PREFIX) -- ctest --test-dir $(WINDOWS) --output-on-failure -j$(JOBS) --repeat until-pass:2

test: test-native test-windows

# Only what the demo starts: the window, and vantorel-cli for the plan it prints without a display.
run: deps
	$(WINDOWS_CONFIGURE)
	cmake --build $(WINDOWS) --target vantorel vantorel-cli -j$(JOBS)
	tools/demo.sh $(SANDBOX) $(WINDOWS)

.PHONY: dist dist-check
dist: deps
	$(WINDOWS_CONFIGURE)
	cmake --build $(WINDOWS) --target dist -j$(JOBS)

# The same source must give the same archive whoever builds it: after make dist, every source is
# touched, and a second build in another folder (another path), compiling everything without the
# compiler cache, makes the release again; compare-dist.sh holds the two byte for byte.
REPRODUCE := $(BUILD)/reproduce
dist-check: dist
	{ git ls-files -z 2>/dev/null || find . -path ./$(BUILD) -prune -o -type f -print0; } | xargs -0 touch
	rm -rf $(REPRODUCE)
	CCACHE_DISABLE=1 cmake -S . -B $(REPRODUCE)/windows $(CMAKE_FLAGS) -DVANTOREL_TESTS=OFF \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake -DVANTOREL_DIST_DIR=$(abspath $(REPRODUCE)/dist)
	CCACHE_DISABLE=1 cmake --build $(REPRODUCE)/windows --target dist -j$(JOBS)
	tools/compare-dist.sh $(BUILD)/dist $(REPRODUCE)/dist

# A Release build of its own without sanitizers or tests; the generated trees go under $(BUILD).
bench:
	@tools/install-deps.sh libbenchmark-dev gnuplot-nox
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON -DVANTOREL_TESTS=OFF
	cmake --build $(BENCH) -j$(JOBS) --target vantorel-cli vantorel-bench vantorel-bench-rename-loop \
	  vantorel-bench-minimum vantorel_core_bench
	$(BENCH)/bench/vantorel-bench --cli $(BENCH)/cli/vantorel-cli \
	  --rename-loop $(BENCH)/bench/vantorel-bench-rename-loop --minimum $(BENCH)/bench/vantorel-bench-minimum \
	  --find-mv bench/find-mv.sh --core-bench $(BENCH)/bench/vantorel_core_bench \
	  --work $(BUILD)/bench-data --doc docs/benchmarks.md

bench-wine:
	@tools/install-deps.sh libbenchmark-dev gnuplot-nox
	$(WINDOWS_CONFIGURE) -DVANTOREL_BENCH=ON
	cmake --build $(WINDOWS) -j$(JOBS) --target vantorel-cli vantorel-bench-rename-loop
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON -DVANTOREL_TESTS=OFF
	cmake --build $(BENCH) -j$(JOBS) --target vantorel-bench
	tools/wine-session.sh $(BUILD)/wineprefix-bench --no-display -- $(BENCH)/bench/vantorel-bench --wine \
	  --cli $(WINDOWS)/cli/vantorel-cli.exe --rename-loop $(WINDOWS)/bench/vantorel-bench-rename-loop.exe \
	  --work $(BUILD)/bench-data --doc docs/benchmarks.md --rounds 3

fuzz:
	@tools/install-deps.sh clang libclang-rt-14-dev
	cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	      -DVANTOREL_FUZZ=ON -DVANTOREL_TESTS=OFF
	cmake --build $(FUZZ) --target fuzz-targets -j$(JOBS)
	tools/fuzz.sh $(FUZZ) $(FUZZ_SECONDS)

clean:
	-WINEPREFIX=$(CURDIR)/$(PREFIX) wineserver -k 2>/dev/null
	rm -rf $(BUILD)
