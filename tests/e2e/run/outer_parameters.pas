// Routines nested one and two deep read and write the parameters of the
// routine around them through its frame: var, out, constref, const and
// value parameters of every integer width, reals, Booleans and characters,
// records of 3, 8 and 80 bytes, short and long strings, sets, fixed and
// open arrays (an element and the whole array), and local arrays, records
// and strings of the nested routine copied from the outer value parameters.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./outer_parameters | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./outer_parameters | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:ints 201 -126 65001 -32766 -300000 4000000004 -25000000000000 18446744073709551606 4
// CHECK-NEXT:outs 65040 -32767 -1234567
// CHECK-NEXT:values 200 -127 65000 -32767 -100000 4000000000 -5000000000000 18446744073709551600
// CHECK-NEXT:others 3.00 -0.75 TRUE b FALSE c 7.25 1.50
// CHECK-NEXT:records 8 -5 30 250 123 9 7 1 2 3
// CHECK-NEXT:strings abc! abcdef! 4 pq 4 long string
// CHECK-NEXT:sets TRUE TRUE FALSE TRUE TRUE
// CHECK-NEXT:arrays 20 40 60 60 5 21 21 25 5
// CHECK-NEXT:copies 30 150 7 3
// CHECK-EMPTY:
program outer_parameters;
{$mode objkzr}

type
  TOdd = record a, b, c: Byte; end;
  TPair = record x, y: LongInt; end;
  TBig = record v: array[0..9] of Int64; end;
  TRow = array[1..5] of LongInt;
  TBytes = set of Byte;
  TSmallSet = set of 0..15;

procedure ints(var b: Byte; var si: ShortInt; var w: Word; var sm: SmallInt; var l: LongInt; var lw: LongWord;
               var q: Int64; var u: QWord; out o: LongInt);

  procedure bump;
  begin
    b := b + 1; si := si + 1; w := w + 1; sm := sm + 1;
    l := l * 3; lw := lw + 4; q := q * 5; u := u + 6;
  end;

  procedure deeper;
    procedure deepest;
    begin
      o := b mod 10 + 3;
    end;
  begin
    deepest;
  end;

begin
  bump;
  deeper;
end;

procedure outs(out w: Word; out sm: SmallInt; out l: LongInt; constref cr: Word; const c: SmallInt);
  procedure fill;
  begin
    w := cr + 39; sm := c - 1; l := -1234567;
  end;
begin
  fill;
end;

procedure values(b: Byte; si: ShortInt; w: Word; sm: SmallInt; l: LongInt; lw: LongWord; q: Int64; u: QWord);
  procedure show;
  begin
    writeln('values ', b, ' ', si, ' ', w, ' ', sm, ' ', l, ' ', lw, ' ', q, ' ', u);
  end;
begin
  show;
end;

procedure others(var d: Double; var s: Single; var flag: Boolean; var ch: Char; v: Boolean; c: Char; dv: Double;
                 const sv: Single);
  procedure change;
  begin
    d := d * 2; s := -s / 2; flag := not flag; ch := Succ(ch);
    writeln('others ', d:0:2, ' ', s:0:2, ' ', flag, ' ', ch, ' ', v, ' ', c, ' ', dv:0:2, ' ', sv:0:2);
  end;
begin
  change;
end;

procedure records(var p: TPair; var odd: TOdd; var big: TBig; pv: TPair; ov: TOdd; bv: TBig; const bc: TBig;
                  constref oc: TOdd);
  procedure change;
  begin
    p.x := p.y + 5; odd.c := odd.a + odd.b; big.v[9] := big.v[0] * 10;
    writeln('records ', p.x, ' ', pv.y, ' ', big.v[9], ' ', odd.c, ' ', ov.a, ov.b, ov.c, ' ', bv.v[5], ' ', bc.v[2],
            ' ', oc.a, ' ', oc.b, ' ', oc.c);
  end;
begin
  change;
end;

procedure strings(var ss: ShortString; var ls: string; sv: ShortString; const lc: string; l4: string);
  procedure change;
  begin
    ss := ss + '!'; ls := ls + '!';
    writeln('strings ', ss, ' ', ls, ' ', Length(sv), ' ', sv[2], sv[3], ' ', Length(l4), ' ', lc);
  end;
begin
  change;
end;

procedure sets(var big: TBytes; small: TSmallSet; const cb: TBytes);
  procedure test;
  begin
    Include(big, 200);
    writeln('sets ', 200 in big, ' ', 3 in small, ' ', 4 in small, ' ', 250 in cb, ' ', 1 in cb);
  end;
begin
  test;
end;

procedure arrays(var row: TRow; const open: array of LongInt; var vopen: array of LongInt; rv: TRow);
var g: LongInt;
  procedure change;
  var i: LongInt;
  begin
    g := row[2];
    for i := 1 to 3 do row[i] := row[i] * 2;
    vopen[High(vopen)] := open[0] + open[High(open)];
    write('arrays ', row[1], ' ', row[2], ' ', row[3], ' ', rv[5] * 12, ' ', High(open), ' ', g + 1, ' ');
  end;
begin
  change;
  writeln(row[2] div 2 + 1, ' ', vopen[High(vopen)], ' ', High(vopen));
end;

function copies(a: TRow; r: TPair; s: ShortString; o: TOdd): LongInt;
  function inner: LongInt;
  var
    la: TRow;
    lr: TPair;
    ls: ShortString;
    lo: TOdd;
  begin
    la := a;
    lr := r;
    ls := s;
    lo := o;
    write('copies ', la[1] + la[5], ' ', lr.x * lr.y, ' ', lo.c, ' ');
    inner := Length(ls);
  end;
begin
  copies := inner;
end;

var
  b: Byte; si: ShortInt; w: Word; sm: SmallInt; l: LongInt; lw: LongWord; q: Int64; u: QWord; o: LongInt;
  d: Double; s: Single; flag: Boolean; ch: Char;
  p, pv: TPair; odd, ov: TOdd; big, bv: TBig;
  ss: ShortString; ls: string;
  bytes: TBytes;
  row, rv: TRow;
  open: array[0..5] of LongInt;
  i: LongInt;

begin
  b := 200; si := -127; w := 65000; sm := -32767; l := -100000; lw := 4000000000; q := -5000000000000;
  u := 18446744073709551600; o := 77;
  ints(b, si, w, sm, l, lw, q, u, o);
  writeln('ints ', b, ' ', si, ' ', w, ' ', sm, ' ', l, ' ', lw, ' ', q, ' ', u, ' ', o);
  outs(w, sm, l, w, sm);
  writeln('outs ', w, ' ', sm, ' ', l);
  values(200, -127, 65000, -32767, -100000, 4000000000, -5000000000000, 18446744073709551600);

  d := 1.5; s := 1.5; flag := False; ch := 'a';
  others(d, s, flag, ch, False, 'c', 7.25, 1.5);

  p.x := 0; p.y := 3; pv.x := 0; pv.y := -5;
  odd.a := 100; odd.b := 150; odd.c := 0; ov.a := 1; ov.b := 2; ov.c := 3;
  for i := 0 to 9 do begin big.v[i] := i + 3; bv.v[i] := i * 2 - 1; end;
  bv.v[2] := 7;
  records(p, odd, big, pv, ov, bv, bv, ov);

  ss := 'abc'; ls := 'abcdef';
  strings(ss, ls, 'xpqy', 'long string', 'four');

  bytes := [1, 250];
  sets(bytes, [3, 5], bytes);

  for i := 1 to 5 do begin row[i] := i * 10; rv[i] := i; end;
  for i := 0 to 5 do open[i] := i * 5;
  arrays(row, open, open, rv);

  rv[1] := 10; rv[5] := 20; p.x := 10; p.y := 15; ov.c := 7;
  writeln(copies(rv, p, 'abc', ov));
end.
