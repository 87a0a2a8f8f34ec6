program gentables_prog;
{$mode objkzr}
{$modeswitch advancedrecords}
uses gentables;
{$I helper.inc}
var
  i: TIntPair;
  w: specialize TPair<Word>;
begin
  i.a := 40;
  i.b := 2;
  print_part(i.Sum);
  w.a := 600;
  w.b := 5;
  print_part(w.Sum);
  print_part(WordSum(7, 8));
  print_char(#10);
end.
