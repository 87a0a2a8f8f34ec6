#!/usr/bin/env bash
# Installs what is needed, builds the three compilers and their run-time
# libraries, compiles the sample program with qxca64 and qxcppc64 and runs
# each under qemu, and with qxc386, whose program runs on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
command -v as >/dev/null || need+=(binutils)
[ -f /usr/include/gtest/gtest.h ] || need+=(googletest libgtest-dev)
command -v aarch64-linux-gnu-as >/dev/null || need+=(binutils-aarch64-linux-gnu)
command -v powerpc64le-linux-gnu-as >/dev/null || need+=(binutils-powerpc64le-linux-gnu)
command -v qemu-aarch64-static >/dev/null || need+=(qemu-user-static)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# JOBS=N limits the build's parallelism (ninja's default otherwise).
ninja -C build ${JOBS:+-j "$JOBS"} qxca64 qxc386 qxcppc64 qxc_rtl_aarch64 qxc_rtl_i386 qxc_rtl_powerpc64
# Each program is built in a directory of its own, away from the sources.
out=build/example
mkdir -p "$out"
build/qxca64 -XPaarch64-linux-gnu- -FE"$out" -FU"$out" examples/hello.pas
qemu-aarch64-static "$out/hello"
mkdir -p "$out/powerpc64"
build/qxcppc64 -XPpowerpc64le-linux-gnu- -FE"$out/powerpc64" -FU"$out/powerpc64" examples/hello.pas
qemu-ppc64le-static "$out/powerpc64/hello"
mkdir -p "$out/i386"
build/qxc386 -FE"$out/i386" -FU"$out/i386" examples/hello.pas
"$out/i386/hello"
