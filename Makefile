# Two entry points for a fresh Debian machine: `make run` and `make test`.
BUILD_DIR ?= build

.PHONY: deps configure build run test sample clean

deps:
	./scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	fi

build: configure
	cmake --build $(BUILD_DIR)

run: build
	cd $(BUILD_DIR) && ./vobix

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure

# Replaces build/data with a small sample filing (program password SECRET) to try things on.
sample: build
	rm -rf $(BUILD_DIR)/data
	$(BUILD_DIR)/tools/make_fixture database/schema.sql $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
