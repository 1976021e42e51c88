# make test  - installs what is missing, builds natively and for Windows, runs every test
# make run   - builds vantorel.exe and starts it under Wine on a demo sandbox
# make bench - builds and runs the benchmarks (native), writes docs/benchmarks.md
# make bench-wine - the same for the Windows programs under Wine (after make bench)

BUILD    ?= build
JOBS     ?= 2
NATIVE   := $(BUILD)/native
WINDOWS  := $(BUILD)/windows
PREFIX   := $(BUILD)/wineprefix-test
SANDBOX  := $(BUILD)/wineprefix-demo
BENCH    := $(BUILD)/bench
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: all deps native windows test test-native test-windows run bench bench-wine clean

all: native windows

deps:
	@tools/install-deps.sh

native: deps
	cmake -S . -B $(NATIVE) $(CMAKE_FLAGS) -DVANTOREL_SANITIZE=ON
	cmake --build $(NATIVE) -j$(JOBS)

windows: deps
	cmake -S . -B $(WINDOWS) $(CMAKE_FLAGS) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake
	cmake --build $(WINDOWS) -j$(JOBS)

test-native: native
	ctest --test-dir $(NATIVE) --output-on-failure -j$(JOBS)

# Under Wine a test program very rarely fails to start at all (no output, a failure within
# milliseconds); such a test gets one more run. A test that fails for real fails both times.
test-windows: windows
	tools/wine-session.sh $(PREFIX) -- ctest --test-dir $(WINDOWS) --output-on-failure -j$(JOBS) --repeat until-pass:2

test: test-native test-windows

run: windows
	tools/demo.sh $(SANDBOX) $(WINDOWS)

# A Release build of its own without sanitizers or tests; the generated trees go under $(BUILD).
bench:
	@tools/install-deps.sh bench
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON -DVANTOREL_TESTS=OFF
	cmake --build $(BENCH) -j$(JOBS) --target vantorel-cli vantorel-bench vantorel-bench-rename-loop \
	  vantorel-bench-minimum vantorel_core_bench
	$(BENCH)/bench/vantorel-bench --cli $(BENCH)/cli/vantorel-cli \
	  --rename-loop $(BENCH)/bench/vantorel-bench-rename-loop --minimum $(BENCH)/bench/vantorel-bench-minimum \
	  --find-mv bench/find-mv.sh --core-bench $(BENCH)/bench/vantorel_core_bench \
	  --work $(BUILD)/bench-data --doc docs/benchmarks.md

bench-wine: deps
	cmake -S . -B $(WINDOWS) $(CMAKE_FLAGS) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake -DVANTOREL_BENCH=ON
	cmake --build $(WINDOWS) -j$(JOBS) --target vantorel-cli vantorel-bench-rename-loop
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DVANTOREL_BENCH=ON -DVANTOREL_TESTS=OFF
	cmake --build $(BENCH) -j$(JOBS) --target vantorel-bench
	tools/wine-session.sh $(BUILD)/wineprefix-bench --no-display -- $(BENCH)/bench/vantorel-bench --wine \
	  --cli $(WINDOWS)/cli/vantorel-cli.exe --rename-loop $(WINDOWS)/bench/vantorel-bench-rename-loop.exe \
	  --work $(BUILD)/bench-data --doc docs/benchmarks.md --rounds 3

clean:
	-WINEPREFIX=$(CURDIR)/$(PREFIX) wineserver -k 2>/dev/null
	rm -rf $(BUILD)
