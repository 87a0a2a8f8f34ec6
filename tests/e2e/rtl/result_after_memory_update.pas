// A function whose result comes from a local that was just updated in
// memory (an add, a subtract, a not, a shift folded into the local's
// location): the result register holds the updated value, for byte and
// word locals, locals of nested routines' frames, locals whose address is
// taken, and a 64-bit local (both halves of the result).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./result_after_memory_update | FileCheck --match-full-lines %s
program result_after_memory_update;

function add_byte(k: Byte): Byte;
var res: Byte;
begin
  res := k;
  res := res + 38;
  add_byte := res
end;

function sub_shortint(k: ShortInt): ShortInt;
var res: ShortInt;
begin
  res := k;
  res := res - 100;
  sub_shortint := res
end;

function add_word(k: Word): Word;
var res: Word;
begin
  res := k;
  res := res + 1000;
  add_word := res
end;

function shl_smallint(k: SmallInt): SmallInt;
var res: SmallInt;
begin
  res := k;
  res := res shl 3;
  shl_smallint := res
end;

function add_captured(k: Word): Word;
var res: Word;
  procedure touch;
  begin
    res := res + 1
  end;
begin
  res := k;
  touch;
  res := res + 1000;
  add_captured := res
end;

function xor_captured_byte(k: Byte): Byte;
var res: Byte;
  procedure touch;
  begin
    res := res + 1
  end;
begin
  res := k;
  touch;
  res := res xor $5A;
  xor_captured_byte := res
end;

function add_addressed(k: SmallInt): SmallInt;
var res: SmallInt;
    p: ^SmallInt;
begin
  res := k;
  p := @res;
  p^ := p^ + 1;
  res := res + 7;
  add_addressed := res
end;

function not_int64(g: Int64): Int64;
var res: Int64;
  procedure touch;
  begin
    res := res + 1
  end;
begin
  res := g;
  touch;
  res := not g;
  not_int64 := res
end;

function not_int64_addressed(g: Int64): Int64;
var res: Int64;
    p: ^Int64;
begin
  p := @res;
  p^ := 1;
  res := not g;
  not_int64_addressed := res
end;

begin
  // CHECK:      42
  writeln(add_byte(4));
  // CHECK-NEXT: -95
  writeln(sub_shortint(5));
  // CHECK-NEXT: 1005
  writeln(add_word(5));
  // CHECK-NEXT: 48
  writeln(shl_smallint(6));
  // CHECK-NEXT: 1006
  writeln(add_captured(5));
  // CHECK-NEXT: 95
  writeln(xor_captured_byte(4));
  // CHECK-NEXT: 14
  writeln(add_addressed(6));
  // CHECK-NEXT: -6
  writeln(not_int64(5));
  // CHECK-NEXT: 4294967295
  writeln(not_int64_addressed(-4294967296))
end.
