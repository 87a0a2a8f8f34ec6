{$codepage utf8}
unit escapes;
interface
resourcestring
  SQuote = 'say "hi"';
  STab = 'a'#9'b';
  SAcute = 'é';
  SClef = '𝄞';
  SOther = 'a/b\c'#8#10#12#13#1#127;
implementation
resourcestring
  SLast = 'last';
end.
