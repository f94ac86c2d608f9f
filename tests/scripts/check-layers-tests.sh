#!/usr/bin/env bash
# scripts/check-layers on small planted trees: each case plants a few lines into a fresh copy of a
# clean tree (src/ with model, platform/core, transcription, state, editor/panels and editor/timeline,
# their CMake files, and bench/, tools/ and tests/ beside it) and says what the check must print.
set -uo pipefail
check=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)/check-layers
work=$(mktemp -d "${TMPDIR:-/tmp}/check-layers-tests.XXXXXX")
trap 'rm -rf "$work"' EXIT

module() {  # module <folder> <may depend on> <its library's links>
  mkdir -p "src/$1"
  printf 'Owns: a part.\nMay depend on: %s\nThread: main thread.\n' "$2" >"src/$1/README.md"
  printf 'zelvo_module(zelvo_%s\n  SOURCES Part.cpp\n  PUBLIC_DEPS %s)\n' "${1//\//_}" "$3" >"src/$1/CMakeLists.txt"
}

clean_tree() {
  rm -rf "$work/tree" && mkdir -p "$work/tree" && cd "$work/tree" || exit 1
  module platform/core "the standard library." ""
  module model "platform/core, the standard library, nlohmann-json." "zelvo_platform_core"
  module transcription "platform/core (its values), Qt Core." "zelvo_platform_core Qt6::Core"
  module state "transcription, platform/core, Qt Core." "zelvo_transcription Qt6::Core"
  module editor/panels "state, editor/timeline, Qt Widgets." "zelvo_state zelvo_editor_timeline Qt6::Widgets"
  module editor/timeline "state, Qt Widgets." "zelvo_state Qt6::Widgets"
  printf '#pragma once\n' >src/platform/core/Uuid.h
  mkdir -p src/platform/core/testing && printf '#pragma once\n' >src/platform/core/testing/FakeClock.h
  printf 'add_library(zelvo_platform_core_testing STATIC FakeClock.cpp)\n' >src/platform/core/testing/CMakeLists.txt
  printf '#pragma once\n#include <nlohmann/json.hpp>\n#include <vector>\n' >src/model/Layer.h
  printf '#pragma once\n#include "platform/core/Uuid.h"\n' >src/transcription/Cut.h
  printf '#include "transcription/Cut.h"\n#include <QtCore/QString>\n#include <QTimer>\n' >src/state/Edits.cpp
  printf '#pragma once\n' >src/state/Edits.h
  printf '#include "state/Edits.h"\n#include <QWidget>\n' >src/editor/panels/Panel.cpp
  printf '#pragma once\n' >src/editor/timeline/Lane.h
  mkdir -p bench/support tools/gen tests/journeys
  printf '#pragma once\n' >bench/support/Timing.h
  printf '#include "support/Timing.h"\n#include "state/Edits.h"\n' >bench/Bench.cpp
  printf '#include "platform/core/Uuid.h"\n' >tools/gen/main.cpp
  printf '#include "editor/panels/Panel.h"\n#include <gtest/gtest.h>\n' >tests/journeys/Flow.cpp
}

failures=0
# Each case: name | plants | expected exit | expected text (empty: no output).
# Plants are "path: line" (path from the tree's root; the line may hold \n), separated by " ;; ".
while IFS='|' read -r name plants want_rc want_text; do
  [ -z "$name" ] && continue
  clean_tree
  while [ -n "$plants" ]; do
    plant=${plants%% ;; *}
    [ "$plant" = "$plants" ] && plants="" || plants=${plants#* ;; }
    file=${plant%%: *} line=${plant#*: }
    mkdir -p "$(dirname "$file")" && printf '%b\n' "$line" >>"$file"
  done
  out=$("$check" "$work/tree/src" 2>&1)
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
clean tree passes||0|
upward include|src/transcription/Cut.h: #include "state/Edits.h"|1|src/transcription/Cut.h:3: transcription includes state, which is above it
unnamed include|src/editor/panels/Panel.cpp: #include "transcription/Cut.h"|1|src/editor/panels/Panel.cpp:3: editor/panels includes transcription, which its README does not name
fakes outside tests|src/state/Edits.cpp: #include "platform/core/testing/FakeClock.h"|1|src/state/Edits.cpp:4: state includes platform/core's testing/ ("platform/core/testing/FakeClock.h"), which only tests may use
a test may include any module and library|src/transcription/tests/CutTests.cpp: #include "editor/panels/Panel.h"\n#include <QWidget>\n#include <gtest/gtest.h>|0|
an include into no module|src/state/Edits.cpp: #include "editor/Missing.h"|1|state includes "editor/Missing.h", which lies in no module
a README naming no module|src/editor/panels/README.md: May depend on: state, editor/kit.|1|names "editor/kit", which is no module
angle-bracket project include|src/transcription/Cut.h: #include <state/Edits.h>|1|src/transcription/Cut.h:3: includes <state/Edits.h>, a header of the project; write "state/Edits.h"
include up a folder|src/editor/timeline/Lane.h: #include "../panels/Panel.h"|1|src/editor/timeline/Lane.h:2: includes "../panels/Panel.h" by a path with ".."
include from the file's folder into another module|src/editor/Shared.h: #pragma once ;; src/editor/README.md: Owns: a part.\nMay depend on: state.\nThread: main. ;; src/editor/Shared.cpp: #include "panels/Panel.cpp"|1|src/editor/Shared.cpp:1: includes "panels/Panel.cpp" of editor/panels by a path from its own folder; write "editor/panels/Panel.cpp"
Qt Widgets in the model|src/model/Layer.h: #include <QWidget>|1|src/model/Layer.h:4: model includes <QWidget> (Qt Widgets); the model layer uses no Qt
any Qt in the model, whatever its README says|src/model/README.md: May depend on: platform/core, Qt Core. ;; src/model/Layer.h: #include <QtCore/QString>|1|src/model/Layer.h:4: model includes <QtCore/QString> (Qt Core); the model layer uses no Qt
Qt Widgets below the views, whatever its README says|src/state/README.md: May depend on: transcription, platform/core, Qt Widgets. ;; src/state/Edits.cpp: #include <QtWidgets/QWidget>|1|src/state/Edits.cpp:4: state includes <QtWidgets/QWidget> (Qt Widgets); nothing below the views uses Qt Widgets
a Qt library its README does not name|src/state/Edits.cpp: #include <QPainter>|1|src/state/Edits.cpp:4: state includes <QPainter> (Qt Gui), which its README does not name
another library its README does not name|src/transcription/Cut.h: #include <pulse/simple.h>|1|src/transcription/Cut.h:3: transcription includes <pulse/simple.h> (libpulse), which its README does not name
FFmpeg names each of its libraries|src/transcription/README.md: May depend on: platform/core, Qt Core, FFmpeg (decoding). ;; src/transcription/Cut.h: #include <libavcodec/avcodec.h>\n#include <libswresample/swresample.h>|0|
a README naming a module above it|src/transcription/README.md: May depend on: state, platform/core, Qt Core.|1|src/transcription/README.md: names state, which is above it
two READMEs naming each other|src/editor/timeline/README.md: May depend on: state, editor/panels, Qt Widgets.|1|src/editor/panels/README.md and src/editor/timeline/README.md: name each other in a cycle (editor/panels -> editor/timeline -> editor/panels)
a new top folder has no layer|src/widgets/README.md: Owns: a part.\nMay depend on: state, Qt Widgets.\nThread: main. ;; src/widgets/Widget.cpp: #include "state/Edits.h"|1|src/widgets: has no layer; rank it in LAYERS_OF_TOP_FOLDERS of scripts/check-layers
a CMake link up the layers|src/transcription/CMakeLists.txt: target_link_libraries(zelvo_transcription PRIVATE zelvo_state)|1|src/transcription/CMakeLists.txt: zelvo_transcription: transcription links zelvo_state of state, which is above it
a CMake link its README does not name|src/editor/timeline/CMakeLists.txt: target_link_libraries(zelvo_editor_timeline PUBLIC zelvo_transcription)|1|src/editor/timeline/CMakeLists.txt: zelvo_editor_timeline: editor/timeline links zelvo_transcription of transcription, which its README does not name
a CMake link of a testing library from code|src/state/CMakeLists.txt: target_link_libraries(zelvo_state PRIVATE zelvo_platform_core_testing)|1|state links zelvo_platform_core_testing, platform/core's testing/ library, which only tests may use
a CMake link of Qt Widgets below the views|src/state/CMakeLists.txt: target_link_libraries(zelvo_state PUBLIC Qt6::Widgets)|1|src/state/CMakeLists.txt: zelvo_state: state links Qt6::Widgets (Qt Widgets); nothing below the views uses Qt Widgets
a test program links any module|src/transcription/tests/CMakeLists.txt: zelvo_test(zelvo_transcription_tests SOURCES CutTests.cpp DEPS zelvo_editor_panels Qt6::Widgets)|0|
bench up a folder|bench/canvas/CanvasBench.cpp: #include "../support/Timing.h"|1|bench/canvas/CanvasBench.cpp:1: includes "../support/Timing.h" by a path with ".."
bench may use fakes|bench/Bench.cpp: #include "platform/core/testing/FakeClock.h"|0|
tools with an angle-bracket project include|tools/gen/main.cpp: #include <model/Layer.h>|1|tools/gen/main.cpp:2: includes <model/Layer.h>, a header of the project; write "model/Layer.h"
tests into no module|tests/journeys/Flow.cpp: #include "editor/Missing.h"|1|tests/journeys/Flow.cpp:3: includes "editor/Missing.h", which lies in no module
src including the test folders|tests/journeys/Steps.h: #pragma once ;; src/state/Edits.cpp: #include "tests/journeys/Steps.h"|1|src/state/Edits.cpp:4: includes "tests/journeys/Steps.h" of tests/, which is not part of the application
CASES

[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
