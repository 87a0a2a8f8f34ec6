// What the library reads from the tables the compiler writes for classes:
// published methods by name and address (MethodAddress, MethodName, in any
// case, through the ancestors), published fields by name (FieldAddress);
// is and as against CORBA interfaces by their identifier strings, for
// interfaces the class or an ancestor implements (a failed as is run-time
// error 219); the managed fields of every class of an instance finalised
// when it is freed; and PChar of an ansi string, the empty one included.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./class_tables | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./class_tables | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -FE%t -FU%t -dBADAS %s
// RUN: %run ./class_tables > out 2> err; test $? -eq 219
// RUN: FileCheck --check-prefix=BADAS %s < err
program class_tables;
{$mode objkzr}
{$interfaces corba}

type
  IGreeter = interface
    ['{demo.greeter}']
    function Greet: ShortString;
  end;
  ICounter = interface
    ['{demo.counter}']
    function Count: LongInt;
  end;
  IUnused = interface
    ['{demo.unused}']
    procedure Nothing;
  end;

  {$M+}
  TPart = class
  end;

  TBase = class(TObject, ICounter)
  published
    first: TPart;
    procedure Alpha;
    function Count: LongInt;
  end;
  {$M-}

  TGreeter = class(TBase, IGreeter)
  public
    text: AnsiString;
  published
    second: TPart;
    a_longer_field_name: TPart;
    procedure Beta;
    function Greet: ShortString;
  end;

procedure TBase.Alpha;
begin
end;

function TBase.Count: LongInt;
begin
  Count := 42;
end;

procedure TGreeter.Beta;
begin
end;

function TGreeter.Greet: ShortString;
begin
  Greet := 'hello from ' + text;
end;

function yes(b: Boolean): Char;
begin
  if b then yes := 'y' else yes := 'n';
end;

var
  g: TGreeter;
  o: TObject;
  greeter: IGreeter;
  counter: ICounter;
  s: AnsiString;
  p: PChar;
  used: PtrUInt;
begin
  g := TGreeter.Create;
  g.text := 'the greeter';
  o := g;
  writeln(yes(g.MethodAddress('alpha') = TBase.MethodAddress('ALPHA')), yes(g.MethodAddress('Beta') <> nil),
    yes(TBase.MethodAddress('Beta') = nil), yes(g.MethodAddress('gamma') = nil), yes(g.MethodAddress('') = nil));
// CHECK: yyyyy
  writeln(g.MethodName(g.MethodAddress('BETA')), ' ', TGreeter.MethodName(TBase.MethodAddress('alpha')), ' [',
    g.MethodName(nil), ']');
// CHECK-NEXT: Beta Alpha []
  writeln(yes(g.FieldAddress('second') = @g.second), yes(g.FieldAddress('A_LONGER_FIELD_NAME') = @g.a_longer_field_name),
    yes(g.FieldAddress('first') = @g.first), yes(g.FieldAddress('text') = nil), yes(g.FieldAddress('') = nil));
// CHECK-NEXT: yyyyy
  writeln(yes(o is IGreeter), yes(o is ICounter), yes(o is IUnused), yes(TObject.Create is ICounter),
    yes(TBase.Create is ICounter), yes(TBase.Create is IGreeter));
// CHECK-NEXT: yynnyn
  greeter := o as IGreeter;
  counter := o as ICounter;
  writeln(greeter.Greet, ' ', counter.Count);
// CHECK-NEXT: hello from the greeter 42
  o := nil;
  writeln(yes(o is IGreeter), yes(o as IGreeter = nil));
// CHECK-NEXT: ny
  // Freeing the instance releases the string of its own class's field.
  used := GetHeapStatus.UsedBlocks;
  g.text := g.text + '!';
  g.Free;
  writeln(used - GetHeapStatus.UsedBlocks);
// CHECK-NEXT: 1
  s := '';
  p := PChar(s);
  writeln(yes(p <> nil), yes(p^ = #0));
// CHECK-NEXT: yy
  s := 'text';
  p := PChar(s);
  writeln(p[0], p[3], yes(p[4] = #0));
// CHECK-NEXT: tty
{$ifdef BADAS}
  o := TBase.Create;
  greeter := o as IGreeter;
{$endif}
end.
// BADAS: {{^}}Runtime error 219 at ${{[0-9A-F]+$}}
