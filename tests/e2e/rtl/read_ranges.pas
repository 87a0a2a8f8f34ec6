// Numbers read into variables of every integer width take their range:
// the largest and smallest values read back, one beyond is I/O error 106
// (never a value cut to fit), also for a sign read into an unsigned
// variable; a real beyond the range of the widest real and a letter are
// 106 too.
// A last line without a line end ends with the file: eoln and eof are
// both true there.  Built without optimisation and with -O2.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: printf '255\n256\n-1\n-128\n128\n65535\n65536\n-2147483648\n2147483648\n4294967295\n-5\n18446744073709551615\n18446744073709551616\n-9223372036854775808\n9223372036854775808\n1e308\n1e5000\nx\nlast' > input.txt
// RUN: %rtl_qxc -FU%t -FE%t %s && %run ./read_ranges < input.txt > out.txt
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s && %run ./read_ranges < input.txt | cmp - out.txt
program read_ranges;

var
  b: Byte;
  s: ShortInt;
  w: Word;
  l: LongInt;
  c: Cardinal;
  q: QWord;
  i: Int64;
  d: Double;
  ch: Char;

procedure result_of(const what: ShortString; value: Int64);
var
  err: LongInt;
begin
  err := IOResult;
  if err = 0 then writeln(what, ' ', value) else writeln(what, ' error ', err);
  readln;
end;

begin
{$I-}
  read(b); result_of('byte', b);
  read(b); result_of('byte', b);
  read(b); result_of('byte', b);
  read(s); result_of('shortint', s);
  read(s); result_of('shortint', s);
  read(w); result_of('word', w);
  read(w); result_of('word', w);
  read(l); result_of('longint', l);
  read(l); result_of('longint', l);
  read(c); result_of('cardinal', c);
  read(c); result_of('cardinal', c);
  read(q); result_of('qword', Int64(q));
  read(q); result_of('qword', Int64(q));
  read(i); result_of('int64', i);
  read(i); result_of('int64', i);
  read(d); result_of('real', round(d / 1e300));
  read(d); result_of('real', 0);
  read(d); result_of('real', 0);
{$I+}
  { A last line without a line end: its end is the end of the file. }
  while not eoln do begin
    read(ch);
    write(ch);
  end;
  writeln(' eoln ', eoln, ' eof ', eof);
end.
// CHECK:byte 255
// CHECK-NEXT:byte error 106
// CHECK-NEXT:byte error 106
// CHECK-NEXT:shortint -128
// CHECK-NEXT:shortint error 106
// CHECK-NEXT:word 65535
// CHECK-NEXT:word error 106
// CHECK-NEXT:longint -2147483648
// CHECK-NEXT:longint error 106
// CHECK-NEXT:cardinal 4294967295
// CHECK-NEXT:cardinal error 106
// CHECK-NEXT:qword -1
// CHECK-NEXT:qword error 106
// CHECK-NEXT:int64 -9223372036854775808
// CHECK-NEXT:int64 error 106
// CHECK-NEXT:real 100000000
// CHECK-NEXT:real error 106
// CHECK-NEXT:real error 106
// CHECK-NEXT:last eoln TRUE eof TRUE
