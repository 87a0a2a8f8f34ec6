// The command line that the start-up found on the initial stack: the
// count, each argument (blanks and empty ones kept), an index outside the
// arguments empty, and an argument longer than a short string cut to 255
// characters; without arguments ParamStr(0) is the program as started.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./params one "two words" "" "$(python3 -c "print(300 * 'x')")" | FileCheck %s
// RUN: %run ./params | FileCheck --check-prefix=NONE %s
program params;
var
  i: LongInt;
begin
  writeln('count ', ParamCount);
  for i := 1 to ParamCount - 1 do
    writeln('[', ParamStr(i), ']');
  writeln('last ', Length(ParamStr(ParamCount)));
  writeln('outside [', ParamStr(ParamCount + 1), '] [', ParamStr(-1), ']')
end.

// CHECK: count 4
// CHECK-NEXT: [one]
// CHECK-NEXT: [two words]
// CHECK-NEXT: []
// CHECK-NEXT: last 255
// CHECK-NEXT: outside [] []
// NONE: count 0
// NONE-NEXT: last 8
// NONE-NEXT: outside [] []
