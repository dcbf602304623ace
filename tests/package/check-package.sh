#!/usr/bin/env bash
# Builds the Debian package of an already built tree and checks it the way a
# distribution would: what it holds, lintian, the desktop and software-centre
# metadata, the maintainer scripts, and an install and removal in a scratch
# root that must leave nothing behind.
# Usage: check-package.sh <build tree> <source tree> <scratch folder>
set -euo pipefail
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

build=$(realpath "$1")
source=$(realpath "$2")
work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# A file of lines holds the given line exactly.
has_line() { grep -qxF -- "$2" "$1"; }

# --- Build -------------------------------------------------------------------
# cpack installs from the tree as it is; the tree is built before the tests.
if ! (cd "$work" && cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
arch=$(dpkg --print-architecture)
deb=$work/out/orva87_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
  ls -R "$work/out" >&2
  echo "FAIL: no $(basename "$deb")" >&2
  exit 1
fi

# --- Contents ------------------------------------------------------------------
dpkg-deb -c "$deb" >"$work/contents.txt"
# Paths only ("./usr/bin/orva87 -> ../lib/orva87/orva87" keeps its target).
awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' "$work/contents.txt" >"$work/paths.txt"

expected=(
  "./usr/bin/orva87 -> ../lib/orva87/orva87"
  ./usr/lib/orva87/orva87
  ./usr/lib/orva87/config.xml
  ./usr/lib/orva87/language/1033.lan
  ./usr/lib/orva87/language/2052.lan
  ./usr/lib/orva87/skins/dark/DeviceDriver.ico
  ./usr/lib/udev/rules.d/70-orva87.rules
  ./usr/share/applications/org.orva87.Keyboard.desktop
  ./usr/share/metainfo/org.orva87.Keyboard.metainfo.xml
  ./usr/share/doc/orva87/copyright
  ./usr/share/doc/orva87/changelog.gz
  ./usr/share/man/man1/orva87.1.gz
  ./usr/share/icons/hicolor/scalable/apps/orva87.svg
  ./usr/share/kwin/scripts/orva87-focus/metadata.json
  ./usr/share/kwin/scripts/orva87-focus/contents/code/main.js
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/orva87.png")
done
# Every keyboard layout the configuration can name.
for layout in "$source"/resources/layouts/*; do
  expected+=("./usr/lib/orva87/layouts/$(basename "$layout")")
done
for path in "${expected[@]}"; do
  has_line "$work/paths.txt" "$path" || fail "the package lacks $path"
done

# The simulator and its automation driver are test tools, not the product;
# the package's own sources (metadata, scripts) are not program data; a
# package never installs below /usr/local or into the administrator's /etc.
if grep -nE 'orva87-sim|[Aa]utomation|/CMakeLists\.txt$|/usr/lib/orva87/package(/|$)|\.rules$' "$work/paths.txt" |
  grep -vF './usr/lib/udev/rules.d/70-orva87.rules' >"$work/unwanted.txt"; then
  fail "the package holds what it must not:"
  cat "$work/unwanted.txt" >&2
fi
if grep -nE '^\./(etc|usr/local|opt|home|root|tmp)/' "$work/paths.txt" >"$work/outside.txt"; then
  fail "the package installs outside /usr:"
  cat "$work/outside.txt" >&2
fi

dpkg-deb -x "$deb" "$work/extract"
dpkg-deb -e "$deb" "$work/control"

# Dependencies come from the binaries: the package of every library the
# program links is named.
depends=$(dpkg-deb -f "$deb" Depends)
program=$work/extract/usr/lib/orva87/orva87
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "the program links no libraries"
for library in $needed; do
  path=$(ldd "$program" | awk -v l="$library" '$1 == l && $2 == "=>" { print $3 }')
  owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null || true)
  owner=${owner%%:*}
  [ -n "$owner" ] || { fail "no package owns $library"; continue; }
  [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
    fail "Depends does not name $owner (for $library): $depends"
done
# What the program loads rather than links: libcurl for the update check,
# libpulse for the sound capture, Qt's Wayland platform for a Wayland desktop.
for loaded in libcurl4 libpulse0 qt6-wayland; do
  [[ ", $depends," == *", $loaded "* || ", $depends," == *", $loaded,"* ]] ||
    fail "Depends does not name $loaded: $depends"
done
# The program holds neither the emulated keyboards nor the automation driver.
for marker in AutomationDriver EmulatedKeyboard EmulatedHidTransport ORVA87_AUTOMATION ORVA87_EMULATOR; do
  grep -qaF "$marker" "$program" && fail "the packaged program contains $marker"
done

for script in postinst postrm; do
  [ -x "$work/control/$script" ] || fail "the package has no executable $script"
done

# Each icon is the size its folder says.
for size in 16 22 24 32 48 64 128 256; do
  icon=$work/extract/usr/share/icons/hicolor/${size}x${size}/apps/orva87.png
  [ -f "$icon" ] || continue
  kind=$(file -b "$icon")
  [[ $kind == "PNG image data, $size x $size,"* ]] || fail "${size}x${size}/apps/orva87.png is $kind"
done
grep -q '<svg ' "$work/extract/usr/share/icons/hicolor/scalable/apps/orva87.svg" ||
  fail "the scalable icon is no SVG"

# The change log names the version being packaged.
zcat "$work/extract/usr/share/doc/orva87/changelog.gz" >"$work/changelog"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$logged" = "$version" ] || fail "the change log's latest entry is $logged, the package is $version"

# --- Metadata ------------------------------------------------------------------
metainfo=$work/extract/usr/share/metainfo/org.orva87.Keyboard.metainfo.xml
desktop-file-validate "$work/extract/usr/share/applications/org.orva87.Keyboard.desktop" >"$work/desktop.log" 2>&1 ||
  { cat "$work/desktop.log" >&2; fail "desktop-file-validate refuses the desktop entry"; }
[ ! -s "$work/desktop.log" ] || { cat "$work/desktop.log" >&2; fail "desktop-file-validate has remarks"; }
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli refuses the metainfo file"; }
# The metainfo's release is the packaged version.
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo file has no release $version"

# KWin finds a script by the id in its metadata, which must be its folder's
# name, and runs the main script named there.
kwin_script=$work/extract/usr/share/kwin/scripts/orva87-focus
python3 - "$kwin_script" <<'EOF' || fail "the KWin script's metadata does not fit its folder"
import json, os, sys
folder = sys.argv[1]
meta = json.load(open(os.path.join(folder, "metadata.json")))
assert meta["KPlugin"]["Id"] == os.path.basename(folder), meta["KPlugin"]["Id"]
assert meta["KPackageStructure"] == "KWin/Script"
assert os.path.isfile(os.path.join(folder, "contents", meta["X-Plasma-MainScript"]))
EOF

# Every keyboard of the configuration is served by the udev rule (its hidraw
# nodes only, never the raw USB device) and named as a modalias for software
# centres.
rule=$work/extract/usr/lib/udev/rules.d/70-orva87.rules
mapfile -t keyboards < <(python3 - "$source/resources/config.xml" <<'EOF'
import sys, xml.etree.ElementTree as ET
for k in ET.parse(sys.argv[1]).iter("keyboard"):
    print("%04x %04x" % (int(k.get("vid"), 16), int(k.get("pid"), 16)))
EOF
)
[ "${#keyboards[@]}" -gt 0 ] || fail "no keyboards read from config.xml"
for keyboard in "${keyboards[@]}"; do
  read -r vid pid <<<"$keyboard"
  # Modaliases spell the ids in upper case, udev rules in lower case.
  modalias="usb:v${vid^^}p${pid^^}d*"
  grep -qF "<modalias>$modalias</modalias>" "$metainfo" || fail "the metainfo file does not provide $modalias"
  grep -qF "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"$vid\", ATTRS{idProduct}==\"$pid\", TAG+=\"uaccess\"" "$rule" ||
    fail "the udev rule does not open the hidraw node of $vid:$pid"
done
grep -n 'SUBSYSTEM=="usb"' "$rule" && fail "the udev rule opens raw USB devices"

# --- lintian -------------------------------------------------------------------
lintian --allow-root --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
# Errors fail the test, and so does every warning not accepted here with its
# reason. None is accepted today. Informational remarks do not count: the
# release flags carry no _FORTIFY_SOURCE or -z now (hardening-no-fortify-
# functions, hardening-no-bindnow), and strip leaves the compiler's .comment
# section (binary-has-unneeded-section).
accepted_warnings=()
while read -r line; do
  case $line in
    E:*) fail "lintian: $line" ;;
    W:*)
      tag=$(awk '{ print $3 }' <<<"$line")
      [[ " ${accepted_warnings[*]} " == *" $tag "* ]] || fail "lintian: $line"
      ;;
  esac
done <"$work/lintian.log"
grep -qE '^[EW]: ' "$work/lintian.log" && cat "$work/lintian.log"

# --- Maintainer scripts -----------------------------------------------------------
# A stand-in udevadm that records its calls and fails, so a script that called
# it unguarded, or let its failure through, shows; the host's udev is never
# touched.
mkdir -p "$work/fake-bin"
cat >"$work/fake-bin/udevadm" <<EOF
#!/bin/sh
echo "\$*" >>"$work/udevadm.calls"
exit 1
EOF
chmod 755 "$work/fake-bin/udevadm"
run_script() { # <script> <argument> [DPKG_ROOT]
  rm -f "$work/udevadm.calls"
  touch "$work/udevadm.calls"
  env PATH="$work/fake-bin:$PATH" DPKG_ROOT="${3:-}" sh "$work/control/$1" "$2"
}
for case in "postinst configure" "postrm remove"; do
  read -r script argument <<<"$case"
  # Installing into another root leaves the running udev alone.
  run_script "$script" "$argument" /srv/other-root || fail "$script $argument fails for another root"
  [ ! -s "$work/udevadm.calls" ] || fail "$script $argument calls udevadm for another root: $(cat "$work/udevadm.calls")"
  run_script "$script" "$argument" || fail "$script $argument fails when udevadm fails"
  if [ -S /run/udev/control ]; then
    # A running udev reloads the rules and re-checks the keyboards' nodes.
    grep -qx 'control --reload' "$work/udevadm.calls" || fail "$script $argument does not reload the udev rules"
    grep -q -- '--subsystem-match=hidraw' "$work/udevadm.calls" || fail "$script $argument does not trigger hidraw"
  else
    # No udev daemon (a container, a chroot): nothing to tell it.
    [ ! -s "$work/udevadm.calls" ] || fail "$script $argument calls udevadm with no udev running"
  fi
done
# Other actions (upgrade, abort-*) leave udev alone.
run_script postrm upgrade || fail "postrm upgrade fails"
run_script postinst abort-upgrade || fail "postinst abort-upgrade fails"

# --- Install and remove in a scratch root ---------------------------------------------
# dpkg runs the maintainer scripts chrooted into the root: a shell is all they
# need there, and a root without udev is what a container or a chroot is.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/bin"
touch "$root/var/lib/dpkg/status"
shell=$(command -v dash || command -v sh)
for library in $(ldd "$shell" | grep -o '/[^ ]*'); do
  mkdir -p "$root$(dirname "$library")"
  cp -L "$library" "$root$library"
done
cp -L "$shell" "$root/bin/sh"
listing() { (cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | sort); }
listing >"$work/before.txt"

# The scratch root has none of the libraries, so dependencies are not checked.
if ! dpkg --root="$root" --force-depends -i "$deb" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "dpkg -i into a scratch root fails"
fi
# The scripts run quietly where no udev is.
grep -F 'orva87.postinst' "$work/install.log" >&2 && fail "postinst complains in a root without udev"
dpkg-query --root="$root" -W -f='${Status}' orva87 >"$work/status.txt" 2>&1 || true
has_line "$work/status.txt" "install ok installed" || fail "after dpkg -i orva87 is $(cat "$work/status.txt")"
[ -x "$root/usr/bin/orva87" ] || fail "the installed orva87 command does not reach the program"
[ -f "$root/usr/lib/udev/rules.d/70-orva87.rules" ] || fail "the udev rule is not installed"

if ! dpkg --root="$root" -r orva87 >"$work/remove.log" 2>&1; then
  cat "$work/remove.log" >&2
  fail "dpkg -r from the scratch root fails"
fi
grep -F 'orva87.postrm' "$work/remove.log" >&2 && fail "postrm complains in a root without udev"
listing >"$work/after.txt"
diff -u "$work/before.txt" "$work/after.txt" >"$work/left.txt" ||
  { cat "$work/left.txt" >&2; fail "removal leaves files behind"; }
dpkg --root="$root" -P orva87 >>"$work/remove.log" 2>&1 || fail "dpkg -P from the scratch root fails"
if ls "$root/var/lib/dpkg/info/" | grep '^orva87\.' >"$work/left-info.txt"; then
  fail "dpkg keeps package files after purge: $(cat "$work/left-info.txt")"
fi
grep -qx 'Package: orva87' "$root/var/lib/dpkg/status" && fail "dpkg still lists orva87 after purge"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; the work is in $work" >&2
  exit 1
fi
echo "$(basename "$deb") passes"
