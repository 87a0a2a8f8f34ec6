// The remainder and quotient of a QWord by constants whose signed reading
// is -1 or -2^k (2^64 - 1, 2^64 - 2, 2^64 - 4), by 2^63, by 1 and by 8: the
// divisor is read unsigned at every level.  From -O1 up the PowerPC64 code
// took 2^64 - 2^k for a power of two and masked the value instead.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: for opts in "" -O1 -O2 -O3 -O4 -Os; do \
// RUN:   %rtl_qxc $opts -FE%t -FU%t %s > /dev/null || { echo "$opts: compile failed"; exit 1; }; \
// RUN:   %run ./qword_mod_by_constant > out.txt || { echo "$opts: run failed"; exit 1; }; \
// RUN:   FileCheck --match-full-lines %s < out.txt || { echo "$opts: wrong output"; exit 1; }; \
// RUN: done
// CHECK: 18446744073709551000: 18446744073709551000 18446744073709551000 18446744073709551000 9223372036854775192 0 0 / 0 0 1
// CHECK-NEXT: 18446744073709551613: 18446744073709551613 18446744073709551613 1 9223372036854775805 0 5 / 0 0 1
// CHECK-NEXT: 18446744073709551614: 18446744073709551614 0 2 9223372036854775806 0 6 / 0 1 1
// CHECK-NEXT: 18446744073709551615: 0 1 3 9223372036854775807 0 7 / 1 1 1
// CHECK-NEXT: 9223372036854775809: 9223372036854775809 9223372036854775809 9223372036854775809 1 0 1 / 0 0 1
// CHECK-NEXT: 12345: 12345 12345 12345 12345 0 1 / 0 0 0
// CHECK-NEXT: 0: 0 0 0 0 0 0 / 0 0 0
program qword_mod_by_constant;

const
  samples: array[0..6] of QWord = (18446744073709551000, 18446744073709551613, 18446744073709551614,
    18446744073709551615, 9223372036854775809, 12345, 0);

var
  i: LongInt;
  q: QWord;

begin
  for i := 0 to High(samples) do begin
    q := samples[i];
    writeln(q, ': ', q mod 18446744073709551615, ' ', q mod 18446744073709551614, ' ', q mod 18446744073709551612,
      ' ', q mod 9223372036854775808, ' ', q mod 1, ' ', q mod 8, ' / ', q div 18446744073709551615, ' ',
      q div 18446744073709551614, ' ', q div 9223372036854775808);
  end;
end.
