// Mode delphi: a specialisation whose arguments are themselves
// specialisations, in expressions as in declarations: `>>` and `> >` close
// both, as first or later argument, three levels deep, before a
// constructor, a class function, `is` and SizeOf; `<`, `>` and `>>` between
// numbers stay comparisons and shifts.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./generic_nested_arguments > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
program generic_nested_arguments;
{$mode delphi}

type
  TBox<T> = class
    V: T;
    constructor Create(const AV: T);
    class function Make(const AV: T): TBox<T>;
  end;

  TPair<A, B> = class
    First: A;
    Second: B;
  end;

constructor TBox<T>.Create(const AV: T);
begin
  inherited Create;
  V := AV;
end;

class function TBox<T>.Make(const AV: T): TBox<T>;
begin
  Result := TBox<T>.Create(AV);
end;

var
  b: TBox<TBox<Integer>>;
  t: TBox<TBox<TBox<Integer> > >;
  p: TPair<Integer, TBox<Integer>>;
  q: TPair<TBox<Integer>, Integer>;
  o: TObject;
  i, j: Integer;
begin
  b := TBox<TBox<Integer>>.Create(TBox<Integer>.Create(5));
  // CHECK: 5
  writeln(b.V.V);
  b := TBox<TBox<Integer> >.Make(TBox<Integer>.Make(6));
  // CHECK-NEXT: 6
  writeln(b.V.V);
  t := TBox<TBox<TBox<Integer>>>.Create(TBox<TBox<Integer>>.Create(b.V));
  // CHECK-NEXT: 6
  writeln(t.V.V.V);
  p := TPair<Integer, TBox<Integer>>.Create;
  p.Second := TBox<Integer>.Create(7);
  q := TPair<TBox<Integer>, Integer>.Create;
  q.Second := 8;
  // CHECK-NEXT: 7 8
  writeln(p.Second.V, ' ', q.Second);
  o := b;
  // CHECK-NEXT: TRUE FALSE TRUE
  writeln(o is TBox<TBox<Integer>>, ' ', o is TBox<Integer>, ' ', SizeOf(TBox<TBox<Integer>>) = SizeOf(Pointer));
  i := 3;
  j := 4;
  // CHECK-NEXT: TRUE FALSE 1 64
  writeln(i < j, ' ', j < i, ' ', i shr 1, ' ', 256 >> 2);
end.
