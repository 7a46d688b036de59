#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, skipping those
# already present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  libsqlcipher-dev sqlcipher
  libtiff-dev libsane-dev libsane1 sane-utils libzip-dev
  qt6-webengine-dev
  xdg-utils cups-client
  fonts-dejavu-core
  # The tests: strace shows the order of the syncs; the power cut's file systems are made,
  # checked and mounted with e2fsprogs and xfsprogs.
  e2fsprogs xfsprogs strace
  # The benchmarks' baselines: bench_backup's zip, unzip and Python's zipfile.
  zip unzip python3
)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing: ${missing[*]}" >&2
    echo "Run this as root once (apt-get install -y sudo, or make as root), or install them yourself." >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
