#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the game need, when any is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-ipafont-gothic fonts-ipafont-mincho fontconfig
    libxcb1-dev
    xvfb xauth openbox xdotool wmctrl x11-utils python3 strace
    clang libclang-rt-14-dev
    desktop-file-utils appstream
    build-essential debhelper dpkg-dev fakeroot lintian
    libfluidsynth-dev timgm6mb-soundfont
    zlib1g-dev
    graphviz librsvg2-bin
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
