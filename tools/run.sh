#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root; VELMARQ_SKIP_APT=1 skips it), builds Velmarq in
# build/release (the build tools/test.sh makes too) and starts it with the arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "velmarq needs a graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)" >&2
  exit 1
fi

if [ "${VELMARQ_SKIP_APT:-0}" != 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends $(grep -v '^#' tools/debian-packages.txt)
fi

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc)" --target velmarq

program=build/release/velmarq
if [ "$(id -u)" = 0 ] && [ -n "${SUDO_USER:-}" ]; then
  # Settings, the instance lock and the temporary folder belong to the user who asked.
  exec sudo -u "$SUDO_USER" --preserve-env=DISPLAY,WAYLAND_DISPLAY,XAUTHORITY "$program" "$@"
fi
if [ "$(id -u)" = 0 ]; then
  echo "velmarq runs as root: its settings and temporary files will belong to root" >&2
fi
exec "$program" "$@"
