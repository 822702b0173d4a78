#!/usr/bin/env bash
# Builds the Windows zip from the win64-tool build and checks it as a user meets it:
# vorrin.exe byte for byte as built, the README, and the licence text when the tree has one.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/win64-tool

rm -f "$build"/vorrin-*.zip
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(ls "$build"/vorrin-*-windows-x86_64.zip)
echo "check-zip: $zip"

fail() { echo "check-zip: $*" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$root"
top=$(ls "$root")
cmp "$root/$top/vorrin.exe" "$build/vorrin.exe" || fail "vorrin.exe was changed"
cmp "$root/$top/README.md" README.md || fail "the README was changed"
for licence in LICENSE LICENSE.txt LICENSE.md COPYING; do
  if [ -f "$licence" ]; then cmp "$root/$top/$licence" "$licence" || fail "$licence is missing or changed"; fi
done
extra=$(cd "$root/$top" && ls | grep -vxE 'vorrin\.exe|README\.md|LICENSE(\.txt|\.md)?|COPYING' || true)
[ -z "$extra" ] || fail "unexpected files: $extra"
echo "check-zip: package contents OK"
