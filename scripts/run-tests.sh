#!/usr/bin/env bash
# Runs the CTest suite of one build folder under a virtual X server, so that the
# OpenGL tests have a display; widget tests without OpenGL use the offscreen platform.
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export LIBGL_ALWAYS_SOFTWARE=1
cd "$build"
# -noreset: by default the server resets as its last client leaves, and a test
# program that connects at that moment is refused.
bash "$scripts/with-run-folder.sh" \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$(nproc)" --timeout 600
