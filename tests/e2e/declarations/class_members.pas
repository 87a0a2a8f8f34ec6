// Classes hold nested types and constants, class fields (`class var`,
// `class threadvar`, `static;`) that take no room in the instance, and class
// references; advanced records hold sections and properties.  The errors of
// member sections are reported where they stand.
// RUN: not %qxc %s 2>&1 | FileCheck %s --implicit-check-not=Error:
// CHECK: class_members.pas(41,3) Error: Thread variables inside classes or records must be class variables
// CHECK: class_members.pas(45,5) Error: VAR, TYPE and CONST are allowed only in records, objects and classes
// CHECK: class_members.pas(48,3) Error: Visibility section "PROTECTED" not allowed in records
// CHECK: class_members.pas(51,17) Error: Class or objcclass type expected, but got "TR"
// CHECK: class_members.pas(52,6) Error: class type expected, but got "TR"
// CHECK: Fatal: There were 5 errors compiling module, stopping
program class_members;
{$mode objkzr}
{$modeswitch advancedrecords}
type
  TA = class
  type
    TInner = record x, y: Byte; end;
  const
    K = 7;
  public
    f: TInner;
    class var count: Int64;
    class threadvar slot: Int64;
  var
    g: Byte;
    h: Int64; static;
  end;
  TRef = class of TA;
  TAhead = class of TLater;
  TLater = class end;
  TR = record
  private
    fx: LongInt;
  public
    property X: LongInt read fx write fx;
  end;
{$if sizeof(TR) <> 4}{$error size of TR}{$endif}
{$if sizeof(TRef) <> sizeof(Pointer)}{$error size of TRef}{$endif}
  TBad1 = class
  threadvar
    t: LongInt;
  end;
  II = interface
    type T = Byte;
  end;
  TR2 = record
  protected
    z: Byte;
  end;
var v: class of TR;
type TBad2 = class of TR;
begin
end.
