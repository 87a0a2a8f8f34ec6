program type_helper_errors;
{$mode objkzr}
{$modeswitch typehelpers}
type
  TP = procedure;
  TC = class end;
  TD = class(TC) end;
  TCR = class of TC;
  TOb = object end;
  TF = file of LongInt;
  H1 = type helper for TP end;
  H2 = type helper for TF end;
  H3 = type helper for TCR end;
  H4 = type helper for TOb end;
  HI = type helper for LongInt
    class procedure P;
    class procedure Q; static;
    constructor Make;
    constructor Make2(a: LongInt);
  end;
  HW = type helper(HI) for Word end;
  HL = type helper(HI) for LongInt end;
  HD = type helper for TD end;
  HC = type helper(HD) for TC end;
  HE = type helper(HC) for TD end;
  HT = type helper for TD end;
  HS = type helper(HT) for TD end;
begin
end.
