// Operators on small sets computed under the emulator: union, intersection
// and differences with constants on either side, subset tests both ways,
// and equality with constants whose top bit is set.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./ncgadd_sets | FileCheck %s
program ncgadd_sets;
{$mode objkzr}
{$I helper.inc}

type
  tsmall = set of 0..31;

var
  s, t, r: tsmall;

procedure truth(t: Boolean);
begin
  if t then print_int(1) else print_int(0)
end;

begin
  s := [1, 3, 31]; t := [1, 3, 5, 31];
  truth(s <= t); truth(t <= s); truth(s >= t); truth(t >= s); truth(s = t); truth(s <> t);
  // CHECK:      1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  r := t - s; truth(r = [5]);
  r := s + [7]; truth(r = [1, 3, 7, 31]);
  r := s * t; truth(r = s);
  r := t - [31]; truth(r = [1, 3, 5]);
  r := [0, 31] - s; truth(r = [0]);
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  truth(s <= [1, 3, 30, 31]); truth([1, 31] <= s); truth([2] <= s); truth([1, 3, 5] >= s);
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  truth(s = [1, 3, 31]); truth(s <> [1, 3, 31]); truth(t = [31]);
  r := [31]; truth(r = [31]); truth(r <> [31]); truth(r = [30]);
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
end.
