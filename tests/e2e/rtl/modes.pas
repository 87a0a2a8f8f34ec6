// The units the modes load by name come with the library: the program
// builds in each mode, and the units of objkzr and iso give Integer 32
// bits and MaxInt its largest value.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t %s
// RUN: %run ./modes | FileCheck --check-prefix=DEFAULT %s
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -Mobjkzr %s
// RUN: %run ./modes | FileCheck --check-prefix=OBJKZR %s
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -Miso %s
// RUN: %run ./modes | FileCheck --check-prefix=OBJKZR %s
program modes;
{$I say.inc}

begin
  say('integer'); say_int(SizeOf(Integer)); say_int(MaxInt); say(#10)
end.

// DEFAULT: integer 2 32767
// OBJKZR: integer 4 2147483647
