// Bit-packed arrays of 33-bit elements run, as those of packed_arrays.pas:
// eleven elements from index -2, written and read through a variable index
// and through constant indexes, and 44 from -3 in a loop.  An element
// wider than a register reached through a variable bit index needs 64-bit
// registers.
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen
// UNSUPPORTED: cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./packed_arrays_wide | FileCheck %s
program packed_arrays_wide;
{$mode objkzr}
{$macro on}
{$I helper.inc}

{$define NAME:=bits33}
{$define ELEM:=0..8589934591}
{$define MASK:=8589934591}
{$define LAST:=8}
{$I bitpacked.inc}

// 44 elements from -3, each written and read back through an Int64 index
// in a loop, then the lowest set to the largest value.
procedure from_minus_three;
var
  b33: bitpacked array[-3..40] of ELEM;
  j: Int64;
  ok: Boolean;
begin
  j := 0;
  while j <= 40 do begin
    b33[j] := (j * 212345678 + 33) mod 8589934592;
    j := j + 1
  end;
  b33[-3] := 8589934591;
  ok := true;
  j := 0;
  while j <= 40 do begin
    if b33[j] <> (j * 212345678 + 33) mod 8589934592 then ok := false;
    j := j + 1
  end;
  if ok then print_int(1) else print_int(0);
  print_int(b33[-3]);
  print_int(b33[40])
end;

begin
  from_minus_three;
  // CHECK:      {{^}}1{{$}}
  // CHECK-NEXT: {{^}}8589934591{{$}}
  // CHECK-NEXT: {{^}}8493827153{{$}}
  bits33
  // CHECK-NEXT: {{^}} 57 48 0 0 212 83 111 60 109 142 188 241 100 234 52 213 222 111 225 141 199 21 178 226 226 151 66 83 109 8 66 194 41 193 253 187 241 228 238 230 31 143 196 171 184 40{{$}}
  // CHECK-NEXT: {{^}}12345 2654448106 5308883867 7963319628 2027820797 4682256558 7336692319 1401193488 4055629249 6710065010 774566179 {{$}}
  // CHECK-NEXT: {{^}}0 2654448106 5308883867 8589934591 2027820797 6710065010 1 {{$}}
end.
