# Entry points; each installs what it needs first (Debian packages, only those missing).
.PHONY: deps test run bench soak fuzz clean

deps:
	@scripts/install-deps.sh

test: deps
	@scripts/test.sh

run: deps
	@scripts/run.sh

bench: deps
	@scripts/bench.sh

soak: deps
	@scripts/soak.sh

fuzz: deps
	@scripts/fuzz.sh

clean:
	rm -rf build build-*
