// Whole-program optimisation in two compilations: the first (-OW, -FW)
// writes the feedback file from the linked program, the second (-Ow, -Fw)
// reads it.  A virtual call that can reach one routine becomes a direct
// call, one that can reach two stays virtual, and the table entries of a
// class never instantiated call the abstract error.  The unit is compiled
// first on its own, so its classes come to the first run from its
// compiled-unit file.  Both programs print the same, and the second run,
// gathering again, writes the same file.  A program the feedback does not
// describe is refused.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t %{inputs}/wpo_animals.pas
// RUN: %rtl_qxc -Fu%t -FE%t -FU%t -OWdevirtcalls,optvmts -FW%t/first.wpo %s
// RUN: %run ./whole_program > plain.txt
// RUN: %rtl_qxc -Fu%t -FE%t -FU%t -a -Owdevirtcalls,optvmts -Fw%t/first.wpo -OWdevirtcalls,optvmts -FW%t/second.wpo %s
// RUN: %run ./whole_program > devirtualised.txt
// RUN: FileCheck --check-prefix=OUT %s < plain.txt
// RUN: diff plain.txt devirtualised.txt
// RUN: cmp first.wpo second.wpo
// RUN: FileCheck --check-prefix=WPO %s < first.wpo
// RUN: %{unoptimised} %{aarch64_filecheck} --check-prefix=ASM %s < whole_program.s
// Symbol liveness from the smart-linked program through nm: the routines
// the program keeps are live, the listing is removed, and the program
// compiled with it prints the same.
// RUN: %rtl_qxc -Fu%t -FE%t -FU%t -CX -XX -OWsymbolliveness,devirtcalls,optvmts -FW%t/live.wpo %s
// RUN: test ! -e %t/KZRWPO.SYM
// RUN: FileCheck --check-prefix=LIVE %s < live.wpo
// RUN: %rtl_qxc -Fu%t -FE%t -FU%t -CX -XX -Owsymbolliveness,devirtcalls,optvmts -Fw%t/live.wpo %s
// RUN: %run ./whole_program > live.txt
// RUN: diff plain.txt live.txt
// LIVE:     % live_symbols
// LIVE:     # section format:
// LIVE:     {{^}}P$WHOLE_PROGRAM$_$TPUPPY_$__$$_SOUND$$SHORTSTRING{{$}}
// The feedback of this program does not describe another one: a class that
// program creates is unknown to it.
// RUN: not %rtl_qxc -FE%t -FU%t -Owdevirtcalls,optvmts -Fw%t/first.wpo %{inputs}/wpo_other.pas 2>&1 | FileCheck --check-prefix=OTHER %s
// OTHER: Error: No collected information necessary to perform "devirtualization" whole program optimization found
program whole_program;
{$mode objkzr}

uses wpo_animals;

type
  TPuppy = class(TDog)
    function Sound: string; override;
  end;

  // Declared, never created.
  TGhost = class(TDog)
    function Sound: string; override;
  end;

function TPuppy.Sound: string;
begin
  Result := 'yip';
end;

function TGhost.Sound: string;
begin
  Result := 'boo';
end;

var
  a: TAnimal;
  d: TDog;
  p: TPuppy;
  b: TBird;

// OUT:      yip on 4 legs
// OUT-NEXT: tweet on 2 legs
// OUT-NEXT: yip
// OUT-NEXT: yip
// OUT-NEXT: tweet
// OUT-NEXT: 4 2

// Of TDog's line only TPuppy is created: a call of Sound through TPuppy
// or TDog reaches TPuppy.Sound alone, one through TAnimal two routines;
// Legs through TPuppy reaches TAnimal.Legs alone.
// ASM-LABEL: {{^}}main:
// ASM:       bl WPO_ANIMALS_$$_DESCRIBE$TANIMAL$$SHORTSTRING
// ASM:       bl WPO_ANIMALS_$$_DESCRIBE$TANIMAL$$SHORTSTRING
// ASM:       bl P$WHOLE_PROGRAM$_$TPUPPY_$__$$_SOUND$$SHORTSTRING
// ASM:       bl P$WHOLE_PROGRAM$_$TPUPPY_$__$$_SOUND$$SHORTSTRING
// ASM:       blr
// ASM:       bl WPO_ANIMALS$_$TANIMAL_$__$$_LEGS$$LONGINT
// ASM:       blr
// ASM-LABEL: .size main,
// TGhost is never created: its table calls the abstract error where its
// own Sound stood.
// ASM-LABEL: VMT_$P$WHOLE_PROGRAM_$$_TGHOST:
// ASM-NOT:   TGHOST_$__$$_SOUND
// ASM:       .quad KZR_ABSTRACTERROR
// ASM-NOT:   TGHOST_$__$$_SOUND
// ASM:       .quad 0

// WPO:      % contextinsensitive_devirtualization
// WPO:      WPO_ANIMALS^
// WPO-NEXT: TANIMAL&
// WPO-NEXT: 0
// WPO:      TDOG&
// WPO-NEXT: 0
// WPO:      TBIRD&
// WPO-NEXT: 1
// WPO:      P$^
// WPO-NEXT: TPUPPY&
// WPO-NEXT: 1
// WPO-NOT:  TGHOST&
// WPO-NOT:  TFISH&
begin
  p := TPuppy.Create;
  b := TBird.Create;
  writeln(Describe(p));
  writeln(Describe(b));
  writeln(p.Sound);
  d := p;
  writeln(d.Sound);
  a := b;
  writeln(a.Sound);
  writeln(p.Legs, ' ', a.Legs);
  p.Free;
  b.Free;
end.
