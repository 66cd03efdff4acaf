# Set-up and build entry points. See README.md.
# Each target configures, builds and tests through a preset of CMakePresets.json, whose build tree
# is build/<preset>; `make clean` removes build/.
# Building needs only these; `make build` stops with the command to install any that is missing.
BUILD_PACKAGES := cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev libgmock-dev \
                  nlohmann-json3-dev
# What the tests and `make run` use beyond the build: the font the windows are drawn in, virtual X
# servers and screenshots, the decimal-comma locale, strace for the kill and fault tests of
# saving, openbox for the real-X tests under a window manager. Where one is missing and the user
# is not root, the tests that need it skip and say why.
TEST_PACKAGES := fonts-arphic-uming xvfb xauth xdotool imagemagick locales strace openbox
# The default build tree; another folder may be given (`make test BUILD_DIR=build/mine`).
BUILD_DIR ?= build/default
JOBS ?= $(shell nproc)
# Installs those of the Debian packages $(1) that are missing (as root; otherwise it prints the
# command to run and stops, or with $(2) = optional goes on). Only calls apt-get when something
# is missing.
INSTALL_PACKAGES = @missing=""; for p in $(1); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -z "$$missing" ]; then echo "$@: all packages present"; \
	elif [ "$$(id -u)" != 0 ]; then \
	  echo "$@: missing packages. Run as root:"; \
	  echo "  apt-get install -y --no-install-recommends$$missing"; \
	  $(if $(filter optional,$(2)),echo "$@: going on; what needs them skips and says why",exit 1); \
	else apt-get update && \
	  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; fi
WERROR := $(if $(CI),ON,OFF)

.PHONY: deps build-deps test-deps configure build test run bench check-deep clean

deps: build-deps test-deps

build-deps:
	$(call INSTALL_PACKAGES,$(BUILD_PACKAGES))

test-deps:
	$(call INSTALL_PACKAGES,$(TEST_PACKAGES),optional)

configure: build-deps
	cmake --preset default -B $(BUILD_DIR) -DOSV_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

# The test tools come first: configuring looks for the locale sources.
test: test-deps build
	ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS)

# The editor on demo saves beside it. Without a display it runs on a virtual one just long enough
# to take a screenshot.
SCREENSHOT := $(BUILD_DIR)/screenshot.png
run: test-deps build
	@$(BUILD_DIR)/tools/osv_make_demo_saves $(BUILD_DIR)/bin/save
	@if [ -n "$$DISPLAY" ]; then exec $(BUILD_DIR)/bin/osvedit; fi; \
	rm -f $(SCREENSHOT); \
	timeout 90 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" sh -c ' \
	  "$$1" & app=$$!; \
	  found=$$(timeout 30 xdotool search --sync --onlyvisible --classname osvedit 2>/dev/null | \
	    head -n 1); \
	  [ -n "$$found" ] && sleep 1 && eval "$$(xdotool getwindowgeometry --shell "$$found")" && \
	    import -window root -crop "$${WIDTH}x$${HEIGHT}+$${X}+$${Y}" +repage "$$2"; \
	  kill $$app 2>/dev/null; wait $$app 2>/dev/null; \
	  [ -n "$$found" ]' sh $(BUILD_DIR)/bin/osvedit $(SCREENSHOT) \
	  || { echo "run: the editor's window did not appear on the virtual display"; exit 1; }; \
	echo "run: no display; screenshot of the editor in $(SCREENSHOT)"

# Figures, not tests (never part of `make test`): a Release build of its own, then the
# in-process benchmarks, the whole-process table and the system-call listing. See bench/README.md.
# lld places the functions a short osvtool command runs side by side (cli/CMakeLists.txt);
# valgrind lists them for bench/order_functions.sh.
BENCH_PACKAGES := libbenchmark-dev hyperfine strace lld valgrind
bench: build-deps
	$(call INSTALL_PACKAGES,$(BENCH_PACKAGES))
	cmake --preset release
	cmake --build --preset release --parallel $(JOBS)
	bench/in_process.sh build/release
	bench/whole_process.sh build/release
	bench/syscalls.sh build/release

# Deep checks (fuzz/README.md): fuzzing, every test under sanitizers, the editor under Valgrind.
# Each part can run alone; check-deep runs all three and fails if any failed.
FUZZ_TIME ?= 30

.PHONY: check-fuzz check-asan check-valgrind

check-deep: deps
	@failed=""; for part in fuzz asan valgrind; do \
	  echo "=== check-$$part"; $(MAKE) --no-print-directory check-$$part || failed="$$failed $$part"; \
	done; \
	if [ -z "$$failed" ]; then echo "check-deep: PASS (fuzz, asan, valgrind)"; \
	else echo "check-deep: FAIL:$$failed"; exit 1; fi

check-fuzz: build-deps
	$(call INSTALL_PACKAGES,clang libclang-rt-14-dev)
	cmake --preset fuzz
	cmake --build --preset fuzz --parallel $(JOBS)
	fuzz/run_fuzzers.sh build/fuzz $(FUZZ_TIME)

# The tests also run while building (test discovery); the preset's sanitizer settings apply to
# both.
check-asan: build-deps test-deps
	cmake --preset asan
	cmake --build --preset asan --parallel $(JOBS)
	@log=build/asan/sanitizers.log; echo "asan: ctest (log: $$log)"; \
	if ctest --preset asan --parallel $(JOBS) >$$log 2>&1; \
	then grep -E 'tests passed|did not run' $$log; echo "asan: PASS"; \
	else grep -E -A 12 'ERROR: (Address|Leak)Sanitizer|runtime error|\*\*\*Failed|tests failed' \
	    $$log | head -n 80; \
	  echo "asan: FAIL (see $$log)"; exit 1; fi

check-valgrind: configure
	$(call INSTALL_PACKAGES,valgrind)
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target osv_start_quit osv_make_demo_saves
	@$(BUILD_DIR)/tools/osv_make_demo_saves $(BUILD_DIR)/bin/save
	fuzz/run_valgrind.sh $(BUILD_DIR)

# The Debian package and the portable archive (README, "Installing"): a Release build of its own
# with Debian's hardening flags, warnings as errors, and no tests. CPack finds the libraries'
# packages with dpkg-shlibdeps (dpkg-dev), which needs `file`; lld links osvtool (see bench).
BUILD_FLAGS = $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $(1))

.PHONY: package check-package

package: build-deps
	$(call INSTALL_PACKAGES,dpkg-dev file lld)
	cmake --preset package \
	  "-DCMAKE_CXX_FLAGS=$(call BUILD_FLAGS,CPPFLAGS) $(call BUILD_FLAGS,CXXFLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$(call BUILD_FLAGS,LDFLAGS)"
	cmake --build --preset package --parallel $(JOBS) --target osvedit osvtool osv_compressed_docs \
	  osv_make_demo_saves
	cd build/package && cpack

# lintian, the desktop validators, and the unpacked programs (packaging/check_package.sh).
check-package: package
	$(call INSTALL_PACKAGES,lintian desktop-file-utils appstream shared-mime-info strace)
	packaging/check_package.sh build/package

# Windows (docs/windows.md): the core, osvtool, the editor's windows (win32/) and their tests
# cross-built with mingw-w64 and run under Wine through CTest; the windows' tests drive the
# program on a virtual X display. The build machine's own g++ builds the program that writes the
# code page tables; the skin's pixels, the demo saves and the Linux editor the screenshots are
# compared with come from a build for this machine in build/windows-host.
WINDOWS_PACKAGES := cmake ninja-build g++-mingw-w64-x86-64-posix wine64 googletest \
                    nlohmann-json3-dev g++ qt6-base-dev libgtest-dev fonts-arphic-uming xvfb \
                    xauth xdotool x11-utils imagemagick openbox libx11-dev
WINDOWS_DIR := build/windows
WINDOWS_HOST_DIR := build/windows-host
WINE_SERVER := WINEPREFIX=$(CURDIR)/$(WINDOWS_DIR)/wine-prefix /usr/lib/wine/wineserver

.PHONY: build-windows check-windows package-windows bench-windows

build-windows:
	$(call INSTALL_PACKAGES,$(WINDOWS_PACKAGES))
	cmake --preset windows-host
	cmake --build --preset windows-host --parallel $(JOBS)
	cmake --preset windows -DOSV_WERROR=$(WERROR)
	cmake --build --preset windows --parallel $(JOBS)

# Wine's server is stopped afterwards whatever the outcome; it would linger a minute otherwise.
check-windows: build-windows
	@ctest --preset windows --parallel $(JOBS); status=$$?; \
	$(WINE_SERVER) -k 2>/dev/null; exit $$status

# Figures, not tests: osvedit.exe's start under Wine against a bare window with the same texts,
# and its size (bench/win32/startup.sh).
bench-windows: build-windows
	$(call INSTALL_PACKAGES,openbox)
	bench/win32/startup.sh $(WINDOWS_DIR) $(WINDOWS_HOST_DIR)

# The ZIP a player unpacks beside the game's saves: osvedit.exe and osvtool.exe, which need no
# DLLs, an empty save folder, a read-me in Chinese (UTF-8 with a byte-order mark and CRLF lines,
# as every Notepad reads it) and osvtool's manual. The unpacked copy is run
# once under Wine, alone in its folder.
package-windows: build-windows
	@version=$$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' $(WINDOWS_DIR)/CMakeCache.txt); \
	name=osvedit-$$version-windows; stage=$(WINDOWS_DIR)/package; \
	rm -rf $$stage $(WINDOWS_DIR)/$$name.zip && mkdir -p $$stage/$$name/save $$stage/unpacked && \
	x86_64-w64-mingw32-strip -o $$stage/$$name/osvedit.exe $(WINDOWS_DIR)/bin/osvedit.exe && \
	x86_64-w64-mingw32-strip -o $$stage/$$name/osvtool.exe $(WINDOWS_DIR)/cli/osvtool.exe && \
	{ printf '\357\273\277'; sed 's/$$/\r/' win32/读我.txt; } >$$stage/$$name/读我.txt && \
	cp cli/README.md $$stage/$$name/osvtool.md && \
	(cd $$stage && cmake -E tar cf ../$$name.zip --format=zip $$name) && \
	(cd $$stage/unpacked && cmake -E tar xf ../../$$name.zip) && \
	shown=$$(cmake/run_under_wine.sh $(CURDIR)/$(WINDOWS_DIR)/wine-prefix \
	  $$stage/unpacked/$$name/osvtool.exe --version); \
	$(WINE_SERVER) -k 2>/dev/null; \
	[ -d $$stage/unpacked/$$name/save ] || { echo "package-windows: no save folder"; exit 1; }; \
	rm -rf $$stage; \
	[ "$$shown" = "osvtool $$version" ] || \
	  { echo "package-windows: the unpacked osvtool says \"$$shown\""; exit 1; }; \
	echo "package-windows: $(WINDOWS_DIR)/$$name.zip"

# The page (web/README.md): the core in WebAssembly with Debian's emscripten, and the static site
# in $(WEB_SITE_DIR). check-web runs the module's tests under Node and the page's in headless
# Chromium; bench-web prints the page's download size (compressed) and its time to a shown save
# at full speed and at 1 Mbit/s.
WEB_PACKAGES := cmake ninja-build g++ emscripten nodejs brotli terser libjpeg-turbo-progs
BROWSER_PACKAGES := chromium chromium-driver python3-selenium
WEB_SITE_DIR := $(CURDIR)/build/web/site

.PHONY: web check-web bench-web

web:
	$(call INSTALL_PACKAGES,$(WEB_PACKAGES))
	cmake --preset web -DOSV_WERROR=$(WERROR)
	cmake --build --preset web --parallel $(JOBS)
	@echo "web: the page is in $(WEB_SITE_DIR); serve it with" \
	  "python3 -m http.server 8000 --bind 127.0.0.1 -d $(WEB_SITE_DIR)"

check-web: web
	$(call INSTALL_PACKAGES,$(BROWSER_PACKAGES))
	OSV_SITE_DIR=$(WEB_SITE_DIR) node --test web/tests/*.test.mjs
	/usr/bin/python3 web/tests/page_test.py $(WEB_SITE_DIR)

bench-web: web
	$(call INSTALL_PACKAGES,$(BROWSER_PACKAGES))
	/usr/bin/python3 web/tests/page_bench.py $(WEB_SITE_DIR)

clean:
	rm -rf build $(BUILD_DIR)
