#!/usr/bin/env bash
# The one test command: dependencies, every build, every test. Stops at the first failure.
#   native    Linux build: unit tests, process tests of the native expander, of the win64
#             expander under wine64 and of the win32 expander under 32-bit wine (directly,
#             or inside qemu-i386 where the kernel runs no 32-bit programs); the tool's
#             tests, and those it shares with vorrin.exe run again under wine64; build
#             checks of all expanders and of vorrin.exe; all in one wine session
#   sanitize  Linux build with AddressSanitizer and UBSan: unit and native process tests
#   win64     x86_64 Windows expander (run under wine64 by the native tests)
#   win32     i686 Windows expander, the shipped program (run under 32-bit wine by the
#             native tests)
#   win64-tool  vorrin.exe, the archive tool for x86_64 Windows, carrying the expanders
#             built before it (the native one too: so it comes after native); run under
#             wine64 by the native tests
#   fuzz      the fuzz targets (clang, libFuzzer, ASan, UBSan): every seed and saved crash
#             input replayed, then a fixed number of runs from a fixed random seed
#   web       the page vorrin-inspect.html (emscripten), tested in headless Chromium against
#             the native tool
# and the Debian package of the native build, with every expander, and the Windows zip of
# vorrin.exe, each checked once.
set -euo pipefail
cd "$(dirname "$0")/.."
exec </dev/null

# Whichever stage fails, no wine process of the tests outlives this command: those of the
# session ctest starts in each build of this tree, and of any that a test program started
# itself in the temporary folder (one that ended without stopping it).
stop_test_wine() {
  local process sessions
  sessions="^WINEPREFIX=($PWD/build/[^/]+/tests/wine-session|${TMPDIR:-/tmp}/vorrin-wine-[0-9]+-[0-9]+)/prefix\$"
  for process in /proc/[0-9]*; do
    if tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -qE "$sessions"; then
      kill -9 "${process#/proc/}" 2>/dev/null || true
    fi
  done
}
trap stop_test_wine EXIT

bash scripts/install-deps.sh
bash scripts/web-deps.sh

# The Windows expanders first: the native tests run and check them.
for preset in win64 win32 native win64-tool sanitize fuzz web; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

# The native and sanitize tests two at a time, one per core (the wine tests share one wine
# server); the fuzz runs and the page's tests (one browser) one after another.
for preset in native sanitize; do
  echo "=== test: $preset"
  ctest --preset "$preset" -j2
done
for preset in fuzz web; do
  echo "=== test: $preset"
  ctest --preset "$preset"
done
echo "=== package"
bash scripts/check-deb.sh
bash scripts/check-zip.sh
echo "=== all tests passed"
