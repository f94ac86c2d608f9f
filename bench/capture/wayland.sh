#!/usr/bin/env bash
# Runs the capture benchmark's Wayland case: starts the tests' headless Wayland session
# (scripts/test.d/wayland.sh) in a private folder, runs `zelvo_bench_capture --wayland` in it and
# stops the session. Arguments go to the benchmark (rounds, seconds). Needs a built tree
# (ZELVO_TEST_BUILD_DIR, default build/release).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=$(cd "${ZELVO_TEST_BUILD_DIR:-$root/build/release}" && pwd) || exit 1
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-bench-wayland.XXXXXX")
chmod 700 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# shellcheck source=/dev/null
source "$root/scripts/test.d/wayland.sh" || exit 1
[ -z "${ZELVO_TEST_WAYLAND_UNAVAILABLE:-}" ] || exit 1
"$build_dir/bench/capture/zelvo_bench_capture" --wayland "$@"
