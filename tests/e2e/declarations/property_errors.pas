// Property clauses are checked where they stand and reading goes on: a
// redeclaration needs an ancestor property, a default must fit 32 bits and
// a string property takes none, the storage constant must be boolean, and
// only an array property can be the default one.  A redeclared property
// that has no clause of its own still needs a read clause.
// RUN: not %qxc %s 2>&1 | FileCheck %s --implicit-check-not=Error:
// CHECK: property_errors.pas(32,42) Error: range check error while evaluating constants (5000000000 must be between -2147483648 and 4294967295)
// CHECK: property_errors.pas(33,46) Error: Property cannot have a default value
// CHECK: property_errors.pas(34,42) Error: The type of the storage symbol must be boolean
// CHECK: property_errors.pas(35,53) Error: The default property must be an array property
// CHECK: property_errors.pas(37,15) Error: No property found to override
// CHECK: property_errors.pas(37,15) Fatal: Syntax error, "READ" expected but ";" found
program property_errors;
{$mode objkzr}
const
  c = 1;
  off = False;
type
  TBase = class
  private
    FA: LongInt;
    FS: AnsiString;
    FOn: Boolean;
    FI: Int64;
  public
    property A: LongInt read FA write FA default -2147483648;
    property Big: LongInt read FA default 4294967295;
    property S: AnsiString read FS stored FOn;
    property T: LongInt read FA stored off;
  end;
  TDerived = class(TBase)
    property Over: Int64 read FI default 5000000000;
    property Str: AnsiString read FS default 1;
    property Num: LongInt read FA stored c;
    property Dflt: LongInt read FA write FA; default;
    property A default 4;
    property P;
  end;
begin end.
