# The commands a user runs; CMake does the building.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60

# Debian packages, by what needs them: building and running the programs (all that
# `make install` asks for), what `make deb` adds, and what the tests (which build the package
# and check it with lintian), the demo, the fuzzers (which compare with unzip and lhasa) and
# the benchmarks add.
BUILD_PACKAGES = cmake ninja-build make g++ libncurses-dev pkg-config libopenmpt-dev \
                 libarchive-dev
RUN_PACKAGES   = arj
TEST_PACKAGES  = clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev libzstd-dev \
                 tmux python3 time zip unzip jlha-utils lhasa openmpt123 mandoc lintian
DEB_PACKAGES   = dpkg-dev file

CTEST = ctest --output-on-failure -j $(JOBS)
# What `make install` put under PREFIX, one path a line, for `make uninstall`.
INSTALLED_LIST_NAME = share/tunelore/installed-files
INSTALLED_LIST = $(PREFIX)/$(INSTALLED_LIST_NAME)

.PHONY: all deps install-deps deb-deps programs build test test-plain test-asan demo install uninstall \
        deb chroot-test fuzz bench clean

all: build

# Installs the missing ones among the packages named, as root; anyone else is told the command.
define need-packages
@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
if [ -n "$$missing" ]; then \
  if [ "$$(id -u)" = 0 ]; then \
    echo "Installing:" $$missing; \
    DEBIAN_FRONTEND=noninteractive apt-get update -q && \
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
  else \
    echo "Missing packages; run: sudo apt-get install -y $$missing"; exit 1; \
  fi; \
fi
endef

deps:
	$(call need-packages,$(BUILD_PACKAGES) $(RUN_PACKAGES) $(TEST_PACKAGES) $(DEB_PACKAGES))

install-deps:
	$(call need-packages,$(BUILD_PACKAGES) $(RUN_PACKAGES))

deb-deps:
	$(call need-packages,$(BUILD_PACKAGES) $(DEB_PACKAGES))

# The build tree of `make test` has the tests; one made by `make install` or `make deb` alone
# has not, and gets them here.
build: deps
	@grep -qs '^TUNELORE_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -G Ninja -DTUNELORE_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

# The programs alone, for a machine that has only what building and running need.
programs:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -G Ninja -DTUNELORE_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

test-plain: build
	cd $(BUILD) && $(CTEST)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DTUNELORE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

test-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 $(CTEST)

test: test-plain test-asan

demo: build
	tools/make_demo.sh $(BUILD)

# The list holds the files installed and, ending in /, the folders below PREFIX that the
# install made: a trial install into $(BUILD)/install-trial tells which those are.
install: install-deps
	$(MAKE) --no-print-directory programs
	@prefix=$$(realpath -m $(PREFIX)); trial=$$(realpath -m $(BUILD)/install-trial); \
	rm -rf "$$trial" && DESTDIR="$$trial" cmake --install $(BUILD) --prefix "$$prefix" >/dev/null && \
	(cd "$$trial$$prefix" && find . -mindepth 1 -type d) | sed 's|^\.||' | \
	  while IFS= read -r dir; do [ -d "$$prefix$$dir" ] || echo "$$prefix$$dir/"; done \
	  >$(BUILD)/install-folders; \
	list_dir=$$(dirname "$$prefix/$(INSTALLED_LIST_NAME)"); \
	[ -d "$$list_dir" ] || grep -qxF "$$list_dir/" $(BUILD)/install-folders || echo "$$list_dir/" >>$(BUILD)/install-folders; \
	rm -rf "$$trial"
	cmake --install $(BUILD) --prefix $(PREFIX) --strip
	mkdir -p $(dir $(INSTALLED_LIST))
	{ cat $(BUILD)/install_manifest.txt; echo; echo $(INSTALLED_LIST); cat $(BUILD)/install-folders; } \
	  | grep -v '^$$' >$(INSTALLED_LIST)

# Removes what `make install` listed, only below PREFIX: the files, then the folders it made
# that are empty now (the deepest first).
uninstall:
	@test -f $(INSTALLED_LIST) || { echo "Nothing to uninstall: $(INSTALLED_LIST) is missing"; exit 1; }
	@prefix=$$(realpath -m $(PREFIX)); list=$$(cat $(INSTALLED_LIST)); \
	printf '%s\n' "$$list" | while IFS= read -r file; do \
	  case "$$(realpath -m "$$file")" in \
	    "$$prefix"/*) case "$$file" in */) ;; *) rm -f "$$file";; esac;; \
	    *) echo "Left alone: $$file";; \
	  esac; \
	done; \
	printf '%s\n' "$$list" | grep '/$$' | sort -r | while IFS= read -r dir; do \
	  case "$$(realpath -m "$$dir")" in \
	    "$$prefix"/*) [ ! -d "$$dir" ] || rmdir --ignore-fail-on-non-empty "$$dir";; \
	  esac; \
	done

# A Debian package of the programs, the adapters and the manuals, in $(BUILD).
deb: deb-deps
	$(MAKE) --no-print-directory programs
	cd $(BUILD) && cpack -G DEB

# The package installed in a fresh Debian 12 made by debootstrap, and run there on a BBS with
# ZIP, ARJ and LZH archives (as root; about half a minute). Not part of `make test`.
chroot-test: deb
	$(call need-packages,debootstrap)
	tests/package/chroot_test.sh $(BUILD)/tunelore_$(shell sed -n 's/.*kVersion\[\] = "\(.*\)".*/\1/p' common/version.h)_amd64.deb

$(FUZZ_BUILD)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DTUNELORE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo

fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD)/bin $(FUZZ_SECONDS)

$(BENCH_BUILD)/CMakeCache.txt:
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DTUNELORE_BENCH=ON -DCMAKE_BUILD_TYPE=Release

bench: deps $(BENCH_BUILD)/CMakeCache.txt
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bench/run_all.sh $(BENCH_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)
