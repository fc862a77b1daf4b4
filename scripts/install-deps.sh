#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need (as root, or through sudo).
# When every one is installed it does nothing else: no root, no network.
set -euo pipefail
# Real package names only: dpkg-query never reports a virtual name (one that another package
# provides, such as libqt6svg6-dev of qt6-svg-dev) as installed, so one would send every run to apt.
pkgs=(cmake ninja-build g++ pkg-config
      qt6-base-dev qt6-base-dev-tools qt6-svg-dev
      libsqlcipher-dev libxlsxwriter-dev libgsf-1-dev zlib1g-dev
      libgtest-dev googletest
      fonts-noto-cjk xvfb xauth python3-xlwt python3-openpyxl poppler-utils
      clang-format)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
