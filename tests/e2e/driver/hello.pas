// The main source announced and compiled: a compiler without an
// assembler-text writer stops at its output, one with a writer says that it
// assembles the module (qxc386, whose internal assembler writes the object
// without a message, goes on to the link script); with the information level the compiler's own
// target comes first, at the default verbosity only a fatal message is
// shown (and the exit code is not zero) or nothing.
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s hello.pas
// RUN: %not_without_writer %qxc -Cn -vi hello.pas 2>&1 \
// RUN:   | FileCheck %s --match-full-lines --check-prefixes=INFO,INFO-%writer -DTARGET="%target_name"
// INFO: Target OS: [[TARGET]]
// INFO: Compiling hello.pas
// INFO-none: Fatal: Compilation aborted
// INFO-gas: {{Assembling hello|Closing script qxas.sh}}
// RUN: %not_without_writer %qxc -Cn hello.pas 2>&1 \
// RUN:   | FileCheck %s --match-full-lines --check-prefixes=QUIET,QUIET-%writer --allow-unused-prefixes \
// RUN:       --allow-empty --implicit-check-not=Compiling --implicit-check-not="Target OS"
// QUIET-none: Fatal: Compilation aborted
// QUIET-gas-NOT: {{.}}
program hello;

begin
  writeln('Hello, world!');
end.
