#!/usr/bin/env bash
# Installs every Debian 12 package needed to build, test and run Clavory.
# Idempotent: packages already present are detected with dpkg and skipped.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config git
  libspdlog-dev libfmt-dev libpugixml-dev nlohmann-json3-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libmediainfo-dev libmediainfo0v5
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libqt6opengl6-dev libqt6openglwidgets6 libgl-dev libgl1-mesa-dri libglx-mesa0
  libmpv-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  ffmpeg libimage-exiftool-perl libxml2-utils xvfb xauth x11-utils openssl
  # the tests that speak to the X server: close requests, clicks through XTEST
  libx11-dev libxtst-dev
  libgsf-1-dev libltc-dev locales
  # update packages (zip) are read with libarchive
  libarchive-dev
  clang-14 libclang-rt-14-dev
  # SVG pictures (style sheets name some), the artwork and font builds, the CJK font
  libqt6svg6 librsvg2-bin python3-fonttools fonts-inter fonts-noto-cjk
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1; then missing+=("$p"); fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
