#!/usr/bin/env bash
# Installs the Debian packages the build, the application and the tests need, and brings them
# and the libraries they use to the registry's current versions.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config libglib2.0-dev libicu-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  libx11-dev libxext-dev libxi-dev libxfixes-dev libxtst-dev libatspi2.0-dev
  libxcb1-dev zlib1g-dev libpng-dev
  # GIO's own tool, which starts the default browser for an outside link
  libglib2.0-bin
  # the status item's menu for StatusNotifierItem hosts (DBusMenu)
  libdbusmenu-glib-dev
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
  # a real panel (tint2's default configuration: a system tray that publishes no colours)
  tint2
  # a real clipboard manager, to hand the clipboard to at quit
  xfce4-clipman
  # a real StatusNotifierItem tray (gtk-sni-tray-standalone: a panel drawn in its own process,
  # see-through over the desktop, that publishes no colours) and Debian's watcher for it
  haskell-gtk-sni-tray-utils haskell-status-notifier-item-utils
  # the benchmarks count scheduler wake-ups with perf
  linux-perf
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "$(id -u)" -ne 0 ]; then
  if [ ${#missing[@]} -ne 0 ]; then
    echo "Missing packages (run as root to install them): ${missing[*]}" >&2
    exit 1
  fi
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
# Two runs of the test command at once take turns here instead of failing on apt's lock.
exec 9>/var/lock/brindlet-install-deps.lock
flock 9
# The registry's current versions, not whatever an older install left: a newcomer's machine
# gets those, so the tests here must run on them too. That covers the libraries our packages
# pull in (WebKit's, GTK's, the image loaders'), not only the packages named above.
apt-get update -qq
upgradable=$(apt list --upgradable 2>/dev/null | awk -F/ 'NR > 1 { print $1 }' | sort -u)
used=$(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
  --no-breaks --no-replaces --no-enhances "${packages[@]}" 2>/dev/null |
  awk '!/^ / && !/[<>]/ { sub(/:.*/, ""); print }' | sort -u)
stale=$(comm -12 <(echo "$upgradable") <(echo "$used"))

if [ ${#missing[@]} -eq 0 ] && [ -z "$stale" ]; then
  exit 0
fi
echo "Installing or bringing up to date: ${missing[*]} ${stale//$'\n'/ }"
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends "${missing[@]}" $stale >/dev/null
