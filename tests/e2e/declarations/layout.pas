// Record layout: the variant part lies after the fixed fields at an offset
// rounded up to the union's alignment, and the size is that offset plus the
// largest branch; packed records place it at the next byte.  Types declared
// later in their section resolve pointer targets, also where a field's
// type is a pointer written with a caret; subranges and enumerations give
// their bounds.
// RUN: rm -rf %t && mkdir -p %t && cp %s %t/layout.pas
// RUN: cd %t && %not_without_writer %qxc -Cn layout.pas 2>&1 | FileCheck %s --check-prefixes=CHECK,CHECK-%writer --allow-unused-prefixes --allow-empty --implicit-check-not=Error: --implicit-check-not=Warning:
// CHECK-none: Fatal: Selected assembler output not supported
// CHECK-gas-NOT: Fatal:
program layout;
type
  TPlain = record
    a: Byte;
    case tag: Byte of
      0: (w: Word);
      1: (l: LongInt; b: Byte);
  end;
  TPacked = packed record
    a: Byte;
    case Byte of
      0: (w: Word);
      1: (l: LongInt; b: Byte);
  end;
  TNested = record
    a: Byte;
    case Byte of
      0: (b: Word;
          case Byte of
            0: (c: LongInt);
            1: (d: Byte));
      1: (e: Byte);
  end;
  TNoTag = record
    w: Word;
    case Boolean of
      False: (x: Byte);
  end;
{$if sizeof(TPlain) <> 12}{$error TPlain}{$endif}
{$if sizeof(TPacked) <> 6}{$error TPacked}{$endif}
{$if sizeof(TNested) <> 12}{$error TNested}{$endif}
{$if sizeof(TNoTag) <> 4}{$error TNoTag}{$endif}
  PNode = ^TNode;
  TNode = record
    next: PNode;
    items: array of TNode;
  end;
  TColor = (red, green, blue);
  TDigit = 0..9;
  TLetters = 'a'..'z';
  TGrid = array[1..3, TColor] of Byte;
  TColors = set of TColor;
  TBytes = set of Byte;
  TSelf = record
    next: ^TSelf;
    count: ^LongInt;
    case Byte of
      0: (prev: ^TSelf);
      1: (tail: ^TNode);
  end;
  TChain = object
    link: ^TChain;
  end;
{$if sizeof(TNode) <> 2 * sizeof(Pointer)}{$error TNode}{$endif}
{$if sizeof(TSelf) <> 3 * sizeof(Pointer)}{$error TSelf}{$endif}
{$if sizeof(TChain) <> sizeof(Pointer)}{$error TChain}{$endif}
{$if high(TColor) <> blue}{$error TColor}{$endif}
{$if high(TDigit) <> 9}{$error TDigit}{$endif}
{$if sizeof(TDigit) <> 1}{$error TDigit size}{$endif}
{$if sizeof(TLetters) <> 1}{$error TLetters}{$endif}
{$if sizeof(TGrid) <> 9}{$error TGrid}{$endif}
{$if sizeof(TColors) <> 4}{$error TColors}{$endif}
{$if sizeof(TBytes) <> 32}{$error TBytes}{$endif}
begin
end.
