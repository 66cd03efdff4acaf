# Set-up and build entry points. See README.md.
PACKAGES := cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev libgmock-dev \
            libbenchmark-dev fonts-arphic-uming xvfb xauth xdotool imagemagick openbox \
            strace hyperfine clang libclang-rt-14-dev valgrind nlohmann-json3-dev
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)
WERROR := $(if $(CI),ON,OFF)

.PHONY: deps configure build test run bench check-deep clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -z "$$missing" ]; then echo "deps: all packages present"; exit 0; fi; \
	if [ "$$(id -u)" != 0 ]; then \
	  echo "Missing packages. Run as root:"; \
	  echo "  apt-get install -y --no-install-recommends$$missing"; exit 1; fi; \
	apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing

configure: deps
	cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DOSV_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD_DIR) --parallel

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $$(nproc)

# The editor on demo saves beside it. Without a display it runs on a virtual one just long enough
# to take a screenshot.
SCREENSHOT := $(BUILD_DIR)/screenshot.png
run: build
	@$(BUILD_DIR)/tools/osv_make_demo_saves $(BUILD_DIR)/bin/save
	@if [ -n "$$DISPLAY" ]; then exec $(BUILD_DIR)/bin/osvedit; fi; \
	rm -f $(SCREENSHOT); \
	timeout 90 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh -c ' \
	  "$$1" & app=$$!; \
	  found=$$(timeout 30 xdotool search --sync --classname osvedit 2>/dev/null | head -n 1); \
	  [ -n "$$found" ] && sleep 1 && import -window root "$$2"; \
	  kill $$app 2>/dev/null; wait $$app 2>/dev/null; \
	  [ -n "$$found" ]' sh $(BUILD_DIR)/bin/osvedit $(SCREENSHOT) \
	  || { echo "run: the editor's window did not appear on the virtual display"; exit 1; }; \
	echo "run: no display; screenshot of the editor in $(SCREENSHOT)"

# Figures, not tests (never part of `make test`): a Release build of its own, then the
# in-process benchmarks, the whole-process table and the system-call listing. See README.md.
bench: deps
	cmake -S . -B $(BUILD_DIR)-release $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(BUILD_DIR)-release --parallel
	bench/in_process.sh $(BUILD_DIR)-release
	bench/whole_process.sh $(BUILD_DIR)-release
	bench/syscalls.sh $(BUILD_DIR)-release

clean:
	rm -rf $(BUILD_DIR)
