// Nested routines run: routines nested two deep read and write the
// variables and parameters of the routines around them and the program's.
// REQUIRES: statement-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./nested | FileCheck %s
program nested;
{$mode objkzr}
{$I helper.inc}

var
  total: Int64;

procedure outer(base: Int64);
var count, last: Int64;

  procedure middle(step: Int64);
  var local: Int64;

    procedure inner;
    begin
      // Two frames up and one frame up, written from here.
      count := add(count, 1);
      last := add(base, step);
      local := add(local, step);
      total := add(total, local)
    end;

  begin
    local := 0;
    inner;
    inner;
    print_int(local)
  end;

begin
  count := 0;
  last := 0;
  middle(3);
  middle(5);
  print_int(count);
  print_int(last)
end;

begin
  total := 0;
  outer(100);
  print_int(total)
  // CHECK:      6
  // CHECK-NEXT: 10
  // CHECK-NEXT: 4
  // CHECK-NEXT: 105
  // CHECK-NEXT: 24
end.
