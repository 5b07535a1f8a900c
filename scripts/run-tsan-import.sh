#!/usr/bin/env bash
# Builds the library's import and sync tests, the application's bridge to it and the exports
# (worker threads beside the progress dialog) with ThreadSanitizer in their own build
# folder and runs them. The import runs on worker threads, so these tests must stay
# free of data races. Usage: scripts/run-tsan-import.sh [build-folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-tsan}
targets=(vantor_test_facade_import vantor_test_facade_edits vantor_test_facade_media
         vantor_test_sync_groups vantor_test_sync_layout vantor_test_sync_lanes vantor_test_sync_reference
         vantor_test_hostile_import vantor_test_hostile_folder
         common_test_vantor_wrapper common_test_gui_call_queue app_test_export_dialogs app_test_export_widgets)
cmake -S "$root" -B "$root/$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLAVORY_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$root/$build" -j "$(nproc)" --target "${targets[@]}"
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan-qt.supp}
cd "$root/$build"
bash "$root/scripts/with-run-folder.sh" ctest --output-on-failure -j "$(nproc)" --timeout 600 -R '^(FacadeImport|FacadeEdits|FacadeExports|FacadeMedia|LinkGroups|Removal|SyncGroups|IntervalLayout|TimecodeLayout|AudioLanes|IffyFiles|GroupTracks|SyncReference|SpecialFiles|UndecodableSound|AafExportFailures|HostileFolder|BridgeWithLibrary|BridgeWhileExporting|Bridge|GuiCallQueue|ExportDialogs|ProgressDialog|ScriptedExports)\.'
