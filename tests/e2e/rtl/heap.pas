// The heap and the block routines: new and dispose, blocks handed out
// again after they are freed, aligned and apart while in use; large
// blocks; AllocMem clearing; Move on overlapping blocks in both directions
// and FillChar, compared byte by byte with a plain loop; and the errors of
// a block that is not the heap's (204) and of a size no heap holds (203).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t %s
// RUN: %run ./heap > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dBADFREE %s
// RUN: %run ./heap > out 2> err; test $? -eq 204
// RUN: FileCheck --check-prefix=REPORT%{ptr_hex} -DN=204 %s < err
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dHUGE %s
// RUN: %run ./heap > out 2> err; test $? -eq 203
// RUN: FileCheck --check-prefix=REPORT%{ptr_hex} -DN=203 %s < err
program heap;
{$I say.inc}

type
  PRec = ^TRec;
  TRec = record
    a, b: Int64;
    c: LongInt;
  end;

var
  p, q: PRec;
  first, block, last, i, n, size, src, dst: PtrUInt;
  bad, aligned, apart, zeroed, equal: Boolean;
  shift: LongInt;
  a, b: Pointer;

procedure fill_pattern(p: PtrUInt; n: PtrUInt; seed: LongInt);
var
  i: PtrUInt;
begin
  i := 0;
  while i < n do
  begin
    kzr_store_byte(p + i, Byte((i * 7 + PtrUInt(seed)) and 255));
    i := i + 1
  end
end;

{ Copies n bytes from s to d one at a time, in the direction an overlap
  needs. }
procedure plain_move(s, d, n: PtrUInt);
var
  i: PtrUInt;
begin
  if d <= s then
  begin
    i := 0;
    while i < n do
    begin
      kzr_store_byte(d + i, kzr_load_byte(s + i));
      i := i + 1
    end
  end
  else
    while n > 0 do
    begin
      n := n - 1;
      kzr_store_byte(d + n, kzr_load_byte(s + n))
    end
end;

function same_bytes(x, y, n: PtrUInt): Boolean;
var
  i: PtrUInt;
begin
  same_bytes := true;
  i := 0;
  while i < n do
  begin
    if kzr_load_byte(x + i) <> kzr_load_byte(y + i) then
      same_bytes := false;
    i := i + 1
  end
end;

begin
  // A freed record's block is the next one of its size.
  new(p);
  dispose(p);
  new(q);
  say('reused'); say_int(Ord(p = q)); say(#10);
  dispose(q);

  // Blocks in use are aligned to 16 bytes and do not overlap, across the
  // chunks the heap maps from the system.
  aligned := true;
  apart := true;
  first := PtrUInt(GetMem(24));
  last := first;
  i := 0;
  while i < 100000 do
  begin
    i := i + 1;
    block := PtrUInt(GetMem(24));
    if block and 15 <> 0 then
      aligned := false;
    if (block < last + 24) and (block + 24 > last) then
      apart := false;
    last := block
  end;
  say('aligned'); say_int(Ord(aligned)); say(' apart'); say_int(Ord(apart)); say(#10);
  say('memsize'); say_int(MemSize(Pointer(first))); say_int(MemSize(nil)); say(#10);

  // Large blocks go back to the system and come again.
  i := 0;
  while i < 50 do
  begin
    i := i + 1;
    a := GetMem(3 * 1024 * 1024);
    kzr_store_byte(PtrUInt(a) + 3 * 1024 * 1024 - 1, 1);
    FreeMem(a)
  end;
  say('large'); say_int(Ord(a <> nil)); say(#10);

  // AllocMem clears a block that held other bytes.
  size := 0;
  while size < 300 do
  begin
    size := size + 1;
    a := GetMem(size);
    kzr_fill_address(PtrUInt(a), SizeInt(size), 255);
    FreeMem(a);
    b := AllocMem(size);
    zeroed := true;
    i := 0;
    while i < size do
    begin
      if kzr_load_byte(PtrUInt(b) + i) <> 0 then
        zeroed := false;
      i := i + 1
    end;
    if not zeroed then
    begin
      say('not cleared'); say_int(size); say(#10)
    end;
    FreeMem(b)
  end;
  say('cleared'); say(#10);
  say('getmem 0'); say_int(Ord(GetMem(0) = nil)); say(#10);

  // Move: every length up to 40 between overlapping places.
  a := GetMem(200);
  b := GetMem(200);
  equal := true;
  n := 0;
  while n <= 40 do
  begin
    shift := -17;
    while shift <= 17 do
    begin
      fill_pattern(PtrUInt(a), 200, shift);
      fill_pattern(PtrUInt(b), 200, shift);
      src := 80;
      dst := PtrUInt(80 + shift);
      kzr_move_address(PtrUInt(a) + src, PtrUInt(a) + dst, SizeInt(n));
      plain_move(PtrUInt(b) + src, PtrUInt(b) + dst, n);
      if not same_bytes(PtrUInt(a), PtrUInt(b), 200) then
      begin
        equal := false;
        say('move differs'); say_int(n); say_int(shift); say(#10)
      end;
      shift := shift + 1
    end;
    n := n + 1
  end;
  // Negative and zero counts leave the bytes alone.
  fill_pattern(PtrUInt(a), 200, 1);
  fill_pattern(PtrUInt(b), 200, 1);
  kzr_move_address(PtrUInt(a), PtrUInt(a) + 10, -5);
  FillChar(a, 0, 0);
  kzr_fill_address(PtrUInt(a) + 3, -1, 0);
  say('moves'); say_int(Ord(equal)); say_int(Ord(same_bytes(PtrUInt(a), PtrUInt(b), 200))); say(#10);
  // FillChar stops at its count.
  kzr_fill_address(PtrUInt(a) + 5, 37, 9);
  say('filled'); say_int(kzr_load_byte(PtrUInt(a) + 4)); say_int(kzr_load_byte(PtrUInt(a) + 5));
  say_int(kzr_load_byte(PtrUInt(a) + 41)); say_int(kzr_load_byte(PtrUInt(a) + 42)); say(#10);
  FreeMem(a);
  FreeMem(b);
  FreeMem(nil);
{$ifdef BADFREE}
  a := GetMem(64);
  FreeMem(Pointer(PtrUInt(a) + 16));
{$endif}
{$ifdef HUGE}
  a := GetMem(PtrUInt(high(PtrInt)) - 100);
{$endif}
  bad := false;
  say('done'); say_int(Ord(bad)); say(#10)
end.

// CHECK: reused 1
// CHECK-NEXT: aligned 1 apart 1
// CHECK-NEXT: memsize 32 0
// CHECK-NEXT: large 1
// CHECK-NEXT: cleared
// CHECK-NEXT: getmem 0 1
// CHECK-NEXT: moves 1 1
// CHECK-NEXT: filled 29 9 9 39
// CHECK-NEXT: done 0
// REPORT16: {{^}}Runtime error [[N]] at ${{[0-9A-F]{16}$}}
// REPORT8: {{^}}Runtime error [[N]] at ${{[0-9A-F]{8}$}}
