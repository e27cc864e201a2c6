# The two commands of the README. Both install what is missing first.
JOBS ?= $(shell nproc)
HOST_ARGS ?=

.PHONY: run test deps build build-asan test-release test-asan fuzz bench package package-test clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

run: build
	@bash scripts/run-host.sh $(HOST_ARGS)

test-release: build
	bash scripts/with-test-env.sh ctest --preset release -j $(JOBS)

test-asan: build-asan
	bash scripts/with-test-env.sh ctest --preset asan -j $(JOBS)

test: test-release test-asan

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzzers
	bash scripts/run-fuzzers.sh $(FUZZ_SECONDS)

bench: build
	bash scripts/with-test-env.sh bash scripts/run-benchmarks.sh

# The Debian package in build/package, checked with lintian; then installed into a fresh Debian
# 12 root and tried there (needs root and the package archive).
package:
	@bash scripts/install-deps.sh package
	bash scripts/build-package.sh $(JOBS)

package-test: package
	bash scripts/test-package.sh

clean:
	rm -rf build
