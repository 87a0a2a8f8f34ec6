// Errors of type definitions are reported at their positions and parsing
// goes on with the error type; the enumeration note comes once; a forward
// target never declared is reported at its name when the section ends.
// RUN: not %qxc -vn %s 2>&1 | FileCheck %s --implicit-check-not=Error: --implicit-check-not=Note:
// CHECK: type_errors.pas(22,13) Error: Type "TSelf" is not completely defined
// CHECK: type_errors.pas(23,28) Error: Type "TSelf" is not completely defined
// CHECK: type_errors.pas(26,35) Note: Values in enumeration types have to be ascending
// CHECK: type_errors.pas(27,19) Error: Type "QWord" cannot be used as array index type
// CHECK: type_errors.pas(28,24) Error: Dynamic arrays cannot be packed
// CHECK: type_errors.pas(29,21) Error: illegal type declaration of set elements
// CHECK: type_errors.pas(30,18) Error: Upper bound of range is less than lower bound
// CHECK: type_errors.pas(31,12) Error: High range limit < low range limit
// CHECK: type_errors.pas(32,30) Error: Invalid codepage
// CHECK: type_errors.pas(36,24) Error: Data types which require initialization/finalization cannot be used in variant records
// CHECK: type_errors.pas(38,19) Error: Duplicate identifier "d1"
// CHECK: type_errors.pas(20,15) Error: Forward type not resolved "TMissing"
// CHECK: Fatal: There were 11 errors compiling module, stopping
program type_errors;
type
  PMissing = ^TMissing;
  TSelf = record
    a: TSelf;
    b: array[1..2] of TSelf;
    c: array of TSelf;
  end;
  TNotes = (e1 = 1, e3 = 3, e2 = 2, e0 = 0);
  TA = array[QWord] of Byte;
  TB = bitpacked array of Byte;
  TS = set of 0..256;
  TC = array[5..3] of Byte;
  TR = 5..3;
  TAS = type AnsiString(70000);
  TV = record
    a: Byte;
    case Byte of
      0: (s: AnsiString);
  end;
  TDup = (d1, d2, d1);
begin
end.
