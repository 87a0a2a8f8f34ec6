// Procedural and functional parameters of mode iso take nested routines
// as well as global ones: a nested procedure passed two levels down reads
// and changes the variables of its own enclosing routine, a procedural
// parameter is passed on as an actual parameter, and a recursive routine
// passes its nested function to itself, each call reaching the frame it
// was passed from (Knuth's man-or-boy test gives -67 for 10).  Global and
// nested functions whose parameters go on the stack (reals) are passed as
// well: a global routine called as a nested one finds its parameters where
// it expects them.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s && %run ./iso_procedural_parameters | FileCheck --match-full-lines %s
// CHECK: global 7
// CHECK-NEXT: outer 6 twice 13
// CHECK-NEXT: middle 105 outer 1007
// CHECK-NEXT: inner 3 middle 1 outer 1010
// CHECK-NEXT: man or boy -67
// CHECK-NEXT: integrals 9.00000 1.00000 1.33333
{$mode iso}
program iso_procedural_parameters(output);

var
  g: integer;

procedure addglobal(x: integer);
begin
  g := g + x
end;

procedure apply(procedure p(x: integer); v: integer);
begin
  p(v)
end;

procedure applyon(procedure q(x: integer); v: integer);
begin
  apply(q, v)
end;

function twice(function f(x: integer): integer; v: integer): integer;
begin
  twice := f(f(v))
end;

procedure outer;
var
  total: integer;

  procedure add(x: integer);
  begin
    total := total + x
  end;

  function plustotal(x: integer): integer;
  begin
    plustotal := x + total
  end;

  procedure middle;
  var
    local: integer;

    procedure addlocal(x: integer);
    begin
      local := local + x;
      total := total + 1
    end;

    procedure inner;
    var
      count: integer;

      procedure step(x: integer);
      begin
        count := count + x;
        local := local - 104;
        total := total + x
      end;

    begin
      count := 0;
      applyon(step, 3);
      writeln('inner ', count:1, ' middle ', local:1, ' outer ', total:1)
    end;

  begin
    local := 100;
    applyon(addlocal, 5);
    apply(add, 1000);
    writeln('middle ', local:1, ' outer ', total:1);
    inner
  end;

begin
  total := 1;
  applyon(add, 5);
  writeln('outer ', total:1, ' twice ', twice(plustotal, 1):1);
  middle
end;

function a(k: integer; function x1: integer; function x2: integer; function x3: integer;
           function x4: integer; function x5: integer): integer;

  function b: integer;
  begin
    k := k - 1;
    b := a(k, b, x1, x2, x3, x4)
  end;

begin
  if k <= 0 then
    a := x4 + x5
  else
    a := b
end;

function integrate(function g(x: real): real; low, high: real; steps: integer): real;
var
  sum, width: real;
  k: integer;
begin
  width := (high - low) / steps;
  sum := 0.0;
  for k := 0 to steps - 1 do sum := sum + g(low + (k + 0.5) * width);
  integrate := sum * width
end;

function square(x: real): real;
begin
  square := x * x
end;

procedure integrals(slope: real);

  function line(x: real): real;
  begin
    line := slope * x
  end;

  function sum(x: real): real;
  begin
    sum := line(x) + square(x)
  end;

begin
  writeln('integrals ', integrate(square, 0.0, 3.0, 1000):7:5, ' ', integrate(line, 0.0, 1.0, 10):7:5, ' ',
          integrate(sum, 0.0, 1.0, 1000):7:5)
end;

function one: integer;
begin
  one := 1
end;

function minusone: integer;
begin
  minusone := -1
end;

function zero: integer;
begin
  zero := 0
end;

begin
  g := 2;
  applyon(addglobal, 5);
  writeln('global ', g:1);
  outer;
  writeln('man or boy ', a(10, one, minusone, minusone, one, zero):1);
  integrals(2.0)
end.
