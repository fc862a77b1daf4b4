#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need (as root, or through sudo).
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config
      qt6-base-dev qt6-base-dev-tools libqt6svg6-dev
      libsqlcipher-dev libxlsxwriter-dev libfreexl-dev libgsf-1-dev zlib1g-dev
      libgtest-dev googletest
      fonts-noto-cjk xvfb xauth python3-xlwt python3-openpyxl poppler-utils)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
