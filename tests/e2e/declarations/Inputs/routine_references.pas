program routine_references;
{$mode objkzr}
{$modeswitch cblocks}
{$modeswitch nestedprocvars}
type
  TM = reference to procedure of object;
  TN = reference to procedure is nested;
  TR = reference to procedure;
  TA = TR;
begin
end.
