#!/usr/bin/env bash
# Installs the Debian packages the build, the application and the tests need; installs nothing
# when they are all present.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config libglib2.0-dev libicu-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  libx11-dev libxext-dev libxi-dev libxfixes-dev libxtst-dev libatspi2.0-dev
  libxcb1-dev zlib1g-dev libpng-dev
  # text recognition: the engine, its language models, and the command-line program the
  # benchmark compares against
  libtesseract-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-spa tesseract-ocr-chi-sim
  tesseract-ocr-chi-tra tesseract-ocr-jpn tesseract-ocr-kor
  # a CJK font for the recognition tests' drawn images
  fonts-wqy-microhei
  # a display of our own for the application and the GUI tests
  xvfb xauth xdotool x11-utils wmctrl openbox xcompmgr dbus-x11 at-spi2-core
  # image formats beyond those built into gdk-pixbuf, and a second clipboard client for tests
  webp-pixbuf-loader xclip
  # a real panel along the top of the test display (tint2's default configuration)
  tint2
  # the benchmarks count scheduler wake-ups with perf
  linux-perf
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages (run as root to install them): ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
