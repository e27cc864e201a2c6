# The two commands of the README. Both install what is missing first.
JOBS ?= $(shell nproc)
HOST_ARGS ?=

.PHONY: run test deps build build-asan test-release test-asan fuzz bench clean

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

clean:
	rm -rf build
