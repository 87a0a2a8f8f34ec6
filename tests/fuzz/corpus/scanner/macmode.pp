{$MODE MACPAS}
{$SETC DEBUGGING := TRUE}
{$SETC LEVEL := 3}
{$IFC DEBUGGING AND (LEVEL > 2)}
program mac;
{$ELIFC LEVEL = 1}
program other;
{$ELSEC}
{$ERRORC unknown level}
{$ENDC}
{$IFC UNDEFINED NOSUCH}
begin end.
{$ENDC}
