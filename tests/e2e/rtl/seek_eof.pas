// SeekEof and SeekEoln: numbers read until only blanks, tabs and line
// ends are left (trailing ones, an empty line, a last line without its
// end, carriage returns), the numbers of each line read until its end
// (blanks before the line end, a line of blanks only, the end of the file
// as the end of a line); on the standard input, empty or of blanks only;
// the errors of a closed file (103) and of one being written (104), and
// under {$I+} run-time error 103.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./seek_eof < /dev/null | FileCheck --match-full-lines --strict-whitespace %s
// RUN: printf ' \t\n\n  ' | %run ./seek_eof | FileCheck --match-full-lines --strict-whitespace %s
// RUN: printf ' 5\n' | %run ./seek_eof | FileCheck --check-prefix=NUMBER %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./seek_eof < /dev/null | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -dCHECKED -FE%t -FU%t -ochecked %s
// RUN: not %run ./checked 2> checked.err
// RUN: FileCheck --check-prefix=CHECKED %s < checked.err
// CHECKED:Runtime error 103 at ${{[0-9A-F]+}}
// NUMBER:input: FALSE FALSE
program seek_eof;
{$ifndef CHECKED}{$I-}{$endif}
const
  texts: array[0..4] of ShortString = (
    '1 2'#10'3'#10,
    '  4 '#9#10#10' 5'#10'   '#10#9,
    '6'#13#10'7 8 '#13#10,
    '',
    ' '#10' '#9' ');
var
  t: Text;
  i, v, sum, count, r: LongInt;
  at_eof, at_eoln: Boolean;

procedure make(const s: ShortString);
begin
  assign(t, 'seek.txt');
  rewrite(t);
  write(t, s);
  close(t);
  reset(t);
end;

begin
{$ifdef CHECKED}
  assign(t, 'missing.txt');
  writeln(SeekEof(t));
{$else}
  at_eof := SeekEof;
  at_eoln := SeekEoln;
  writeln('input: ', at_eof, ' ', at_eoln);
  // CHECK:input: TRUE TRUE
  for i := 0 to 4 do
  begin
    make(texts[i]);
    sum := 0;
    count := 0;
    while not SeekEof(t) do
    begin
      read(t, v);
      sum := sum + v;
      count := count + 1
    end;
    write(count, ':', sum, ' ', eof(t), ' ');
    close(t);
    { The numbers line by line. }
    make(texts[i]);
    while not eof(t) do
    begin
      count := 0;
      while not SeekEoln(t) do
      begin
        read(t, v);
        count := count + 1
      end;
      readln(t);
      write(count);
    end;
    writeln(' ', IOResult);
    close(t)
  end;
  // CHECK-NEXT:3:6 TRUE 21 0
  // CHECK-NEXT:2:9 TRUE 10100 0
  // CHECK-NEXT:3:21 TRUE 12 0
  // CHECK-NEXT:0:0 TRUE  0
  // CHECK-NEXT:0:0 TRUE 00 0
  assign(t, 'seek.txt');
  at_eof := SeekEof(t);
  r := IOResult;
  writeln('closed: ', at_eof, ' ', r);
  // CHECK-NEXT:closed: TRUE 103
  rewrite(t);
  at_eoln := SeekEoln(t);
  r := IOResult;
  writeln('written: ', at_eoln, ' ', r);
  // CHECK-NEXT:written: TRUE 104
  close(t);
{$endif}
end.
