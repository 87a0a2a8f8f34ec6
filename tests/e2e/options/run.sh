#!/usr/bin/env bash
# End-to-end cases of the option reader: runs the real compiler in a
# temporary directory with its own HOME and QXC_CONFIG_PATH and checks what
# it writes and its exit code.
#   run.sh <compiler> <processor name> <case>
set -u

compiler=$1
cpu=$2
case_name=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cwd" "$work/home" "$work/config"
cd "$work/cwd" || exit 2
export HOME="$work/home"
export QXC_CONFIG_PATH="$work/config"
unset QXC_ERROR_FILE KZRDIR

failures=0
out=""
code=0

# Runs the compiler with the arguments; keeps the output and exit code.
run() {
  out=$("$compiler" "$@" </dev/null 2>&1)
  code=$?
}

fail() {
  echo "FAIL [$case_name]: $*"
  echo "--- output (exit code $code) ---"
  echo "$out"
  echo "---"
  failures=$((failures + 1))
}

expect_code() { [ "$code" -eq "$1" ] || fail "exit code $code, expected $1"; }
expect_text() { grep -qF -- "$1" <<<"$out" || fail "missing text: $1"; }
expect_no_text() { ! grep -qF -- "$1" <<<"$out" || fail "unexpected text: $1"; }

case $case_name in
  quick_info)
    run -iTPTO
    expect_code 0
    [ "$out" = "$cpu linux" ] || fail "expected exactly '$cpu linux'"
    run -i_V
    expect_code 0
    [ "$(wc -l <<<"$out")" -eq 1 ] || fail "expected one line"
    run -iSOx
    expect_code 1
    expect_text "Illegal parameter: -iSOx"
    ;;
  help)
    run
    expect_code 0
    expect_text "[options] <inputfile> [options]"
    run -h
    expect_code 0
    expect_text "[options] <inputfile> [options]"
    ;;
  illegal)
    for opt in -Bx -Ch1023 -CPPACKENUM=8 -gw5 -Z -Fdx; do
      run "$opt" prog.pas
      expect_code 1
      expect_text "Illegal parameter: $opt"
      expect_text "-? writes help pages"
    done
    run -d1FOO prog.pas
    expect_code 1
    expect_text "malformed parameter: -d1FOO"
    ;;
  no_source)
    run -Cr
    expect_code 1
    expect_text "No source file name in command line"
    run -FE"$work/nosuchdir" prog.pas
    expect_code 1
    expect_text "does not exist"
    ;;
  config_search)
    echo "#WRITE from-config-path" >"$work/config/kzr.cfg"
    echo "#WRITE from-home" >"$work/home/.kzr.cfg"
    echo "#WRITE from-cwd" >kzr.cfg
    run -h
    expect_code 0
    expect_text "from-cwd"
    expect_no_text "from-home"
    expect_no_text "Configfile search: "
    rm kzr.cfg
    run -vt -h
    expect_text "from-home"
    expect_no_text "from-config-path"
    expect_text "Configfile search: $work/home/.kzr.cfg"
    rm "$work/home/.kzr.cfg"
    run -h
    expect_text "from-config-path"
    run -n -h
    expect_code 0
    expect_no_text "from-config-path"
    ;;
  config_directives)
    mkdir -p "$work/incdir"
    cat >"$work/incdir/extra.cfg" <<'CFG'
#WRITE included-$KZROS
CFG
    cat >kzr.cfg <<CFG
; macros of the compiler are defined before the configuration is read
#IFDEF KZR
#WRITE have-kzr
#ENDIF
#IFDEF LINUX
#WRITE have-linux
#ELSE
#WRITE no-linux
#ENDIF
#IFNDEF FROM_COMMAND_LINE
#WRITE no-command-line-define
#ENDIF
#IFDEF FROM_COMMAND_LINE
#WRITE have-command-line-define
#ENDIF
#DEFINE LATER
#IFDEF LATER
#WRITE have-later
#ENDIF
#UNDEF LATER
#IFDEF LATER
#WRITE still-later
#ENDIF
#SECTION NOT_DEFINED
#WRITE in-skipped-section
#SECTION LINUX
#WRITE in-linux-section
#CFGDIR $work/incdir
#INCLUDE extra.cfg
CFG
    run -dFROM_COMMAND_LINE -h
    expect_code 0
    expect_text "have-kzr"
    expect_text "have-linux"
    expect_no_text "no-linux"
    expect_text "have-command-line-define"
    expect_no_text "no-command-line-define"
    expect_text "have-later"
    expect_no_text "still-later"
    expect_no_text "in-skipped-section"
    expect_text "in-linux-section"
    expect_text "included-linux"
    # A target chosen on the command line has its macros when the file is read.
    printf '#IFDEF DARWIN\n#WRITE have-darwin\n#ENDIF\n#IFNDEF LINUX\n#WRITE no-linux-now\n#ENDIF\n' >kzr.cfg
    run -Tdarwin -h
    expect_code 0
    expect_text "have-darwin"
    expect_text "no-linux-now"
    ;;
  config_errors)
    printf 'Fu/usr/lib\n-Bx\n' >kzr.cfg
    run prog.pas
    expect_code 1
    expect_text "Illegal parameter: Fu/usr/lib"
    expect_text "Illegal parameter: -Bx"
    printf '#IFDEF KZR\n' >kzr.cfg
    run prog.pas
    expect_code 1
    expect_text "Open conditional at the end of the options file"
    printf '#INCLUDE kzr.cfg\n' >kzr.cfg
    run prog.pas
    expect_code 1
    expect_text "Too many config files nested"
    ;;
  option_files)
    printf '#WRITE from-option-file\n-h\n' >opts.txt
    run -n @opts.txt
    expect_code 0
    expect_text "from-option-file"
    expect_text "[options] <inputfile> [options]"
    printf '@other.txt\n' >nested.txt
    run -n @nested.txt prog.pas
    expect_code 1
    expect_text "nested response files are not supported"
    run -n @missing.txt prog.pas
    expect_code 1
    expect_text "Unable to open file"
    ;;
  environment_options)
    export QXC_E2E_OPTS="-Cr '-Bx'"
    run -n '!QXC_E2E_OPTS' prog.pas
    expect_code 1
    expect_text "Illegal parameter: -Bx"
    export QXC_E2E_OPTS="-h"
    run -n '!QXC_E2E_OPTS'
    expect_code 0
    expect_text "[options] <inputfile> [options]"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] || exit 1
exit 0
