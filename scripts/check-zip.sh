#!/usr/bin/env bash
# Builds the Windows zip from the win64-tool build and checks it as a user meets it:
# vorrin.exe byte for byte as built, the README, the licence, and the notices of the
# libraries linked into it.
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
cmp "$root/$top/LICENSE" LICENSE || fail "the licence is missing or changed"
notices="$root/$top/THIRD-PARTY-NOTICES.txt"
[ -f "$notices" ] || fail "THIRD-PARTY-NOTICES.txt is missing"
for library in "CLI11" "JSON for Modern C++" "MinGW-w64 run-time and winpthreads" "GCC run-time libraries"; do
  grep -q "^==== $library" "$notices" || fail "no notice of $library"
done
grep -q "Redistribution and use in source and binary forms" "$notices" || fail "the notices lack a licence text"
extra=$(cd "$root/$top" && ls | grep -vxE 'vorrin\.exe|README\.md|THIRD-PARTY-NOTICES\.txt|LICENSE' || true)
[ -z "$extra" ] || fail "unexpected files: $extra"
echo "check-zip: package contents OK"
