// File positions beyond 2 GiB and beyond 4 GiB: a typed file seeks past
// them, writes a component there (the file stays sparse), reports its size
// and position, reads the component back, and a text file appended to
// afterwards lands at its end.  On a 32-bit processor the positions are
// 64 bits all the way to the system.
// REQUIRES: rtl || cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./large_files | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./large_files | FileCheck --match-full-lines %s
// RUN: rm -f big.dat
program large_files;

const
  far_2g = Int64(3) shl 30;
  far_4g = Int64(5) shl 30 + 7;

var
  f: file of Byte;
  t: Text;
  b: Byte;
  s: ShortString;

begin
  Assign(f, 'big.dat');
  Rewrite(f);
  b := 41;
  Write(f, b);
  Seek(f, far_2g);
  b := 42;
  Write(f, b);
  writeln(FileSize(f), ' ', FilePos(f));
  Seek(f, far_4g);
  b := 43;
  Write(f, b);
  writeln(FileSize(f), ' ', FilePos(f));
  Seek(f, far_2g);
  Read(f, b);
  writeln(b, ' ', FilePos(f));
  Seek(f, far_4g);
  Read(f, b);
  writeln(b, ' ', Eof(f));
  Seek(f, 0);
  Read(f, b);
  writeln(b);
  Close(f);
  Assign(t, 'big.dat');
  Append(t);
  writeln(t, 'tail');
  Close(t);
  Reset(f);
  writeln(FileSize(f));
  Seek(f, far_4g + 1);
  Read(f, b);
  writeln(Chr(b));
  Close(f)
end.

// CHECK: 3221225473 3221225473
// CHECK-NEXT: 5368709128 5368709128
// CHECK-NEXT: 42 3221225473
// CHECK-NEXT: 43 TRUE
// CHECK-NEXT: 41
// CHECK-NEXT: 5368709133
// CHECK-NEXT: t
