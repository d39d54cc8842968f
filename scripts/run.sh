#!/usr/bin/env bash
# Sets up the machine, builds, and starts the program. On the first start the database is
# created beside the program with a small demo catalog, so there is something to sell at once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
BIN="$BUILD_DIR/bin/tirel"
if [ ! -f "$BUILD_DIR/bin/DB/TIREL_BASE.FDB" ]; then
  "$BIN" --init-db --demo
fi
exec "$BIN" "$@"
