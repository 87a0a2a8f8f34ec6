// HIGH in a conditional expression asks after a type or variable of the
// program: a name that is not declared is an error value, reported once by
// HIGH and again by the comparison and the directive; in an operand that
// is not evaluated, HIGH looks nothing up.
// RUN: not %qxc -vew %s 2>&1 | FileCheck %s --implicit-check-not=Error: --implicit-check-not=Warning:
// CHECK: high_in_conditions.pas(17,{{[0-9]+}}) Error: Identifier not found "TMISSING"
// CHECK: high_in_conditions.pas(17,{{[0-9]+}}) Error: Incompatible types
// CHECK: high_in_conditions.pas(17,{{[0-9]+}}) Error: Compile time expression: Wanted Boolean
// CHECK: high_in_conditions.pas(21,{{[0-9]+}}) Error: Syntax error while parsing a conditional compiling expression
// CHECK: high_in_conditions.pas(21,{{[0-9]+}}) Error: Identifier not found "TMISSING"
// CHECK: high_in_conditions.pas(21,{{[0-9]+}}) Error: Incompatible types
// CHECK: high_in_conditions.pas(21,{{[0-9]+}}) Error: Compile time expression: Wanted Boolean
// CHECK: Fatal: There were 7 errors compiling module, stopping
program high_in_conditions;

// Not declared: an error, and the condition is not true.
{$IF HIGH(TMissing) = 255}
  {$ERROR not declared}
{$ENDIF}
// The opening parenthesis is missing.
{$IF HIGH TMissing) = 255}
{$ENDIF}
// Not evaluated: no look-up, no message.
{$IF TRUE OR (HIGH(TMissing) = 255)}
{$ELSE}
  {$ERROR skipped operand}
{$ENDIF}
begin
end.
