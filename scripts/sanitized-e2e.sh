#!/usr/bin/env bash
# The end-to-end suites of the three compilers built with AddressSanitizer
# and UndefinedBehaviorSanitizer, at the default level and at -O2: a
# compiler that reads freed memory, leaks or does what C++ leaves undefined
# while it compiles a whole program fails here, where in the Release build
# it would only now and then crash or hang.
#
#   scripts/sanitized-e2e.sh SANITIZE_BUILD LIBRARY_BUILD [JOBS]
#
# SANITIZE_BUILD holds the compilers (qxca64, qxc386, qxcppc64) built with
# -DQXC_SANITIZE=ON, which makes no run-time library; LIBRARY_BUILD is a
# build that made the library and the suites' site configurations.  The
# compilers are linked into SANITIZE_BUILD/sanitized-e2e/bin beside the
# library of LIBRARY_BUILD, where each finds it as in its own build.  The
# suites declare the feature "sanitized-compiler".
set -euo pipefail
[ $# -ge 2 ] || { sed -n '8p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
san=$(realpath "$1")
lib=$(realpath "$2")
jobs=${3:-$(nproc)}
lit=/usr/lib/llvm-14/build/utils/lit/lit.py
dir=$san/sanitized-e2e

rm -rf "$dir"
mkdir -p "$dir/bin"
for exe in qxca64 qxc386 qxcppc64; do
  ln "$san/$exe" "$dir/bin/$exe" 2>/dev/null || cp "$san/$exe" "$dir/bin/$exe"
done
for file in "$lib"/*.qxu "$lib"/*.o "$lib/i386-linux" "$lib/i386-win32" "$lib/powerpc64-linux"; do
  [ -e "$file" ] && ln -s "$file" "$dir/bin/"
done

status=0
for cpu in aarch64 i386 powerpc64; do
  site=$lib/tests/e2e/$cpu/lit.site.cfg.py
  [ -f "$site" ] || { echo "no site configuration $site: build $lib first" >&2; exit 1; }
  mkdir -p "$dir/$cpu"
  sed -e "s#^config\.qxc_compiler = '.*/\([^/']*\)'#config.qxc_compiler = '$dir/bin/\1'#" \
      -e "s#^config\.test_exec_root = .*#config.test_exec_root = '$dir/$cpu'#" "$site" >"$dir/$cpu/lit.site.cfg.py"
  for level in "" "-O2"; do
    echo "== $cpu ${level:-default level}"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      python3 "$lit" -sv -j "$jobs" --param extra_features=sanitized-compiler \
      ${level:+"--param=opt_level=$level"} "$dir/$cpu" || status=1
  done
done
exit $status
