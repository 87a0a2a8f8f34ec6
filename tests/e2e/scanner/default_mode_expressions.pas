// A module starts in the settings the options leave: without -M the default
// dialect's word operators (div, mod, shl, and) work in conditional
// expressions, and -M changes what the module starts with.
// RUN: not %qxc -vew %s 2>&1 | FileCheck %s --implicit-check-not=Error: --implicit-check-not=Warning:
// RUN: not %qxc -vew -Mdelphi %s 2>&1 | FileCheck %s --implicit-check-not=Error: --implicit-check-not=Warning:
// CHECK: default_mode_expressions.pas(24,{{[0-9]+}}) Error: Division by zero
// CHECK: default_mode_expressions.pas(24,{{[0-9]+}}) Error: Incompatible types
// CHECK: default_mode_expressions.pas(24,{{[0-9]+}}) Error: Compile time expression: Wanted Boolean
// CHECK: Fatal: There were 3 errors compiling module, stopping
program default_mode_expressions;

{$IF not ((7 div 2 = 3) and (7 mod 4 = 3) and (1 shl 4 = 16))}
  {$ERROR word operators}
{$ENDIF}
{$IF (4 div 2) * 3 <> 6}
  {$ERROR parenthesised word operators}
{$ENDIF}
{$IF 5 and 3 <> 1}
  {$ERROR and of integers}
{$ENDIF}

// The quotient of a division by zero is an error value, never a false
// condition; the condition it spoils is reported as well.
{$IF 1 div 0 = 1}
{$ENDIF}
begin
end.
