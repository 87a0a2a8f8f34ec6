// A longer ISO program of the kinds a textbook holds, which together uses
// what mode iso accepts since it was tried so: a workshop's parts are
// variant records with enumerations written as field types, kept in a
// packed file of records and read back; their names are packed with pack
// and unpacked again; sets built with overlapping ranges select them; a
// sort and a walk over the parts take nested procedures and functions as
// parameters, which count and sum in their own enclosing routines'
// variables; a report line longer than 255 characters is a string type,
// compared and cut to its field; comments mix their delimiters, and xor
// names a variable.  The output is the same on every compiler and at
// every level, with checks on and off.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s && %run ./iso_workshop > out.txt
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: %rtl_qxc -Cr -Co -FU%t -FE%t %s && %run ./iso_workshop | cmp - out.txt
// CHECK:stored 6 parts
// CHECK-NEXT:bolt      metal     small  count    40 weight  0.25
// CHECK-NEXT:gear      metal     large  teeth    32 weight  3.50
// CHECK-NEXT:washer    rubber    small  count   200 weight  0.01
// CHECK-NEXT:pulley    wood      large  teeth     0 weight  2.00
// CHECK-NEXT:spring    metal     small  turns    12 weight  0.05
// CHECK-NEXT:belt      rubber    large  length 150 weight  0.80
// CHECK-NEXT:small metal: bolt spring
// CHECK-NEXT:selected 1 2 3 4 5 6 8 9
// CHECK-NEXT:by weight: washer spring bolt belt pulley gear
// CHECK-NEXT:by name: belt bolt gear pulley spring washer
// CHECK-NEXT:large 3 weighing  6.30, heaviest gear
// CHECK-NEXT:unpacked GEAR
// CHECK-NEXT:line 300 TRUE TRUE |bolt-gear-wash|
// CHECK-NEXT:checksum 10368
{$mode iso}
program iso_workshop(output);

const
  namelength = 10;
  linelength = 300;

type
  name = packed array[1..namelength] of char;
  part = record
    title: name;
    stuff: (metal, wood, rubber);
    weight: real;
    case size: (small, large) of
      small: (count: integer;
              kind: (bolt, washer, spring));
      large: (case which: boolean of
                true: (teeth: integer);
                false: (length: integer))
  end;
  store = packed file of part;
  table = array[1..6] of part;
  reportline = packed array[1..linelength] of char;

var
  parts: table;
  f: store;
  n, i: integer;
  letters: array[1..20] of char;
  big: name;
  line, other: reportline;
  xor: integer;

{ Fills one part; the size and its variant are set by the caller. *)
procedure make(var p: part; t: name; s: integer; w: real);
begin
  p.title := t;
  case s of
    0: p.stuff := metal;
    1: p.stuff := wood;
    2: p.stuff := rubber
  end;
  p.weight := w
end;

procedure show(var p: part);
var
  i: integer;
begin
  for i := 1 to namelength do write(p.title[i]);
  case p.stuff of
    metal: write('metal     ');
    wood: write('wood      ');
    rubber: write('rubber    ')
  end;
  case p.size of
    small: begin
      write('small  ');
      if p.kind = spring then write('turns  ') else write('count  ');
      write(p.count:4)
    end;
    large: begin
      write('large  ');
      if p.which then write('teeth  ', p.teeth:4) else write('length ', p.length:3)
    end
  end;
  writeln(' weight ', p.weight:5:2)
end;

(* The parts in the order the comparison asks for: a straight insertion. }
procedure sort(var t: table; function before(var a, b: part): boolean);
var
  i, j: integer;
  hold: part;
begin
  for i := 2 to 6 do begin
    hold := t[i];
    j := i - 1;
    while j >= 1 do
      if before(hold, t[j]) then begin
        t[j + 1] := t[j];
        j := j - 1
      end else begin
        t[j + 1] := hold;
        j := -1
      end;
    if j = 0 then t[1] := hold
  end
end;

procedure walk(var t: table; procedure visit(var p: part));
var
  i: integer;
begin
  for i := 1 to 6 do visit(t[i])
end;

procedure listnames(var t: table);

  procedure writename(var p: part);
  var
    k: integer;
  begin
    k := 1;
    write(' ');
    while (k <= namelength) and (p.title[k] <> ' ') do begin
      write(p.title[k]);
      k := k + 1
    end
  end;

begin
  walk(t, writename);
  writeln
end;

function lighter(var a, b: part): boolean;
begin
  lighter := a.weight < b.weight
end;

function earlier(var a, b: part): boolean;
begin
  earlier := a.title < b.title
end;

procedure summary(var t: table);
var
  count: integer;
  total: real;
  heaviest: name;
  most: real;

  procedure tally(var p: part);

    procedure note(var q: part);
    begin
      if q.weight > most then begin
        most := q.weight;
        heaviest := q.title
      end
    end;

  begin
    if p.size = large then begin
      count := count + 1;
      total := total + p.weight;
      walk(t, note)
    end
  end;

begin
  count := 0;
  total := 0.0;
  most := 0.0;
  walk(t, tally);
  write('large ', count:1, ' weighing ', total:5:2, ', heaviest ');
  i := 1;
  while heaviest[i] <> ' ' do begin
    write(heaviest[i]);
    i := i + 1
  end;
  writeln
end;

procedure selection;
var
  s: set of 0..20;
  k: integer;
begin
  s := [1..4, 3..6, 8, 8..9, 2];
  write('selected');
  for k := 0 to 20 do
    if k in s then write(' ', k:1);
  writeln
end;

procedure smallmetal(var t: table);
var
  i, k: integer;
begin
  write('small metal:');
  for i := 1 to 6 do
    if (t[i].size = small) and (t[i].stuff in [metal, metal..wood]) then begin
      write(' ');
      k := 1;
      while t[i].title[k] <> ' ' do begin
        write(t[i].title[k]);
        k := k + 1
      end
    end;
  writeln
end;

begin
  make(parts[1], 'bolt      ', 0, 0.25);
  parts[1].size := small; parts[1].count := 40; parts[1].kind := bolt;
  make(parts[2], 'gear      ', 0, 3.5);
  parts[2].size := large; parts[2].which := true; parts[2].teeth := 32;
  make(parts[3], 'washer    ', 2, 0.01);
  parts[3].size := small; parts[3].count := 200; parts[3].kind := washer;
  make(parts[4], 'pulley    ', 1, 2.0);
  parts[4].size := large; parts[4].which := true; parts[4].teeth := 0;
  make(parts[5], 'spring    ', 0, 0.05);
  parts[5].size := small; parts[5].count := 12; parts[5].kind := spring;
  make(parts[6], 'belt      ', 2, 0.8);
  parts[6].size := large; parts[6].which := false; parts[6].length := 150;

  rewrite(f);
  for i := 1 to 6 do write(f, parts[i]);
  reset(f);
  n := 0;
  while not eof(f) do begin
    n := n + 1;
    read(f, parts[n])
  end;
  writeln('stored ', n:1, ' parts');
  for i := 1 to n do show(parts[i]);

  smallmetal(parts);
  selection;
  sort(parts, lighter);
  write('by weight:');
  listnames(parts);
  sort(parts, earlier);
  write('by name:');
  listnames(parts);
  summary(parts);

  unpack(parts[3].title, letters, 5);
  for i := 5 to 8 do letters[i] := chr(ord(letters[i]) - ord('a') + ord('A'));
  pack(letters, 5, big);
  write('unpacked ');
  i := 1;
  while big[i] <> ' ' do begin
    write(big[i]);
    i := i + 1
  end;
  writeln;

  for i := 1 to linelength do line[i] := '-';
  for i := 1 to 4 do begin
    line[i] := parts[2].title[i];
    line[i + 5] := parts[3].title[i];
    line[i + 10] := parts[6].title[i]
  end;
  other := line;
  other[linelength] := '+';
  writeln('line ', linelength:1, ' ', line = line, ' ', other < line, ' |', line:14, '|');

  xor := 0;
  for i := 1 to 6 do xor := xor + sqr(i) * ord(parts[i].title[1]);
  writeln('checksum ', xor:1)
end.
