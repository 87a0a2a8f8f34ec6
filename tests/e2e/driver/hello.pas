// The main source announced and, by a compiler without an assembler-text
// writer, reported as not compilable yet: with the information level the
// compiler's own target comes first; at the default verbosity only the
// fatal message is shown, and the exit code is not zero.  A compiler with
// a writer says that it assembles the module, and nothing at the default
// verbosity.
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s hello.pas
// RUN: %not_without_writer %qxc -vi hello.pas 2>&1 \
// RUN:   | FileCheck %s --match-full-lines --check-prefixes=INFO,INFO-%writer -DTARGET="%target_name"
// INFO: Target OS: [[TARGET]]
// INFO: Compiling hello.pas
// INFO-none: Fatal: Compilation aborted
// INFO-gas: Assembling hello
// RUN: %not_without_writer %qxc hello.pas 2>&1 \
// RUN:   | FileCheck %s --match-full-lines --check-prefixes=QUIET,QUIET-%writer --allow-unused-prefixes \
// RUN:       --allow-empty --implicit-check-not=Compiling --implicit-check-not="Target OS"
// QUIET-none: Fatal: Compilation aborted
// QUIET-gas-NOT: {{.}}
program hello;

begin
  writeln('Hello, world!');
end.
