#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent and non-interactive; uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6svg6
  libhidapi-dev libsqlite3-dev zlib1g-dev libminizip-dev libcurl4-openssl-dev
  libudev-dev libpulse-dev libxtst-dev libx11-dev libxkbcommon-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev
  fonts-wqy-microhei fonts-dejavu-core xvfb xauth
  pulseaudio pulseaudio-utils trayer python3 sqlite3 desktop-file-utils
  lintian appstream
  libxml2-utils
  dbus x11-utils qt6-wayland libwayland-dev wayland-protocols weston sway wtype
  python3-dbusmock nodejs
  qt6-translations-l10n
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
