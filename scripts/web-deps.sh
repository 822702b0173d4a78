#!/usr/bin/env bash
# Installs the node packages of the page's build and tests (web/package-lock.json: the zip
# library, the bundler, puppeteer-core) into web/node_modules, exactly as locked, and only
# when they are missing or the lock file changed since. Quiet, and quick when present.
set -euo pipefail
cd "$(dirname "$0")/../web"
stamp=node_modules/.vorrin-installed-lock
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then
  exit 0
fi
echo "Installing the page's node packages (npm ci)"
npm ci --no-audit --no-fund --loglevel=error >/dev/null
cp package-lock.json "$stamp"
