#!/usr/bin/env bash
# Installs the Debian packages that building and testing Zarn needs, when they are missing.
# Quiet when everything is already there. Needs root (apt-get).
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config clang-format clang lld libclang-rt-dev
  libboost-thread-dev libboost-system-dev libboost-filesystem-dev
  libboost-iostreams-dev libboost-locale-dev libboost-test-dev
  libsqlite3-dev zlib1g-dev libpng-dev libfreetype-dev libagg-dev
  libmsgpack-cxx-dev libgig-dev libkissfft-dev libutfcpp-dev libx11-dev libxext-dev libxtst-dev
  fonts-dejavu-core xvfb xauth
  libsndfile1-dev python3-msgpack
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
