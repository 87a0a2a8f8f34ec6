// Classes and old-style objects at run time: virtual calls through three
// levels, inherited calls, method pointers to virtual methods, class
// references with virtual constructors, Create and Free with the hooks
// around construction and destruction, is, as and ClassName, old-style
// objects with virtual methods on the heap and in a variable, message
// dispatch by number and by name, and a call through a CORBA interface.
// An abstract call ends with 211, a failed as with 219.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./classes > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
// RUN: %rtl_qxc -FE%t -FU%t -dABSTRACT %s
// RUN: %run ./classes > out 2> err; test $? -eq 211
// RUN: FileCheck --check-prefix=FAILED -DN=211 %s < err
// RUN: %rtl_qxc -FE%t -FU%t -dBADCAST %s
// RUN: %run ./classes > out 2> err; test $? -eq 219
// RUN: FileCheck --check-prefix=FAILED -DN=219 %s < err
program classes;
{$mode objkzr}
{$interfaces corba}

type
  TAnimal = class
    name: ShortString;
    constructor Create(const n: ShortString); virtual;
    function Sound: ShortString; virtual;
    function Describe: ShortString;
    procedure Speak; virtual; abstract;
    procedure AfterConstruction; override;
    procedure BeforeDestruction; override;
    class function Kind: ShortString;
  end;
  TAnimalClass = class of TAnimal;

  TDog = class(TAnimal)
    function Sound: ShortString; override;
  end;

  TPuppy = class(TDog)
    constructor Create(const n: ShortString); override;
    function Sound: ShortString; override;
  end;

  TOther = class
  end;

constructor TAnimal.Create(const n: ShortString);
begin
  name := n;
  writeln('create ', ClassName, ' ', name)
end;

function TAnimal.Sound: ShortString;
begin
  Result := '...'
end;

function TAnimal.Describe: ShortString;
begin
  Result := name + ' says ' + Sound
end;

{ Called for a class, the class method reaches the class it was called
  for, also through another class method. }
class function TAnimal.Kind: ShortString;
begin
  Result := 'kind ' + ClassName
end;

procedure TAnimal.AfterConstruction;
begin
  writeln('after construction of ', name)
end;

procedure TAnimal.BeforeDestruction;
begin
  writeln('before destruction of ', name)
end;

function TDog.Sound: ShortString;
begin
  Result := 'woof'
end;

constructor TPuppy.Create(const n: ShortString);
begin
  inherited Create('little ' + n)
end;

function TPuppy.Sound: ShortString;
begin
  Result := inherited Sound + ' (high)'
end;

{ Old-style objects: the table pointer lives in the instance too. }
type
  PShape = ^TShape;
  TShape = object
    tag: LongInt;
    constructor Init(t: LongInt);
    function Area: LongInt; virtual;
    function Report: LongInt;
    destructor Done; virtual;
  end;

  PSquare = ^TSquare;
  TSquare = object(TShape)
    side: LongInt;
    constructor Init(s: LongInt);
    function Area: LongInt; virtual;
  end;

constructor TShape.Init(t: LongInt);
begin
  tag := t
end;

function TShape.Area: LongInt;
begin
  Result := 0
end;

function TShape.Report: LongInt;
begin
  Result := tag * 1000 + Area
end;

destructor TShape.Done;
begin
  writeln('done ', tag)
end;

constructor TSquare.Init(s: LongInt);
begin
  inherited Init(2);
  side := s
end;

function TSquare.Area: LongInt;
begin
  Result := side * side
end;

{ Messages: numbered handlers and named ones, and the default handler for
  what none takes. }
type
  TNumberMessage = record
    id: LongWord;
    seen: LongInt;
  end;
  TNameMessage = record
    name: ShortString;
    seen: LongInt;
  end;

  TReceiver = class
    procedure Got10(var m: TNumberMessage); message 10;
    procedure Got3(var m: TNumberMessage); message 3;
    procedure Got7(var m: TNumberMessage); message 7;
    procedure GotB(var m: TNameMessage); message 'b';
    procedure GotAB(var m: TNameMessage); message 'ab';
    procedure GotA(var m: TNameMessage); message 'a';
    procedure DefaultHandler(var m); override;
    procedure DefaultHandlerStr(var m); override;
  end;

  TLateReceiver = class(TReceiver)
    mark: LongInt;
    procedure Got7(var m: TNumberMessage); message 7;
  end;

procedure TReceiver.Got10(var m: TNumberMessage);
begin
  m.seen := 10
end;

procedure TReceiver.Got3(var m: TNumberMessage);
begin
  m.seen := 3
end;

procedure TReceiver.Got7(var m: TNumberMessage);
begin
  m.seen := 7
end;

procedure TReceiver.GotB(var m: TNameMessage);
begin
  m.seen := 2
end;

procedure TReceiver.GotAB(var m: TNameMessage);
begin
  m.seen := 12
end;

procedure TReceiver.GotA(var m: TNameMessage);
begin
  m.seen := 1
end;

procedure TReceiver.DefaultHandler(var m);
begin
  writeln('default handler')
end;

procedure TReceiver.DefaultHandlerStr(var m);
begin
  writeln('default string handler')
end;

procedure TLateReceiver.Got7(var m: TNumberMessage);
begin
  m.seen := 70 + mark
end;

{ A CORBA interface whose implementing class has fields in front of the
  interface's slot, so that self must be adjusted on the way in. }
type
  IGreeter = interface
    ['classes.greeter']
    function Greet(const whom: ShortString): ShortString;
  end;

  TGreeter = class(TObject, IGreeter)
    first, second: LongInt;
    word: ShortString;
    function Greet(const whom: ShortString): ShortString;
  end;

function TGreeter.Greet(const whom: ShortString): ShortString;
begin
  Result := word + ', ' + whom;
  first := first + 1
end;

type
  TSpeech = function: ShortString of object;

procedure numbered(r: TReceiver; id: LongWord);
var
  m: TNumberMessage;
begin
  m.id := id;
  m.seen := -1;
  r.Dispatch(m);
  writeln('message ', id, ' -> ', m.seen)
end;

procedure named(r: TReceiver; const s: ShortString);
var
  m: TNameMessage;
begin
  m.name := s;
  m.seen := -1;
  r.DispatchStr(m);
  writeln('message ''', s, ''' -> ', m.seen)
end;

var
  a, b: TAnimal;
  kind: TAnimalClass;
  speech: TSpeech;
  o: TObject;
  square: PSquare;
  shape: PShape;
  plain: TSquare;
  r: TReceiver;
  late: TLateReceiver;
  g: TGreeter;
  i: IGreeter;
begin
  // CHECK: create TDog rex
  // CHECK-NEXT: after construction of rex
  a := TDog.Create('rex');
  // CHECK-NEXT: rex says woof
  writeln(a.Describe);
  // CHECK-NEXT: create TPuppy little bo
  // CHECK-NEXT: after construction of little bo
  // CHECK-NEXT: little bo says woof (high)
  kind := TPuppy;
  b := kind.Create('bo');
  writeln(b.Describe);
  // CHECK-NEXT: TPuppy TDog TAnimal
  writeln(b.ClassName, ' ', b.ClassParent.ClassName, ' ', kind.ClassParent.ClassParent.ClassName);
  // CHECK-NEXT: kind TPuppy kind TDog
  writeln(kind.Kind, ' ', TDog.Kind);
  // CHECK-NEXT: woof (high)
  speech := @b.Sound;
  writeln(speech());
  // CHECK-NEXT: is TRUE TRUE TRUE FALSE
  o := b;
  writeln('is ', o is TObject, ' ', o is TDog, ' ', o is TPuppy, ' ', a is TPuppy);
  // CHECK-NEXT: as little bo
  writeln('as ', (o as TAnimal).name);
  // CHECK-NEXT: inherits TRUE FALSE
  writeln('inherits ', TPuppy.InheritsFrom(TAnimal), ' ', TAnimal.InheritsFrom(TDog));
{$ifdef ABSTRACT}
  a.Speak;
{$endif}
{$ifdef BADCAST}
  o := TOther.Create;
  writeln((o as TAnimal).name);
{$endif}
  // CHECK-NEXT: before destruction of rex
  // CHECK-NEXT: before destruction of little bo
  a.Free;
  b.Free;
  a := nil;
  a.Free;

  // CHECK-NEXT: object 2009 2009
  new(square, Init(3));
  shape := square;
  plain.Init(3);
  writeln('object ', shape^.Report, ' ', plain.Report);
  // CHECK-NEXT: done 2
  dispose(shape, Done);

  // CHECK-NEXT: message 3 -> 3
  // CHECK-NEXT: message 7 -> 7
  // CHECK-NEXT: message 10 -> 10
  // CHECK-NEXT: default handler
  // CHECK-NEXT: message 5 -> -1
  r := TReceiver.Create;
  numbered(r, 3);
  numbered(r, 7);
  numbered(r, 10);
  numbered(r, 5);
  // CHECK-NEXT: message 'a' -> 1
  // CHECK-NEXT: message 'ab' -> 12
  // CHECK-NEXT: message 'b' -> 2
  // CHECK-NEXT: default string handler
  // CHECK-NEXT: message 'ba' -> -1
  named(r, 'a');
  named(r, 'ab');
  named(r, 'b');
  named(r, 'ba');
  r.Free;
  // CHECK-NEXT: message 7 -> 75
  // CHECK-NEXT: message 10 -> 10
  // CHECK-NEXT: message 'ab' -> 12
  late := TLateReceiver.Create;
  late.mark := 5;
  numbered(late, 7);
  numbered(late, 10);
  named(late, 'ab');
  late.Free;

  // The instance: the table's address, the fields and the interface's
  // slot.
  // CHECK-NEXT: hello, world 1 264
  g := TGreeter.Create;
  g.word := 'hello';
  i := g;
  writeln(i.Greet('world'), ' ', g.first, ' ', g.InstanceSize - 2 * SizeOf(Pointer));
  g.Free;
  // CHECK-NEXT: end
  writeln('end')
end.
// FAILED: Runtime error [[N]] at $
