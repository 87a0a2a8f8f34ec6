unit cond;
{$IFDEF CPUI386}
  {$DEFINE X86}
{$ELSE}
  {$IFDEF CPUX86_64} {$DEFINE X86} {$ENDIF}
{$ENDIF}
interface
{$IF defined(X86) or defined(CPUAARCH64)}
procedure fast;
{$ELSEIF (sizeof(pointer) = 8) and not defined(LINUX)}
procedure slow;
{$ELSE}
procedure other;
{$IFEND}
{$IFOPT R+} const checked = true; {$ELSE} const checked = false; {$ENDIF}
implementation
{$IF high(longint) > 100} {$NOTE large} {$ENDIF}
{$IF NOT defined(NOSUCH)} procedure fast; begin end; {$ENDIF}
end.
