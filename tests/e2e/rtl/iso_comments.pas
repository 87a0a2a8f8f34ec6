// In mode iso "{" and "(*" open the same comment and "}" and "*)" close it,
// whichever opened it, and the comment ends at its first closer: no
// statement after a comment of mixed delimiters is lost.  Each statement
// adds its own power of two, so the sum shows which ran.  The same holds
// for directive comments and for comments in a region a false condition
// skips.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s > build.txt && %run ./iso_comments | FileCheck --match-full-lines %s
// RUN: %{unoptimised} not grep -E 'Warning|Error' build.txt
// CHECK: sum 255
// CHECK-NEXT: range checks on
// CHECK-NEXT: skipped region closed
{$mode iso}
program iso_comments(output);

var
  n: integer;
  a: array[1..2] of integer;

begin
  n := 0;
  { brace opened, star-parenthesis closed *)
  n := n + 1;
  (* star-parenthesis opened, brace closed }
  n := n + 2;
  { a "{" inside does not nest { *) n := n + 4;
  (* neither does a "(*" (* } n := n + 8;
  {} n := n + 16; (**) n := n + 32;
  { a lone * or ) inside ( * ) stays in the comment *) n := n + 64;
  (* on two lines,
     closed by a brace } n := n + 128;
  writeln('sum ', n:1);
  {$R+*) a[1] := 1;
  (*$ifopt R+} writeln('range checks on'); {$endif*)
  {$ifdef NOT_DEFINED}
    { a comment of mixed delimiters in the skipped region *)
    writeln('lost');
  {$endif}
  writeln('skipped region closed')
end.
