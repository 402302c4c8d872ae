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
# too), the demo, the fuzzers and the benchmarks add. The adapters link libarchive statically,
# so the static libraries of what it unpacks with are named too: libarchive-dev brings none.
BUILD_PACKAGES = cmake ninja-build make g++ libncurses-dev pkg-config libopenmpt-dev \
                 libarchive-dev libzstd-dev libbz2-dev liblzma-dev nettle-dev
RUN_PACKAGES   = unzip arj lhasa
TEST_PACKAGES  = clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev \
                 tmux python3 time zip jlha-utils openmpt123 mandoc
DEB_PACKAGES   = dpkg-dev file

CTEST = ctest --output-on-failure -j $(JOBS)
# What `make install` put under PREFIX, one path a line, for `make uninstall`.
INSTALLED_LIST = $(PREFIX)/share/tunelore/installed-files

.PHONY: all deps install-deps deb-deps programs build test test-plain test-asan demo install uninstall \
        deb fuzz bench clean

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

install: install-deps
	$(MAKE) --no-print-directory programs
	cmake --install $(BUILD) --prefix $(PREFIX) --strip
	mkdir -p $(dir $(INSTALLED_LIST))
	{ cat $(BUILD)/install_manifest.txt; echo; echo $(INSTALLED_LIST); } | grep -v '^$$' >$(INSTALLED_LIST)

# Removes what `make install` listed, only below PREFIX, then the folders left empty.
uninstall:
	@test -f $(INSTALLED_LIST) || { echo "Nothing to uninstall: $(INSTALLED_LIST) is missing"; exit 1; }
	@prefix=$$(realpath -m $(PREFIX)); \
	while IFS= read -r file; do \
	  case "$$(realpath -m "$$file")" in "$$prefix"/*) rm -f "$$file";; *) echo "Left alone: $$file";; esac; \
	done <$(INSTALLED_LIST)
	@for dir in lib/tunelore share/tunelore share/doc/tunelore; do \
	  [ ! -d $(PREFIX)/$$dir ] || rmdir --ignore-fail-on-non-empty $(PREFIX)/$$dir; \
	done

# A Debian package of the programs, the adapters and the manuals, in $(BUILD).
deb: deb-deps
	$(MAKE) --no-print-directory programs
	cd $(BUILD) && cpack -G DEB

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
