{ The system unit for Linux: the processor-independent parts of inc/, the
  Linux layer over raw system calls of this folder and the processor's
  routines. }
unit System;

{$implicitexceptions off}
{$modeswitch result}
{$modeswitch class}
{$modeswitch out}

interface

{$i systemh.inc}
{$i cpuh.inc}
{$i objectsh.inc}
{$i intfh.inc}
{$i excepth.inc}
{$i rttih.inc}
{$i dynarrh.inc}
{$i checksh.inc}
{$i threadvarh.inc}
{$i osh.inc}
{$i mathh.inc}
{$i randomh.inc}
{$i textioh.inc}
{$i fileh.inc}
{$i stringsh.inc}
{$i memh.inc}
{$i dirh.inc}
{$i ustringsh.inc}
{$i varianth.inc}
{$i setsh.inc}
{$i int64h.inc}
{$i wideinth.inc}

implementation

{$i sysnr.inc}
{$i cpu.inc}
{$i os.inc}
{$i system.inc}
{$i prim.inc}
{$i math.inc}
{$i random.inc}
{$i strings.inc}
{$i ustrings.inc}
{$i rtti.inc}
{$i dynarr.inc}
{$i objects.inc}
{$i intf.inc}
{$i checks.inc}
{$i threadvar.inc}
{$i except.inc}
{$i strval.inc}
{$i textio.inc}
{$i file.inc}
{$i dir.inc}
{$i mem.inc}
{$i sets.inc}
{$i int64.inc}
{$i variant.inc}
{$i wideint.inc}

end.
