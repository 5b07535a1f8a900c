# Entry points: `make run` builds and starts Clavory, `make test` builds and runs the whole test suite.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?=

.PHONY: deps configure build run test test-release test-asan test-tsan bench screens clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/bin/clavory

test-release: build
	@bash scripts/run-tests.sh $(BUILD)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCLAVORY_SANITIZE=ON -DCLAVORY_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@bash scripts/run-tests.sh $(ASAN_BUILD)

# The release suite, then the same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test: test-release test-asan

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# The screenshot gallery: the application's widget tests leave their pictures in $(BUILD)/screens.
# The folder is emptied first, so it holds only what the tests draw now.
screens: build
	@rm -rf $(BUILD)/screens
	@cd $(BUILD) && LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest -L app -j $(JOBS) --output-on-failure >/dev/null \
		|| echo "some application tests failed: their pictures may be missing"
	@echo "gallery: $(BUILD)/screens"; ls $(BUILD)/screens | head -50

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

# The import and facade tests under ThreadSanitizer, in a folder of their own.
test-tsan: deps
	@bash scripts/run-tsan-import.sh
