// A program sees the library's state of a text file through TextRec: the
// mode, the descriptor (-1 once closed), the buffer's address (its own or
// the one SetTextBuf gave), the name, and the bytes waiting in the buffer.
// The fields are 64-bit integers on every processor (but the address).
// Built without optimisation and with -O2.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s && %run ./text_record > out.txt
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s && %run ./text_record | cmp - out.txt
program text_record;

var
  f: Text;
  r: ^TextRec;
  s: ShortString;
  mine: array[0..15] of Char;

begin
  r := @f;
  assign(f, 'record.txt');
  rewrite(f);
  writeln(r^.Mode = fmOutput, ' ', r^.Handle > 2, ' ', r^.BufPtr = @r^.Buffer, ' ', PChar(@r^.Name[0]) = 'record.txt');
  write(f, 'abc');
  writeln(r^.BufPos, ' ', r^.BufSize);
  close(f);
  writeln(r^.Mode = fmClosed, ' ', r^.Handle);
  SetTextBuf(f, mine);
  reset(f);
  readln(f, s);
  writeln(s, ' ', r^.Mode = fmInput, ' ', r^.BufPtr = @mine, ' ', r^.BufSize);
  close(f);
  writeln(r^.Handle);
end.
// CHECK:TRUE TRUE TRUE TRUE
// CHECK-NEXT:3 256
// CHECK-NEXT:TRUE -1
// CHECK-NEXT:abc TRUE TRUE 16
// CHECK-NEXT:-1
