program utf;
{$CODEPAGE UTF8}
const s = 'grüße ☺';
  w: widestring = #$00e9#233;
begin end.
