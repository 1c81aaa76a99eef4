#!/usr/bin/env bash
# Installs what is needed, builds and starts the console.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/shell/vkadmin ]; then
    exec build/shell/vkadmin "$@"
fi
echo "The console itself is not built yet: so far only the configuration library and its tests exist." >&2
exit 1
