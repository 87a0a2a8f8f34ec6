#!/usr/bin/env bash
# Installs what is needed, builds the three compilers and runs the i386
# compiler on the sample program.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v cmake >/dev/null || ! command -v ninja >/dev/null || ! command -v g++ >/dev/null \
   || [ ! -f /usr/include/gtest/gtest.h ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq cmake ninja-build g++ googletest libgtest-dev
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build qxca64 qxc386 qxcppc64
cd examples
../build/qxc386 -iTPTO
status=0
../build/qxc386 hello.pas || status=$?
echo "qxc386 exit code: $status"
