// The shift and rotate assignments of a 64-bit variable that the 32-bit
// processor leaves to the library agree with C on every value of a table
// shifted by counts across the word boundaries, the count taken modulo
// 64; the arithmetic shift fills with the sign bit for Int64 and QWord
// alike.  The helpers are called here by their names.
// REQUIRES: rtl, cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: gcc -O1 -o twin %{inputs}/shift_assign_twin.c && ./twin > expected
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./shift_assign_helpers > actual && diff expected actual
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./shift_assign_helpers > actual && diff expected actual
program shift_assign_helpers;

procedure shl_assign_int64(var v: Int64; count: SizeInt); external name 'kzr_shl_assign_int64';
procedure shl_assign_qword(var v: QWord; count: SizeInt); external name 'kzr_shl_assign_qword';
procedure shr_assign_int64(var v: Int64; count: SizeInt); external name 'kzr_shr_assign_int64';
procedure shr_assign_qword(var v: QWord; count: SizeInt); external name 'kzr_shr_assign_qword';
procedure sar_assign_int64(var v: Int64; count: SizeInt); external name 'kzr_sar_assign_int64';
procedure sar_assign_qword(var v: QWord; count: SizeInt); external name 'kzr_sar_assign_qword';
procedure rol_assign_int64(var v: Int64; count: SizeInt); external name 'kzr_rol_assign_int64';
procedure rol_assign_qword(var v: QWord; count: SizeInt); external name 'kzr_rol_assign_qword';
procedure ror_assign_int64(var v: Int64; count: SizeInt); external name 'kzr_ror_assign_int64';
procedure ror_assign_qword(var v: QWord; count: SizeInt); external name 'kzr_ror_assign_qword';

const
  Values: array[0..7] of QWord = (0, 1, QWord($8000000000000000), QWord($FFFFFFFFFFFFFFFF),
    QWord($0123456789ABCDEF), QWord($FEDCBA9876543210), $80000000, $7FFFFFFFFFFFFFFF);
  Counts: array[0..9] of LongInt = (0, 1, 7, 31, 32, 33, 63, 64, 65, -1);

var
  i, j: LongInt;
  q, q2: QWord;
  s, s2: Int64;

{ The Int64 and QWord forms of one operation give the same bits; a
  difference is printed. }
procedure same(a: Int64; b: QWord; const what: ShortString);
begin
  if QWord(a) <> b then
    write(' ', what, ' differs');
end;

begin
  for i := 0 to High(Values) do
    for j := 0 to High(Counts) do
    begin
      write(i, ' ', j);
      q := Values[i]; s := Int64(q); shl_assign_qword(q, Counts[j]); shl_assign_int64(s, Counts[j]);
      write(' ', q); same(s, q, 'shl');
      q := Values[i]; s := Int64(q); shr_assign_qword(q, Counts[j]); shr_assign_int64(s, Counts[j]);
      write(' ', q); same(s, q, 'shr');
      q := Values[i]; s := Int64(q); sar_assign_qword(q, Counts[j]); sar_assign_int64(s, Counts[j]);
      write(' ', s); same(s, q, 'sar');
      q := Values[i]; s := Int64(q); rol_assign_qword(q, Counts[j]); rol_assign_int64(s, Counts[j]);
      write(' ', q); same(s, q, 'rol');
      q2 := Values[i]; s2 := Int64(q2); ror_assign_qword(q2, Counts[j]); ror_assign_int64(s2, Counts[j]);
      write(' ', q2); same(s2, q2, 'ror');
      writeln
    end
end.
