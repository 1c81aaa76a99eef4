#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: a normal build, then an
# AddressSanitizer + UndefinedBehaviorSanitizer build, then a ThreadSanitizer
# build of the console's transfer tests, then the fuzz targets for a short
# bounded time over their corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh

# Keep compiler results outside the clone so repeated runs stay fast.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vkadmin-ccache}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
jobs=$(nproc)
fuzz_seconds="${VK_FUZZ_SECONDS:-30}"

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVK_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
# The console's tests run Qt, whose font and platform libraries keep
# allocations for the life of the process: tests/lsan.supp names them.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== thread sanitizer build (transfer tests)"
# Only the tests whose threads share the document, its connection and the
# GUI are built and run here. Qt's own ordering is invisible to the checker:
# tests/tsan.supp names Qt's internals, and GLib's slice cache is turned off
# so that it hands no memory between threads behind the checker's back. The
# floppy format tests run the FAT checker as a child process.
tsan_tests=(shell_test_transfer shell_test_document shell_test_login shell_test_message_log
            shell_test_host_reachability shell_test_exchange_cancel shell_test_format_floppy
            editors_test_section_cancel)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-fsanitize=thread \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread "${launcher[@]}" >/dev/null
cmake --build build-tsan -j "$jobs" --target "${tsan_tests[@]}"
G_SLICE=always-malloc TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:history_size=5:die_after_fork=0" \
    ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
    -R '^(shell\.test_(transfer|document|login|message_log|host_reachability|exchange_cancel|format_floppy)|editors\.test_section_cancel)$'

echo "== fuzz targets (${fuzz_seconds}s each)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVK_FUZZ=ON -DVK_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j "$jobs"
for source in fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    target="build-fuzz/fuzz/$name"
    corpus="$root/fuzz/corpus/${name#fuzz_}"
    work=$(mktemp -d)
    echo "-- $name"
    "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 "$work" "$corpus" 2>&1 | tail -n 2
    rm -rf "$work"
done
