#!/usr/bin/env bash
# Builds KVD and starts it. The empty database KVD.MDB is written beside the
# executable on the first build; KVD.INI is written there at the first start.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target kvd kvd_database
exec "$root/build/app/kvd" "$@"
