// The real intrinsics computed inline against the host's values: Sqrt,
// Sqr, Abs, Trunc and Round of singles, doubles and extendeds on the x87
// stack, in SSE2 registers and with AVX2; Int and Frac of doubles and the
// fused multiply-adds (one product rounded once, and every placement of
// the negations) with AVX2; Pi, Sin, Cos, Ln and ArcTan of extendeds by the
// x87 instructions, within the tolerance of compare_values.py (the x87
// results may differ from the host library's in the last bits).
// The runs with a unit of their own (-Cf, -Cp) leave it out: it chooses each
// unit itself.
// UNSUPPORTED: fpu-options
// REQUIRES: cpu-i386, statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: cc -O0 -o host %{inputs}/float_intrinsics_host.c -lm
// RUN: ./host x87 > x87.want && ./host sse > sse.want && ./host sse int fma > avx.want
// RUN: mkdir -p %t/u1 && %qxc -Aas -Fu%{inputs:units} -Fu%{inputs} -Fi%{inputs:run} -FU%t/u1 -FE%t %s
// RUN: %run ./float_intrinsics > x87.got && python3 %{inputs}/compare_values.py x87.got x87.want
// RUN: mkdir -p %t/u2 && %qxc -CfSSE2 -Aas -Fu%{inputs:units} -Fu%{inputs} -Fi%{inputs:run} -FU%t/u2 -FE%t %s
// RUN: %run ./float_intrinsics > sse.got && python3 %{inputs}/compare_values.py sse.got sse.want
// RUN: mkdir -p %t/u3 && %qxc -CfAVX2 -CpCOREAVX2 -dINLINE_INT -dFMA -Aas -Fu%{inputs:units} -Fu%{inputs} -Fi%{inputs:run} -FU%t/u3 -FE%t %s
// RUN: %run ./float_intrinsics > avx.got && python3 %{inputs}/compare_values.py avx.got avx.want
program float_intrinsics;
{$mode objkzr}
uses realfns;
{$I helper.inc}

type
  PInt64 = ^Int64;
  PLongWord = ^LongWord;
  PWord = ^Word;

const
  values: array[0..17] of Double = (0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 2.7, -3.99, 1e-310, 5e-324, 1e-30,
    4503599627370495.5, 1e18, -9.2e18, 1e300, -1e300, 123456.75);
  extended_values: array[0..9] of Double = (0.0, -0.0, 0.5, -2.5, 3.5, 1e-300, 1e300, -7.25, 4.6e18, 1e19);
  function_values: array[0..6] of Double = (0.5, 1.0, 2.0, 10.0, 1e-5, 100.0, 0.75);

var
  i: LongInt;
  d, r: Double;
  s, t: Single;
  e, x: Extended;
  a, b, c: Double;
  sa, sb, sc: Single;

procedure put(p: PChar);
begin
  while p^ <> #0 do
  begin
    print_char(p^);
    Inc(p);
  end;
  print_char(' ');
end;

procedure put_double(p: PChar; v: Double);
begin
  put(p);
  print_int(PInt64(@v)^);
end;

procedure put_single(p: PChar; v: Single);
begin
  put(p);
  print_int(PLongWord(@v)^);
end;

procedure put_extended(p: PChar; const v: Extended);
begin
  put(p);
  print_part(PInt64(@v)^);
  print_int(PWord(PChar(@v) + 8)^);
end;

procedure put_integer(p: PChar; v: Int64);
begin
  put(p);
  print_int(v);
end;

begin
  for i := 0 to 17 do
  begin
    d := values[i];
    s := values[i];
    put('value');
    print_int(i);
    r := Sqrt(d);
    put_double('d.sqrt', r);
    r := Sqr(d);
    put_double('d.sqr', r);
    r := Abs(d);
    put_double('d.abs', r);
    put_integer('d.trunc', Trunc(d));
    put_integer('d.round', Round(d));
{$ifdef INLINE_INT}
    r := Int(d);
    put_double('d.int', r);
    r := Frac(d);
    put_double('d.frac', r);
{$endif}
    t := Sqrt(s);
    put_single('s.sqrt', t);
    t := Sqr(s);
    put_single('s.sqr', t);
    t := Abs(s);
    put_single('s.abs', t);
    put_integer('s.trunc', Trunc(s));
    put_integer('s.round', Round(s));
  end;
  for i := 0 to 9 do
  begin
    e := extended_values[i];
    put('extended');
    print_int(i);
    x := Sqrt(e);
    put_extended('e.sqrt', x);
    x := Sqr(e);
    put_extended('e.sqr', x);
    x := Abs(e);
    put_extended('e.abs', x);
    put_integer('e.trunc', Trunc(e));
    put_integer('e.round', Round(e));
  end;
  x := Pi;
  put_extended('~pi', x);
  for i := 0 to 6 do
  begin
    e := function_values[i];
    put('function');
    print_int(i);
    x := Sin(e);
    put_extended('~sin', x);
    x := Cos(e);
    put_extended('~cos', x);
    x := Ln(e);
    put_extended('~ln', x);
    x := ArcTan(e);
    put_extended('~arctan', x);
    x := Sin(-e);
    put_extended('~sin.neg', x);
    x := ArcTan(-e);
    put_extended('~arctan.neg', x);
  end;
{$ifdef FMA}
  a := 1.0 + 1.0 / 1073741824.0;
  b := 1.0 - 1.0 / 1073741824.0;
  c := -1.0;
  sa := 1.0 + 1.0 / 4096.0;
  sb := 1.0 - 1.0 / 4096.0;
  sc := -1.0;
  put_double('fma', FMA(a, b, c));
  put_double('fma.nn', FMA(-a, -b, c));
  put_double('fma.nc', FMA(a, -b, -c));
  put_double('fma.n', FMA(-a, b, c));
  put_double('fma.c', FMA(a, b, -c));
  put_double('fma.reg', FMA(a * 1.0, b, c));
  put_double('fma.regb', FMA(a, b + 0.0, c));
  put_double('fma.regs', FMA(a + 0.0, b + 0.0, c + 0.0));
  put_double('fma.memc', FMA(a + 0.0, b + 0.0, c));
  put_single('fmas', FMA(sa, sb, sc));
  put_single('fmas.nn', FMA(-sa, -sb, sc));
  put_single('fmas.nc', FMA(sa, -sb, -sc));
{$endif}
end.
