# The two entry points: `make run` builds and starts the game, `make test` builds and
# passes the tests. Both install missing Debian packages first.
JOBS ?= $(shell nproc)

PORT ?= 8080

.PHONY: run test setup release debug bench fuzz soak kill-test clean web serve-web bench-web

run: release
	./build/release/rankfall $(ARGS)

test: setup
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug

setup:
	bash scripts/setup.sh

release: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target rankfall rankfall-lab

bench: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	@for b in build/release/bench/bench_*; do $$b; done
	bash bench/measure_app.sh build/release/rankfall

# Fuzzing campaign (clang's libFuzzer, installed on demand): each target for FUZZ_SECONDS,
# FUZZ_JOBS at once. The test suite only replays the corpora in tests/fuzz/corpus.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
fuzz:
	bash tests/fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The browser build: build/web is the page (static files). serve-web serves it on port
# $(PORT) of every address of this machine, for a phone on the same network.
web: setup
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

serve-web: web
	node tools/serve_web.js build/web $(PORT)

# Start-up, download size, frame times and memory of the page in headless Chromium.
bench-web: web
	node bench/measure_web.js build/web

# Bots play whole games through the debug build's driver (sanitizers on), checking the 52
# cards after every action; the kill campaign kills the game at random moments and checks
# every restart. Both print their figures; the test suite runs short versions.
SOAK_GAMES ?= 2000
KILLS ?= 1000
CAMPAIGN_JOBS ?= 4
# CAMPAIGN_BUILD=build/campaign keeps a long run's binary apart from the tree you rebuild.
CAMPAIGN_BUILD ?= build/debug
soak: setup
	cmake --preset debug -B $(CAMPAIGN_BUILD) >/dev/null
	cmake --build $(CAMPAIGN_BUILD) -j $(JOBS) --target rankfall rankfall_soak
	./$(CAMPAIGN_BUILD)/tests/soak/rankfall_soak $(CAMPAIGN_BUILD)/rankfall $(SOAK_GAMES) $(CAMPAIGN_JOBS)

kill-test: setup
	cmake --preset debug -B $(CAMPAIGN_BUILD) >/dev/null
	cmake --build $(CAMPAIGN_BUILD) -j $(JOBS) --target rankfall rankfall_kill
	./$(CAMPAIGN_BUILD)/tests/soak/rankfall_kill $(CAMPAIGN_BUILD)/rankfall $(KILLS) $(CAMPAIGN_JOBS)

clean:
	rm -rf build
