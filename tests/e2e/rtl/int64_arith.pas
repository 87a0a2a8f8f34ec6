// Int64 and QWord products, quotients and remainders on boundary values
// agree with the C compiler's: every pair of a table of values, with the
// product wrapping without the overflow check and checked with it where it
// fits (the twin marks each product "f" when it fits, "o" when not), and
// the widening products of two 32-bit operands.  Under the check a product
// that does not fit is run-time error 215 and a zero divisor is 200.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: gcc -O1 -o twin %{inputs}/int64_arith_twin.c && ./twin > expected
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./int64_arith > actual && diff expected actual
// RUN: %run ./int64_arith mul-int64; test $? -eq 215
// RUN: %run ./int64_arith mul-qword; test $? -eq 215
// RUN: %run ./int64_arith div-zero; test $? -eq 200
// RUN: %run ./int64_arith mod-zero; test $? -eq 200
// RUN: %run ./int64_arith qdiv-zero; test $? -eq 200
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./int64_arith > actual && diff expected actual
// RUN: %run ./int64_arith mul-int64; test $? -eq 215
program int64_arith;

const
  SignedCount = 20;
  UnsignedCount = 14;
  SignedValues: array[0..SignedCount - 1] of Int64 = (
    0, 1, -1, 2, -2, 3, -7, 10, 2147483647, -2147483648, 2147483648, 4294967295, 4294967296,
    -4294967296, 3037000499, -3037000500, 1000000016000000063, 9223372036854775807,
    -9223372036854775807 - 1, -9223372036854775807);
  UnsignedValues: array[0..UnsignedCount - 1] of QWord = (
    0, 1, 2, 3, 10, 4294967295, 4294967296, 4294967297, QWord($FFFFFFFFFFFFFFFF),
    QWord($8000000000000000), 9223372036854775807, QWord($AB54A98CEB1F0AD2), QWord($FFFF00000000), 65536);

var
  i, j: LongInt;
  a, b: Int64;
  ua, ub: QWord;
  la, lb: LongInt;
  da, db: LongWord;
  what: ShortString;

{ The product under the overflow check, for the pairs known to fit. }
{$Q+}
function checked_product(x, y: Int64): Int64;
begin
  checked_product := x * y
end;

function checked_uproduct(x, y: QWord): QWord;
begin
  checked_uproduct := x * y
end;
{$Q-}

{ Whether the product fits: the wrapped product divided back gives the
  first factor again (the lowest value times -1 aside). }
function fits_signed(x, y: Int64): Boolean;
var
  p: Int64;
begin
  fits_signed := True;
  if (x = 0) or (y = 0) then
    Exit;
  fits_signed := False;
  if ((x = -1) and (y = Low(Int64))) or ((y = -1) and (x = Low(Int64))) then
    Exit;
  p := x * y;
  fits_signed := p div y = x
end;

function fits_unsigned(x, y: QWord): Boolean;
begin
  fits_unsigned := True;
  if (x = 0) or (y = 0) then
    Exit;
  fits_unsigned := (x * y) div y = x
end;

begin
  if ParamCount > 0 then
  begin
    what := ParamStr(1);
    a := 3037000500;
    ua := 4294967296;
    b := 0;
    ub := 0;
    if what = 'mul-int64' then
      writeln(checked_product(a, a))
    else if what = 'mul-qword' then
      writeln(checked_uproduct(ua, ua))
    else if what = 'div-zero' then
      writeln(a div b)
    else if what = 'mod-zero' then
      writeln(a mod b)
    else if what = 'qdiv-zero' then
      writeln(ua div ub);
    Halt(1)
  end;
  for i := 0 to SignedCount - 1 do
    for j := 0 to SignedCount - 1 do
    begin
      a := SignedValues[i];
      b := SignedValues[j];
      write('i ', i, ' ', j, ' ', a * b);
      if fits_signed(a, b) then
      begin
        if checked_product(a, b) <> a * b then
          write(' checked product differs');
        write(' f')
      end
      else
        write(' o');
      if (b <> 0) and not ((b = -1) and (a = Low(Int64))) then
        write(' ', a div b, ' ', a mod b);
      writeln
    end;
  for i := 0 to UnsignedCount - 1 do
    for j := 0 to UnsignedCount - 1 do
    begin
      ua := UnsignedValues[i];
      ub := UnsignedValues[j];
      write('u ', i, ' ', j, ' ', ua * ub);
      if fits_unsigned(ua, ub) then
      begin
        if checked_uproduct(ua, ub) <> ua * ub then
          write(' checked product differs');
        write(' f')
      end
      else
        write(' o');
      if ub <> 0 then
        write(' ', ua div ub, ' ', ua mod ub);
      writeln
    end;
  for i := -3 to 3 do
    for j := -3 to 3 do
    begin
      la := i * 715827882;
      lb := j * 715827882;
      da := LongWord(la);
      db := LongWord(lb);
      writeln('w ', i, ' ', j, ' ', Int64(la) * lb, ' ', QWord(da) * db)
    end
end.
