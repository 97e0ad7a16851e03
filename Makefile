# Thin wrapper over CMake. Every target first makes sure the Debian packages it
# needs are installed (quick when they already are).

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := control_request push_payload command_url update_descriptor json_writer payment_result upload_reply search_reply return_url remote_command reply_headers weixin_login
FUZZ_TARGETS += upload_body downloaded_picture text_field

PACKAGES := cmake make g++ pkg-config git \
	libwebkitgtk-6.0-dev libgtk-4-dev libcurl4-openssl-dev nlohmann-json3-dev \
	libpugixml-dev libssl-dev uuid-dev libcairo2-dev libgdk-pixbuf-2.0-dev \
	libpango1.0-dev fonts-wqy-microhei libcpp-httplib-dev libpsl-dev \
	libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool xclip \
	clang libclang-rt-dev libcanberra-dev libicu-dev

PREFIX ?= /usr/local

.PHONY: all deps build install asan tsan test unit-test asan-test e2e-test demo bench clean format

all: build

deps:
	@missing=$$(dpkg-query -W -f='$${Package} $${Status}\n' $(PACKAGES) 2>/dev/null \
		| awk '$$NF=="installed"{print $$1}' | sort > /tmp/qrln-have.$$$$; \
		for p in $(PACKAGES); do grep -qx "$$p" /tmp/qrln-have.$$$$ || echo $$p; done; rm -f /tmp/qrln-have.$$$$); \
	if [ -n "$$missing" ]; then \
		echo "Installing missing packages:" $$missing; \
		SUDO=; [ "$$(id -u)" = 0 ] || SUDO=sudo; \
		$$SUDO apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRLN_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQRLN_SANITIZE=ON -DQRLN_WERROR=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target unit_tests

# The run-loop and global-queue tests under ThreadSanitizer (tsan_tests only).
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQRLN_TSAN=ON -DQRLN_WERROR=ON >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target tsan_tests

# Unit and integration tests, end-to-end tests with the real web engine under
# Xvfb, the unit tests once more under AddressSanitizer and UBSan, and the
# run-loop and global-queue tests under ThreadSanitizer.
test: build asan tsan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L unit
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L tsan

demo: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		$(BUILD)/qrln demo; \
	else \
		echo "No display: running the demo under Xvfb for 12 seconds."; \
		GTK_A11Y=none xvfb-run -a $(BUILD)/qrln demo --quit-after 12 \
			--screenshot $(BUILD)/demo.png --log $(BUILD)/demo.log; \
		echo "Screenshot: $(CURDIR)/$(BUILD)/demo.png  Log: $(CURDIR)/$(BUILD)/demo.log"; \
	fi

bench: build
	$(BUILD)/bench/qrln_bench

# Launch time and memory of the application against a bare WebKitGTK window.
.PHONY: bench-launch
bench-launch: build
	xvfb-run -a $(BUILD)/bench/launch_bench

# The page-to-application-to-page round trip against a bare WebKitGTK loop.
.PHONY: bench-roundtrip
bench-roundtrip: build
	xvfb-run -a $(BUILD)/bench/roundtrip_bench

# libFuzzer (Debian's clang) on the control socket's request reader and the
# push payload's checks, each for FUZZ_SECONDS, in a build of its own with
# only the fuzz targets. New inputs go to $(FUZZ_BUILD)/corpus/TARGET, crashes
# to $(FUZZ_BUILD)/TARGET-crash-*; worth keeping ones belong in fuzz/corpus,
# which `make test` replays. A target's own libFuzzer flags, if any, are in
# fuzz/TARGET.options (for example a -max_len that reaches past a log cut).
.PHONY: fuzz
fuzz: deps
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DQRLN_FUZZ=ON -DQRLN_WERROR=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_BUILD)/corpus/$$t && \
		echo "fuzzing $$t for $(FUZZ_SECONDS) s" && \
		$(FUZZ_BUILD)/fuzz_$$t $$(cat fuzz/$$t.options 2>/dev/null) \
			-max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=$(FUZZ_BUILD)/$$t- $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t \
			|| exit 1; \
	done

# Installs under $(PREFIX) (binary, web-process extension, resources, demo
# site, .desktop file); DESTDIR stages the tree elsewhere, as packagers do.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

format:
	find src tests bench demo fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
