#!/usr/bin/env bash
# The browser tests' set-up, run by ctest before them: the npm package they drive Chromium
# with (when missing or older than the lock file) and an up-to-date build/web.
set -euo pipefail
cd "$(dirname "$0")/../.."
for tool in emcc node npm; do
  command -v "$tool" >/dev/null || { echo "build_page: $tool is missing: run scripts/setup.sh"; exit 1; }
done
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web -j "${RF_WEB_JOBS:-$(( $(nproc) > 4 ? $(nproc) / 2 : 2 ))}"
