#!/usr/bin/env bash
# scripts/check-layers on small planted trees: each case adds one include to a clean tree of four
# modules (platform/core, transcription, state, editor/panels) and says what the check must print.
set -uo pipefail
check=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)/check-layers
work=$(mktemp -d "${TMPDIR:-/tmp}/check-layers-tests.XXXXXX")
trap 'rm -rf "$work"' EXIT

module() {  # module <folder> <may depend on>
  mkdir -p "$1"
  printf 'Owns: a part.\nMay depend on: %s\nThread: main thread.\n' "$2" >"$1/README.md"
}

clean_tree() {
  rm -rf "$work/src" && mkdir -p "$work/src" && cd "$work/src" || exit 1
  module platform/core "the standard library."
  module state "transcription, platform/core, Qt Core."
  module transcription "platform/core (its values), Qt Core."
  module editor/panels "state, Qt Widgets."
  printf '#pragma once\n' >platform/core/Uuid.h
  mkdir -p platform/core/testing && printf '#pragma once\n' >platform/core/testing/FakeClock.h
  printf '#pragma once\n#include "platform/core/Uuid.h"\n' >transcription/Cut.h
  printf '#include "transcription/Cut.h"\n#include <vector>\n' >state/Edits.cpp
  printf '#include "state/Edits.h"\n' >editor/panels/Panel.cpp
  printf '#pragma once\n' >state/Edits.h
}

failures=0
# name | file to plant into | line to plant | expected exit | expected text (empty: no output)
while IFS='|' read -r name file line want_rc want_text; do
  clean_tree
  [ -n "$file" ] && mkdir -p "$(dirname "$file")" && printf '%s\n' "$line" >>"$file"
  out=$("$check" "$work/src" 2>&1)
  rc=$?
  if [ "$rc" != "$want_rc" ] || { [ -z "$want_text" ] && [ -n "$out" ]; } ||
     { [ -n "$want_text" ] && [[ "$out" != *"$want_text"* ]]; }; then
    echo "FAIL $name: exit $rc (wanted $want_rc), output:"
    echo "$out"
    echo "wanted to see: ${want_text:-nothing}"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
done <<'CASES'
clean tree passes|||0|
upward include|transcription/Cut.h|#include "state/Edits.h"|1|src/transcription/Cut.h:3: transcription includes state, which is above it
unnamed include|editor/panels/Panel.cpp|#include "transcription/Cut.h"|1|src/editor/panels/Panel.cpp:2: editor/panels includes transcription, which its README does not name
fakes outside tests|state/Edits.cpp|#include "platform/core/testing/FakeClock.h"|1|src/state/Edits.cpp:3: state includes platform/core's testing/ ("platform/core/testing/FakeClock.h"), which only tests may use
a test may include any module|transcription/tests/CutTests.cpp|#include "editor/panels/Panel.h"|0|
an include into no module|state/Edits.cpp|#include "editor/Missing.h"|1|state includes "editor/Missing.h", which lies in no module
a README naming no module|editor/panels/README.md|May depend on: state, editor/kit.|1|names "editor/kit", which is no module
CASES

[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
