// The main source announced and reported as not compilable yet: with the
// information level the compiler's own target comes first; at the default
// verbosity only the fatal message is shown.  Either way the exit code is
// not zero.
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s hello.pas
// RUN: not %qxc -vi hello.pas 2>&1 \
// RUN:   | FileCheck %s --match-full-lines --check-prefix=INFO -DTARGET="%target_name"
// INFO: Target OS: [[TARGET]]
// INFO: Compiling hello.pas
// INFO: Fatal: Compilation aborted
// RUN: not %qxc hello.pas 2>&1 \
// RUN:   | FileCheck %s --match-full-lines --check-prefix=QUIET \
// RUN:       --implicit-check-not=Compiling --implicit-check-not="Target OS"
// QUIET: Fatal: Compilation aborted
program hello;

begin
  writeln('Hello, world!');
end.
