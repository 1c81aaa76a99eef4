#!/usr/bin/env bash
# Installs the Debian packages that building and testing the console need.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libssl-dev
    qt6-base-dev fonts-dejavu-core
    dosfstools mtools
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
else
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
