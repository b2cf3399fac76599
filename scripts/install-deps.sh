#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; nothing when all are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libxcb1-dev libcurl4-openssl-dev libpci-dev pci.ids
  libgtest-dev libgmock-dev
  p7zip-full lua5.4 openjdk-17-jdk-headless python3
  fonts-dejavu-core fonts-liberation2
  xdg-utils  # xdg-open, with which the program opens web pages, documents and folders
  xvfb openbox xdotool x11-utils imagemagick xclip strace
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  sudo=()
else
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
