#!/usr/bin/env bash
# Installs what the builds and the tests need on Debian, and only what is missing: among
# them emscripten for the page (the web preset) and chromium to test it in.
# Quick and silent when everything is there; never asks anything.
#   install-deps.sh        everything, for every preset and test (scripts/test-all.sh)
#   install-deps.sh demo   only what the native build of the tool and the expander needs
#                          (scripts/demo.sh)
#
# The tests run the 32-bit Windows expander with the 32-bit wine loader (wine32, from the
# i386 architecture). Where the kernel cannot run 32-bit programs, they run that loader
# inside qemu-i386, so qemu-user is installed there too.
set -euo pipefail

# The native preset: the compiler and build tools, and the libraries its configuration
# asks for (the tool's CLI11 and JSON, GoogleTest for its tests).
demo_packages=(cmake ninja-build g++ python3 libgtest-dev libcli11-dev nlohmann-json3-dev)

packages=(
  "${demo_packages[@]}"
  libgmock-dev libbenchmark-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64
  wine64 wine32:i386
  osslsigncode openssl
  clang libclang-rt-14-dev
  dpkg-dev
  emscripten chromium
)

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: needs Debian (dpkg-query and apt-get)" >&2
  exit 1
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo -n)
fi

# The packages of the list that are not installed: one query for all. Installed ones show
# as "ii"; one of a foreign architecture is named with its ":arch" in the list. Unknown
# ones are not listed.
missing_of() {
  declare -A present=()
  local name arch status package native
  native=$(dpkg --print-architecture)
  while read -r name arch status; do
    [ "$arch" = "$native" ] || [ "$arch" = all ] || name="$name:$arch"
    [ "$status" = "ii" ] && present[$name]=1
  done < <(dpkg-query -W -f='${Package} ${Architecture} ${db:Status-Abbrev}\n' "$@" 2>/dev/null || true)
  for package in "$@"; do
    [ -n "${present[$package]:-}" ] || echo "$package"
  done
}

install() {
  echo "Installing: $*"
  if [ ${#as_root[@]} -gt 0 ] && ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: run as root to install: $*" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # wine32 comes from the i386 architecture, which dpkg must know first.
  if [[ " $* " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${as_root[@]}" dpkg --add-architecture i386
  fi
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends -o Dpkg::Use-Pty=0 "$@" </dev/null >/dev/null
}

case "${1:-}" in
  demo)
    mapfile -t missing < <(missing_of "${demo_packages[@]}")
    [ ${#missing[@]} -eq 0 ] || install "${missing[@]}"
    exit 0 ;;
  "") ;;
  *) echo "install-deps: unknown set '$1' (none for everything, or demo)" >&2; exit 2 ;;
esac

mapfile -t missing < <(missing_of "${packages[@]}")
[ ${#missing[@]} -eq 0 ] || install "${missing[@]}"

# The page's node packages come with npm (scripts/web-deps.sh); a node from elsewhere may
# bring its own npm, which Debian's would conflict with.
if ! command -v npm >/dev/null 2>&1; then
  install npm
fi

# Checked by running the 32-bit loader: "Exec format error" where the kernel cannot.
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  mapfile -t missing < <(missing_of qemu-user)
  [ ${#missing[@]} -eq 0 ] || install "${missing[@]}"
fi
exit 0
