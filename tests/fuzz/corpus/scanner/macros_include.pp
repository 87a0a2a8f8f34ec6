{$MACRO ON}
{$DEFINE GREET:='hello'}
{$DEFINE TWICE:=GREET + GREET}
program m;
{$I common.inc}
{$INCLUDE sub.inc}
begin
  writeln(TWICE, VERSION);
  {$IFDEF DEBUG} writeln('debug'); {$ENDIF}
  {$UNDEF GREET}
  {$IFNDEF GREET} writeln({$I %DATE%}, {$I %LINE%}); {$ENDIF}
end.
//--- common.inc
{$DEFINE DEBUG}
const VERSION = {$I version.inc};
//--- version.inc
'1.0'
//--- sub.inc
{$IF defined(DEBUG) and (1 + 1 = 2)}
var x: integer = 3;
{$ELSEIF declared(y)}
var y: integer;
{$ELSE}
{$ERROR not reached}
{$ENDIF}
