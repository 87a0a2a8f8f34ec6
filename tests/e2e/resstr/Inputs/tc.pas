unit tc;
interface
type
  TPair = record
    tag: Int64;
    texts: array[0..1] of AnsiString;
  end;
resourcestring
  SOne = 'one';
  STwo = 'two';
const
  pair: TPair = (tag: 7; texts: (SOne, STwo));
  short: string[10] = SOne;
implementation
end.
