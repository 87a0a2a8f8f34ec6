// Protected regions of the portable scheme on a 32-bit processor: the
// reason a try..finally is left by (normally, by exit, break or continue
// from its protected block, or by an exception) is kept in a machine word
// and decides where the code goes after the finally block.  Every route
// runs its finally blocks once, innermost first, and leaves no frame
// pushed; an exception passes through nested finally blocks to the handler
// of an enclosing try..except, also when it is raised again from an except
// part.  The frames and exceptions are those of Inputs/frames_i386.c.
// REQUIRES: cpu-i386
// RUN: rm -rf %t && mkdir -p %t/as && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: clang-14 --target=i386-linux-gnu -O2 -ffreestanding -fno-builtin -fno-stack-protector -fno-pic -c -o frames.o %{inputs}/frames_i386.c
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./finally_routes | FileCheck %s
// RUN: %qxc -Aas -Fu%{inputs:units} -Fi%{inputs} -FU%t/as -FE%t/as %s
// RUN: %run ./as/finally_routes | FileCheck %s
program finally_routes;
{$mode objkzr}
{$I helper.inc}
{$L frames.o}

procedure raise_code(code: LongInt); external name 'raise_code';
function pending_code: LongInt; external name 'pending_code';
function frame_depth: LongInt; external name 'frame_depth';

var
  trail: Int64;  { one digit per finally or except part, in the order they ran }

procedure note(d: LongInt);
begin
  trail := trail * 10 + d;
end;

{ The trail so far and the frames still pushed; a new trail starts. }
procedure report(const name: ShortString);
var
  i: LongInt;
begin
  for i := 1 to Length(name) do
    print_char(name[i]);
  print_char(' ');
  print_part(trail);
  print_int(frame_depth);
  trail := 0;
end;

function exit_inside(n: LongInt): LongInt;
begin
  exit_inside := -1;
  try
    if n > 0 then
    begin
      exit_inside := n;
      exit;
    end;
    exit_inside := 0;
  finally
    note(1);
  end;
  exit_inside := 100 + exit_inside;
end;

{ Odd numbers up to the limit; continue skips the even ones, break ends
  the loop past the limit. }
function loop_routes(limit: LongInt): LongInt;
var
  i, sum: LongInt;
begin
  sum := 0;
  for i := 1 to 9 do
  begin
    try
      if i mod 2 = 0 then
        continue;
      if i > limit then
        break;
      sum := sum + i;
    finally
      note(2);
    end;
    sum := sum + 100;
  end;
  loop_routes := sum;
end;

{ kind 0: through both blocks; 1: exit from the inner one; 2: an exception
  raised in the inner one; 3: break out of a loop from the inner one. }
function nested(kind: LongInt): LongInt;
var
  i: LongInt;
begin
  nested := 0;
  for i := 1 to 2 do
  begin
    try
      try
        case kind of
          1: exit(7);
          2: raise_code(42);
          3: break;
        end;
        nested := nested + 1;
      finally
        note(3);
      end;
      nested := nested + 10;
    finally
      note(4);
    end;
  end;
end;

procedure reraise_through(code: LongInt);
begin
  try
    try
      raise_code(code);
    except
      note(5);
      raise;
    end;
  finally
    note(6);
  end;
end;

{ An exit and an exception from a finally frame inside a try..except. }
function exit_through_except(n: LongInt): LongInt;
begin
  exit_through_except := 0;
  try
    try
      if n = 1 then
        exit(11);
      raise_code(n);
    finally
      note(7);
    end;
  except
    note(8);
    exit_through_except := 20 + pending_code;
  end;
end;

{ The finally block itself holds a protected region that an exception
  leaves; the outer exception goes on afterwards. }
procedure finally_with_handler;
begin
  try
    raise_code(3);
  finally
    try
      raise_code(4);
    except
      note(pending_code);
    end;
    note(9);
  end;
end;

begin
  trail := 0;
  print_int(exit_inside(5));
  print_int(exit_inside(0));
  report('exit');
  // CHECK: 5
  // CHECK-NEXT: 100
  // CHECK-NEXT: exit 11 0

  print_int(loop_routes(5));
  report('loop');
  print_int(loop_routes(100));
  report('loop');
  // CHECK-NEXT: 309
  // CHECK-NEXT: loop 2222222 0
  // CHECK-NEXT: 525
  // CHECK-NEXT: loop 222222222 0

  print_int(nested(0));
  report('nested');
  print_int(nested(1));
  report('nested');
  try
    nested(2);
  except
    print_int(pending_code);
  end;
  report('nested');
  print_int(nested(3));
  report('nested');
  print_int(pending_code);
  // CHECK-NEXT: 22
  // CHECK-NEXT: nested 3434 0
  // CHECK-NEXT: 7
  // CHECK-NEXT: nested 34 0
  // CHECK-NEXT: 42
  // CHECK-NEXT: nested 34 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: nested 34 0
  // CHECK-NEXT: 0

  try
    reraise_through(9);
  except
    print_int(pending_code);
  end;
  report('reraise');
  // CHECK-NEXT: 9
  // CHECK-NEXT: reraise 56 0

  print_int(exit_through_except(1));
  print_int(exit_through_except(6));
  report('except');
  // CHECK-NEXT: 11
  // CHECK-NEXT: 26
  // CHECK-NEXT: except 778 0

  try
    finally_with_handler;
  except
    print_int(pending_code);
  end;
  report('handler');
  // CHECK-NEXT: 3
  // CHECK-NEXT: handler 49 0
end.
