// Bit-packed arrays run: elements of 1, 3, 5, 7, 13 and 17 bits, eleven
// of each from index -2, are written and read at every index through a
// variable index (the bytes shown: element i of b bits at bit b x i,
// lowest bits first; the bits behind the last element keep their values)
// and through constant indexes, which leave
// the neighbouring elements as they were.
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./packed_arrays | FileCheck %s
program packed_arrays;
{$mode objkzr}
{$macro on}
{$I helper.inc}

{$define NAME:=bits1}
{$define ELEM:=0..1}
{$define MASK:=1}
{$define LAST:=8}
{$I bitpacked.inc}

{$define NAME:=bits3}
{$define ELEM:=0..7}
{$define MASK:=7}
{$define LAST:=8}
{$I bitpacked.inc}

{$define NAME:=bits5}
{$define ELEM:=0..31}
{$define MASK:=31}
{$define LAST:=8}
{$I bitpacked.inc}

{$define NAME:=bits7}
{$define ELEM:=0..127}
{$define MASK:=127}
{$define LAST:=8}
{$I bitpacked.inc}

{$define NAME:=bits13}
{$define ELEM:=0..8191}
{$define MASK:=8191}
{$define LAST:=8}
{$I bitpacked.inc}

{$define NAME:=bits17}
{$define ELEM:=0..131071}
{$define MASK:=131071}
{$define LAST:=8}
{$I bitpacked.inc}


begin
  bits1;
  // CHECK:      {{^}} 85 5{{$}}
  // CHECK-NEXT: {{^}}1 0 1 0 1 0 1 0 1 0 1 {{$}}
  // CHECK-NEXT: {{^}}0 0 1 1 1 0 1 {{$}}
  bits3;
  // CHECK-NEXT: {{^}} 209 88 31 209 4{{$}}
  // CHECK-NEXT: {{^}}1 2 3 4 5 6 7 0 1 2 3 {{$}}
  // CHECK-NEXT: {{^}}0 2 3 7 5 2 1 {{$}}
  bits5;
  // CHECK-NEXT: {{^}} 89 109 214 221 135 65 14{{$}}
  // CHECK-NEXT: {{^}}25 10 27 12 29 14 31 16 1 18 3 {{$}}
  // CHECK-NEXT: {{^}}0 10 27 31 29 18 1 {{$}}
  bits7;
  // CHECK-NEXT: {{^}} 57 245 134 217 119 125 33 65 249 8{{$}}
  // CHECK-NEXT: {{^}}57 106 27 76 125 46 95 16 65 114 35 {{$}}
  // CHECK-NEXT: {{^}}0 106 27 127 125 114 1 {{$}}
  bits13;
  // CHECK-NEXT: {{^}} 57 80 61 109 14 166 222 111 93 225 151 130 32 193 93 238 142 68{{$}}
  // CHECK-NEXT: {{^}}4153 2538 923 7500 5885 4270 2655 1040 7617 6002 4387 {{$}}
  // CHECK-NEXT: {{^}}0 2538 923 8191 5885 6002 1 {{$}}
  bits17
  // CHECK-NEXT: {{^}} 57 48 212 83 111 142 100 234 212 111 193 21 242 151 66 8 66 193 253 229 238 142 196 19{{$}}
  // CHECK-NEXT: {{^}}12345 109034 74651 40268 5885 102574 68191 33808 130497 96114 61731 {{$}}
  // CHECK-NEXT: {{^}}0 109034 74651 131071 5885 96114 1 {{$}}
end.
