#!/usr/bin/env bash
# Builds the Debian package from the native build and checks it as a user meets it: every
# file in place, each expander byte for byte as built, and the installed tool packing
# with each one, also with the expander files gone (it carries them). Needs the native, win32 and win64
# builds (scripts/test-all.sh makes them first).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/native

rm -f "$build"/vorrin_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/vorrin_*.deb)
echo "check-deb: $deb"

fail() { echo "check-deb: $*" >&2; exit 1; }

listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/vorrin ./usr/share/man/man1/vorrin.1 ./usr/share/bash-completion/completions/vorrin \
            ./usr/share/vorrin/expander ./usr/share/vorrin/expander-win32.exe ./usr/share/vorrin/expander-win64.exe \
            ./usr/share/vorrin/vorrin-inspect.html ./usr/share/doc/vorrin/copyright; do
  grep -qxF "$path" <<<"$listing" || fail "$path is not in the package"
done
dpkg-deb -f "$deb" Depends | grep -q libstdc++ || fail "the package names no dependencies"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
cmp "$root/usr/share/vorrin/expander" "$build/expander" || fail "the native expander was changed"
cmp "$root/usr/share/vorrin/expander-win32.exe" build/win32/expander.exe || fail "the win32 expander was changed"
cmp "$root/usr/share/vorrin/expander-win64.exe" build/win64/expander.exe || fail "the win64 expander was changed"
cmp "$root/usr/share/vorrin/vorrin-inspect.html" build/web/vorrin-inspect.html || fail "the page was changed"
copyright="$root/usr/share/doc/vorrin/copyright"
grep -qF "$(sed -n 3p LICENSE)" "$copyright" || fail "the copyright file lacks the licence"
for library in CLI11 "JSON for Modern C++"; do
  grep -q "^==== $library" "$copyright" || fail "the copyright file has no notice of $library"
done
man -l "$root/usr/share/man/man1/vorrin.1" >/dev/null 2>&1 || ! command -v man >/dev/null || fail "man cannot read the page"
bash -n "$root/usr/share/bash-completion/completions/vorrin" || fail "the completion is not valid bash"

mkdir "$root/work"
echo "packed by the installed tool" >"$root/work/a.txt"
for stub in native win32 win64; do
  (cd "$root/work" && "$root/usr/bin/vorrin" create "$stub.exe" a.txt --stub "$stub" -q) || fail "create --stub $stub"
  (cd "$root/work" && "$root/usr/bin/vorrin" test "$stub.exe" -q) || fail "test of the $stub archive"
done
mkdir "$root/work/run"
(cd "$root/work/run" && ../native.exe >/dev/null </dev/null && cmp a.txt ../a.txt) || fail "the native archive does not run"

# The installed tool carries the expanders its build had: it packs with each one when the
# files in share/vorrin/ are gone, and the archive starts with the same program.
rm "$root"/usr/share/vorrin/expander*
for stub in native win32 win64; do
  (cd "$root/work" && "$root/usr/bin/vorrin" create "carried-$stub.exe" a.txt --stub "$stub" -q) ||
    fail "create --stub $stub without the installed expander"
done
cmp "$root/work/native.exe" "$root/work/carried-native.exe" || fail "the carried native expander differs"
cmp "$root/work/win32.exe" "$root/work/carried-win32.exe" || fail "the carried win32 expander differs"
echo "check-deb: package contents and installed tool OK"
