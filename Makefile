# Set-up and build entry points. See README.md.
# What `make test` and `make run` need; each check target installs its own extra packages.
# strace drives the kill and fault tests of saving, openbox the real-X tests under a window manager.
PACKAGES := cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev libgmock-dev \
            nlohmann-json3-dev fonts-arphic-uming xvfb xauth xdotool imagemagick locales \
            strace openbox
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
# Every build folder a target below makes, for `make clean`.
BUILD_DIRS := $(BUILD_DIR)
# Configures build folder $(1). The generator is chosen when the recipe runs, after `deps` has
# installed ninja-build; a folder configured before keeps the generator it was made with.
CMAKE_CONFIGURE = cmake -S . -B $(1) $$(if [ ! -f $(1)/CMakeCache.txt ] && command -v ninja >/dev/null 2>&1; then echo -G Ninja; fi)
# Installs those of the Debian packages $(1) that are missing (as root; otherwise it prints the
# command to run). Only calls apt-get when something is missing.
INSTALL_PACKAGES = @missing=""; for p in $(1); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -z "$$missing" ]; then echo "$@: all packages present"; \
	elif [ "$$(id -u)" != 0 ]; then \
	  echo "Missing packages. Run as root:"; \
	  echo "  apt-get install -y --no-install-recommends$$missing"; exit 1; \
	else apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; fi
WERROR := $(if $(CI),ON,OFF)

.PHONY: deps configure build test run bench check-deep clean

deps:
	$(call INSTALL_PACKAGES,$(PACKAGES))

configure: deps
	$(call CMAKE_CONFIGURE,$(BUILD_DIR)) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DOSV_WERROR=$(WERROR)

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
	  found=$$(timeout 30 xdotool search --sync --onlyvisible --classname osvedit 2>/dev/null | head -n 1); \
	  [ -n "$$found" ] && sleep 1 && eval "$$(xdotool getwindowgeometry --shell "$$found")" && \
	    import -window root -crop "$${WIDTH}x$${HEIGHT}+$${X}+$${Y}" +repage "$$2"; \
	  kill $$app 2>/dev/null; wait $$app 2>/dev/null; \
	  [ -n "$$found" ]' sh $(BUILD_DIR)/bin/osvedit $(SCREENSHOT) \
	  || { echo "run: the editor's window did not appear on the virtual display"; exit 1; }; \
	echo "run: no display; screenshot of the editor in $(SCREENSHOT)"

# Figures, not tests (never part of `make test`): a Release build of its own, then the
# in-process benchmarks, the whole-process table and the system-call listing. See README.md.
BENCH_PACKAGES := libbenchmark-dev hyperfine strace
BUILD_DIRS += $(BUILD_DIR)-release
bench: deps
	$(call INSTALL_PACKAGES,$(BENCH_PACKAGES))
	$(call CMAKE_CONFIGURE,$(BUILD_DIR)-release) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(BUILD_DIR)-release --parallel
	bench/in_process.sh $(BUILD_DIR)-release
	bench/whole_process.sh $(BUILD_DIR)-release
	bench/syscalls.sh $(BUILD_DIR)-release

# Deep checks (README, "Deep checks"): fuzzing, every test under sanitizers, the editor under
# Valgrind. Each part can run alone; check-deep runs all three and fails if any failed.
FUZZ_TIME ?= 30
FUZZ_DIR ?= build-fuzz
ASAN_DIR ?= build-asan
BUILD_DIRS += $(FUZZ_DIR) $(ASAN_DIR)
SANITIZER_ENV := QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp

.PHONY: check-fuzz check-asan check-valgrind

check-deep: deps
	@failed=""; for part in fuzz asan valgrind; do \
	  echo "=== check-$$part"; $(MAKE) --no-print-directory check-$$part || failed="$$failed $$part"; \
	done; \
	if [ -z "$$failed" ]; then echo "check-deep: PASS (fuzz, asan, valgrind)"; \
	else echo "check-deep: FAIL:$$failed"; exit 1; fi

check-fuzz: deps
	$(call INSTALL_PACKAGES,clang libclang-rt-14-dev)
	$(call CMAKE_CONFIGURE,$(FUZZ_DIR)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DOSV_FUZZ=ON -DOSV_BUILD_UI=OFF -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_DIR) --parallel --target osv_fuzzers
	fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_TIME)

# The tests also run while building (test discovery), so the sanitizer settings apply to both.
check-asan: deps
	$(call CMAKE_CONFIGURE,$(ASAN_DIR)) -DCMAKE_BUILD_TYPE=Debug -DOSV_SANITIZE=ON
	$(SANITIZER_ENV) cmake --build $(ASAN_DIR) --parallel
	@log=$(ASAN_DIR)/sanitizers.log; echo "asan: ctest (log: $$log)"; \
	if (cd $(ASAN_DIR) && $(SANITIZER_ENV) ctest --output-on-failure --parallel $$(nproc)) >$$log 2>&1; \
	then grep -E 'tests passed|did not run' $$log; echo "asan: PASS"; \
	else grep -E -A 12 'ERROR: (Address|Leak)Sanitizer|runtime error|\*\*\*Failed|tests failed' $$log | head -n 80; \
	  echo "asan: FAIL (see $$log)"; exit 1; fi

check-valgrind: configure
	$(call INSTALL_PACKAGES,valgrind)
	cmake --build $(BUILD_DIR) --parallel --target osv_start_quit osv_make_demo_saves
	@$(BUILD_DIR)/tools/osv_make_demo_saves $(BUILD_DIR)/bin/save
	fuzz/run_valgrind.sh $(BUILD_DIR)

# The Debian package and the portable archive (README, "Installing"): a Release build of its own
# with Debian's hardening flags, warnings as errors, and no tests. CPack finds the libraries'
# packages with dpkg-shlibdeps (dpkg-dev), which needs `file`.
PACKAGE_DIR ?= build-package
BUILD_DIRS += $(PACKAGE_DIR)
BUILD_FLAGS = $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $(1))

.PHONY: package check-package

package: deps
	$(call INSTALL_PACKAGES,dpkg-dev file)
	$(call CMAKE_CONFIGURE,$(PACKAGE_DIR)) -DCMAKE_BUILD_TYPE=Release -DOSV_WERROR=ON \
	  -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
	  "-DCMAKE_CXX_FLAGS=$(call BUILD_FLAGS,CPPFLAGS) $(call BUILD_FLAGS,CXXFLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$(call BUILD_FLAGS,LDFLAGS)"
	cmake --build $(PACKAGE_DIR) --parallel --target osvedit osvtool osv_compressed_docs \
	  osv_make_demo_saves
	cd $(PACKAGE_DIR) && cpack

# lintian, the desktop validators, and the unpacked programs (packaging/check_package.sh).
check-package: package
	$(call INSTALL_PACKAGES,lintian desktop-file-utils appstream shared-mime-info strace)
	packaging/check_package.sh $(PACKAGE_DIR)

# Windows (README, "Windows"): the core, osvtool and their tests cross-built with mingw-w64 and
# run under Wine through CTest. The windows need Qt for Windows, which Debian does not ship. The
# build machine's own g++ builds the program that writes the code page tables from glibc's iconv.
WINDOWS_PACKAGES := cmake ninja-build g++ g++-mingw-w64-x86-64-posix wine64 googletest \
                    nlohmann-json3-dev
WINDOWS_DIR ?= build-windows
BUILD_DIRS += $(WINDOWS_DIR)
WINE_SERVER := WINEPREFIX=$(CURDIR)/$(WINDOWS_DIR)/wine-prefix /usr/lib/wine/wineserver

.PHONY: build-windows check-windows package-windows

build-windows:
	$(call INSTALL_PACKAGES,$(WINDOWS_PACKAGES))
	$(call CMAKE_CONFIGURE,$(WINDOWS_DIR)) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DOSV_BUILD_UI=OFF -DOSV_WERROR=$(WERROR)
	cmake --build $(WINDOWS_DIR) --parallel

# Wine's server is stopped afterwards whatever the outcome; it would linger a minute otherwise.
check-windows: build-windows
	@cd $(WINDOWS_DIR) && ctest --output-on-failure --parallel $$(nproc); status=$$?; \
	$(WINE_SERVER) -k 2>/dev/null; exit $$status

# A portable ZIP of osvtool: one program file that needs no DLLs, and its manual. The unpacked
# copy is run once under Wine, alone in its folder.
package-windows: build-windows
	@version=$$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' $(WINDOWS_DIR)/CMakeCache.txt); \
	name=osvtool-$$version-windows-x86_64; stage=$(WINDOWS_DIR)/package; \
	rm -rf $$stage $(WINDOWS_DIR)/$$name.zip && mkdir -p $$stage/$$name $$stage/unpacked && \
	x86_64-w64-mingw32-strip -o $$stage/$$name/osvtool.exe $(WINDOWS_DIR)/cli/osvtool.exe && \
	cp cli/README.md $$stage/$$name/ && \
	(cd $$stage && cmake -E tar cf ../$$name.zip --format=zip $$name) && \
	(cd $$stage/unpacked && cmake -E tar xf ../../$$name.zip) && \
	shown=$$(cmake/run_under_wine.sh $(CURDIR)/$(WINDOWS_DIR)/wine-prefix \
	  $$stage/unpacked/$$name/osvtool.exe --version); \
	$(WINE_SERVER) -k 2>/dev/null; rm -rf $$stage; \
	[ "$$shown" = "osvtool $$version" ] || \
	  { echo "package-windows: the unpacked osvtool says \"$$shown\""; exit 1; }; \
	echo "package-windows: $(WINDOWS_DIR)/$$name.zip"

# The page (README, "In a browser"): the core in WebAssembly with Debian's emscripten, and the
# static site in $(WEB_SITE_DIR). check-web runs the module's tests under Node and the page's
# in headless Chromium; bench-web prints the page's download size (compressed) and its time to
# a shown save at full speed and at 1 Mbit/s.
WEB_PACKAGES := cmake ninja-build g++ emscripten nodejs brotli
BROWSER_PACKAGES := chromium chromium-driver python3-selenium
WEB_BUILD_DIR ?= build-web-cmake
WEB_SITE_DIR ?= $(CURDIR)/build-web
BUILD_DIRS += $(WEB_BUILD_DIR) $(WEB_SITE_DIR)
# emscripten's own scripts need Debian's Node modules, which a Node.js from elsewhere does not
# look for by itself.
WEB_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: web check-web bench-web

web:
	$(call INSTALL_PACKAGES,$(WEB_PACKAGES))
	$(WEB_ENV) emcmake $(call CMAKE_CONFIGURE,$(WEB_BUILD_DIR)) -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DOSV_SITE_DIR=$(WEB_SITE_DIR) -DOSV_WERROR=$(WERROR)
	$(WEB_ENV) cmake --build $(WEB_BUILD_DIR) --parallel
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
	rm -rf $(BUILD_DIRS)
