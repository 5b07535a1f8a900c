#!/usr/bin/env bash
# Runs a command with a temporary folder of its own (TMPDIR, and Qt's runtime
# folder inside it), removed when the command ends: a test run leaves /tmp as it
# found it, whatever a process that was killed or crashed on purpose leaves behind.
# Usage: scripts/with-run-folder.sh command [arguments...]
set -euo pipefail
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -m 700 "$folder/runtime"
TMPDIR="$folder" XDG_RUNTIME_DIR="$folder/runtime" "$@"
