# Two entry points for a fresh Debian machine: `make run` and `make test`.
BUILD_DIR ?= build

.PHONY: deps configure application build run test sample sanitize clean

deps:
	./scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	fi

# The application folder alone: Vobix, Kelpra, the shipped database and the help. The tests
# and the benchmarks are most of the build, and only `make test` needs them.
application: configure
	cmake --build $(BUILD_DIR) --target vobix_application

build: configure
	cmake --build $(BUILD_DIR)

run: application
	cd $(BUILD_DIR) && ./vobix

# Side by side, as on a busy machine: a test that holds only when run alone is a failing test.
test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest -j$$(nproc) --output-on-failure

# Every test again, built with the address and undefined-behaviour sanitizers in a build
# folder of its own. Leaks of what Qt WebEngine, SANE and fontconfig keep for the process are
# suppressed (tests/sanitizers/); any other finding fails its test. Warnings do not stop this
# build: the sanitizers' instrumentation leads GCC's flow analysis to warnings about code
# that the plain build, which does stop at them, finds clean.
SANITIZE_DIR ?= build-sanitize
sanitize: deps
	@if [ ! -f $(SANITIZE_DIR)/build.ninja ]; then \
		cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOBIX_WARNINGS_AS_ERRORS=OFF \
			-DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
			-DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"; \
	fi
	cmake --build $(SANITIZE_DIR)
	cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen \
		ASAN_OPTIONS=detect_leaks=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp \
		UBSAN_OPTIONS=print_stacktrace=1 \
		ctest -j$$(nproc) --output-on-failure

# Replaces build/data with a small sample filing (program password SECRET) to try things on.
# A filing whose data folder holds documents' files is yours: it is replaced only with
# `make sample REPLACE=yes`.
sample: application
	@if [ "$(REPLACE)" != yes ] && [ -n "$$(find $(BUILD_DIR)/data -maxdepth 1 -type f ! -name 'VOBIX.db*' 2>/dev/null | head -n 1)" ]; then \
		echo "$(BUILD_DIR)/data holds a filing with documents; run 'make sample REPLACE=yes' to replace it."; \
		exit 1; \
	fi
	cmake --build $(BUILD_DIR) --target make_fixture
	rm -rf $(BUILD_DIR)/data
	$(BUILD_DIR)/tools/make_fixture database/schema.sql $(BUILD_DIR)

# Everything built goes; the filing of `make run` (build/data) stays.
clean:
	@if [ -d $(BUILD_DIR) ]; then find $(BUILD_DIR) -mindepth 1 -maxdepth 1 ! -name data -exec rm -rf {} +; fi
