{ A unit of the line-information test: its division by zero is reported
  at its own file's line. }
unit line_info_ratio;

interface

function ratio(a, b: LongInt): LongInt;

implementation

function ratio(a, b: LongInt): LongInt;
begin
  ratio := a div b;
end;

end.
