// The main source announced and reported as not compilable yet, by a
// compiler without an assembler-text writer at its output and by one with a
// writer at the WriteLn, whose text file has the size of a run-time
// library's text record that the built-in system unit does not have: with
// the information level the compiler's own target comes first; at the
// default verbosity only the fatal message is shown, and the exit code is
// not zero.  Once statements generate code, a compiler with a writer says
// that it assembles the module, and nothing at the default verbosity.
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s hello.pas
// RUN: %not_without_codegen %qxc -Cn -vi hello.pas 2>&1 \
// RUN:   | FileCheck %s --match-full-lines --check-prefixes=INFO,INFO-%codegen -DTARGET="%target_name"
// INFO: Target OS: [[TARGET]]
// INFO: Compiling hello.pas
// INFO-none: Fatal: Compilation aborted
// INFO-gas: Assembling hello
// INFO-partial: {{.*}}Fatal: Cannot find system type "TEXTREC". Check if you use the correct run time library.
// RUN: %not_without_codegen %qxc -Cn hello.pas 2>&1 \
// RUN:   | FileCheck %s --match-full-lines --check-prefixes=QUIET,QUIET-%codegen --allow-unused-prefixes \
// RUN:       --allow-empty --implicit-check-not=Compiling --implicit-check-not="Target OS"
// QUIET-none: Fatal: Compilation aborted
// QUIET-gas-NOT: {{.}}
// QUIET-partial: {{.*}}Fatal: Cannot find system type "TEXTREC". Check if you use the correct run time library.
program hello;

begin
  writeln('Hello, world!');
end.
