#!/usr/bin/env bash
# The end-to-end run tests that make sense for Windows, as Win32 programs of
# qxc386 under wine: the library's run tests and the Win32 ones
# (tests/e2e/win32), at the default level and at -O2, linked by the
# compiler's own linker and, where the mingw binutils are installed, by
# their GNU ld.  One wine prefix, made at the first start in the build
# directory, serves the whole run; the tests write into nothing else.
# Without wine (and its 32-bit part) the stage says so and passes.
#
#   scripts/wine-tests.sh BUILD_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
lit=/usr/lib/llvm-14/build/utils/lit/lit.py

if ! command -v wine >/dev/null 2>&1 || [ ! -d /usr/lib/i386-linux-gnu/wine ]; then
  echo "wine-tests: wine with its 32-bit part is not installed: the Win32 run tests are skipped"
  exit 0
fi

# The run tests of the library whose programs do on Windows what they do on
# Linux: the others read ELF files, assemble with the host's GNU assembler,
# check the Linux layer (its error numbers and paths, /dev/full, file sizes
# of LF-only text, the program's name as started), the checked frame sizes
# of the Linux stack, or wide strings, which are the system's own on
# Windows; and classes/workshop prints what calls give to arguments in the
# order they are evaluated, which on Win32 is the pushing order, from the
# last.
rtl_tests=(
  ansi_strings array_operators bench_kernels checks class_tables cse_short_circuit currency_compare
  currency_constants declared_constants declared_types dynamic_arrays everyday_routines exit_statuses
  extended_text generic_units_delphi halt heap int64_arith interfaces iso_comments iso_errors iso_expressions
  iso_goto iso_parameter_files iso_parameters iso_procedural_parameters iso_program iso_read iso_required
  iso_text iso_typed_files iso_types iso_workshop language lo_hi_comp managed_checks managed_records modes
  nested_stack_arguments open_arrays overflow parent_frame procvar_addresses program_name
  propagated_left_constant raising_constructors random read_bounds read_input read_ranges real_digits
  record_operators result_after_memory_update safecall_helpers safecall_results safecall_without_frames
  seek_eof self_references self_references_delphi set_operands sets shift_assign_helpers short_strings str_val
  string_files system_routines text_record threadvars type_kinds typed_files_named unicode_mode units
  uses_in_file variant_interfaces variants widening_product_shift write_formats
)
# Linked by GNU ld too: the Win32 tests and a few that reach most of the
# library.
gnu_rtl_tests=(ansi_strings checks dynamic_arrays exit_statuses heap interfaces iso_typed_files variants)
rtl_paths() {
  local t
  for t in "$@"; do
    if [ -e "tests/e2e/rtl/$t.pas" ]; then echo "$build/tests/e2e/i386/rtl/$t.pas"; else echo "$build/tests/e2e/i386/rtl/$t.test"; fi
  done
}
mapfile -t tests < <(rtl_paths "${rtl_tests[@]}")
mapfile -t gnu_tests < <(rtl_paths "${gnu_rtl_tests[@]}")
tests+=("$build/tests/e2e/i386/win32")
gnu_tests+=("$build/tests/e2e/i386/win32")

prefix=$build/wine-prefix
home=$build/wine-home
mkdir -p "$home"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d" HOME=$home
if [ ! -f "$prefix/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi

status=0
# run_lit DESCRIPTION OPTIONS TEST...
run_lit() {
  local what=$1 options=$2
  shift 2
  echo "wine-tests: $what"
  # shellcheck disable=SC2086
  python3 "$lit" -s -j "$jobs" --param target=win32 --param wine_prefix="$prefix" $options "$@" || status=1
}
run_lit "the default level, linked by qxc386" "" "${tests[@]}"
run_lit "-O2, linked by qxc386" "--param opt_level=-O2" "${tests[@]}"
if command -v i686-w64-mingw32-ld >/dev/null 2>&1; then
  run_lit "the default level, linked by GNU ld" "--param win32_linker=gnu" "${gnu_tests[@]}"
  run_lit "-O2, linked by GNU ld" "--param win32_linker=gnu --param opt_level=-O2" "${gnu_tests[@]}"
else
  echo "wine-tests: i686-w64-mingw32-ld is not installed: the programs are linked by qxc386 alone"
fi
wineserver -k || true
exit $status
