// Interface tables of a program: two COM entries whose method lists share
// one method table point at the same table and instance slot, a CORBA
// entry has no IID but its identifier string; every interface gets its
// GUID and identifier data; a class without interfaces has nil in its
// table's interface field; wrapper names longer than 100 characters keep
// their start and a checksum of the rest, so two that differ only after 100
// characters stay apart.  The COM interfaces' methods follow IUnknown's,
// which the classes take from TInterfacedObject.
// REQUIRES: cpu-aarch64, gas-writer
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s intf.pas
// RUN: %qxc -Cn -a intf.pas
// RUN: FileCheck %s --check-prefix=TABLE --input-file=intf.s
// RUN: %{tool_prefix}objdump -s intf.o | FileCheck %s --check-prefix=IDS
//
// TABLE: WRPR_$P$INTF_$$_TSHORT_$_ISECOND_$_3_$_P$INTF$_$TSHORT_$__$$_M:
// TABLE-NEXT: sub x0,x0,#32
// TABLE-NEXT: b P$INTF$_$TSHORT_$__$$_M
// TABLE: WRPR_$P$INTF_$$_TSHORT_$_ICORBA_$_0_$_P$INTF$_$TSHORT_$__$$_K:
// TABLE-NEXT: sub x0,x0,#40
// TABLE: br x16
// Both long names are defined in the object file the assembler made, so
// they differ.
// TABLE: .globl WRPR_$P$INTF_$$_TACLASSWHOSENAMEISSOLONGTHATEVERYWRAPPERNAMEOFITSINTERFACESPASSESTHEHUNDREDCHARACTERSATWHICHNAMESARE$CRC{{[0-9A-F]{8}$}}
// TABLE: .globl WRPR_$P$INTF_$$_TACLASSWHOSENAMEISSOLONGTHATEVERYWRAPPERNAMEOFITSINTERFACESPASSESTHEHUNDREDCHARACTERSATWHICHNAMESARE$CRC{{[0-9A-F]{8}$}}
// TABLE-LABEL: VMT_$P$INTF_$$_TSHORT:
// TABLE: .quad RTTI_$P$INTF_$$_TSHORT
// TABLE-NEXT: .quad 0,0
// TABLE-NEXT: .quad [[TSHORT_TABLE:.Ld[0-9]+]]
// TABLE-LABEL: VMT_$P$INTF_$$_TPLAIN:
// TABLE: .quad RTTI_$P$INTF_$$_TPLAIN
// TABLE-NEXT: .quad 0,0,0,0
// The method tables follow the class name, then the interface table, each
// on an 8-byte boundary.
// TABLE: .size .Ld{{[0-9]+}}, .Le
// TABLE-EMPTY:
// TABLE-NEXT: .section .data.n_.Ld
// TABLE-NEXT: .balign 8
// TABLE-NEXT: [[SECOND:.Ld[0-9]+]]:
// TABLE-NEXT: .quad WRPR_$P$INTF_$$_TSHORT_$_ISECOND_$_0_$_SYSTEM$_$TINTERFACEDOBJECT_$__$$_QUERYINTERFACE$TGUID$formal$$LONGINT
// TABLE-NEXT: .quad WRPR_$P$INTF_$$_TSHORT_$_ISECOND_$_1_$_SYSTEM$_$TINTERFACEDOBJECT_$__$$__ADDREF$$LONGINT
// TABLE-NEXT: .quad WRPR_$P$INTF_$$_TSHORT_$_ISECOND_$_2_$_SYSTEM$_$TINTERFACEDOBJECT_$__$$__RELEASE$$LONGINT
// TABLE-NEXT: .quad WRPR_$P$INTF_$$_TSHORT_$_ISECOND_$_3_$_P$INTF$_$TSHORT_$__$$_M
// TABLE-NEXT: .quad WRPR_$P$INTF_$$_TSHORT_$_ISECOND_$_4_$_P$INTF$_$TSHORT_$__$$_N
// TABLE-NEXT: .Le
// TABLE-NEXT: .size [[SECOND]],
// TABLE-EMPTY:
// TABLE-NEXT: .section .data.n_.Ld
// TABLE-NEXT: .balign 8
// TABLE-NEXT: [[CORBA:.Ld[0-9]+]]:
// TABLE-NEXT: .quad WRPR_$P$INTF_$$_TSHORT_$_ICORBA_$_0_$_P$INTF$_$TSHORT_$__$$_K
// TABLE-NEXT: .Le
// TABLE-NEXT: .size [[CORBA]],
// TABLE-EMPTY:
// TABLE-NEXT: .section .data.n_.Ld
// TABLE-NEXT: .balign 8
// TABLE-NEXT: [[TSHORT_TABLE]]:
// TABLE-NEXT: .quad 3
// TABLE-NEXT: .quad IID_$P$INTF_$$_IFIRST$indirect
// TABLE-NEXT: .quad [[SECOND]]
// TABLE-NEXT: .quad 32
// TABLE-NEXT: .byte 0,0,0,0,0,0,0,0
// TABLE-NEXT: .quad IIDSTR_$P$INTF_$$_IFIRST$indirect
// TABLE-NEXT: .long 0
// TABLE-NEXT: .byte 0,0,0,0
// TABLE-NEXT: .quad IID_$P$INTF_$$_ISECOND$indirect
// TABLE-NEXT: .quad [[SECOND]]
// TABLE-NEXT: .quad 32
// TABLE-NEXT: .byte 0,0,0,0,0,0,0,0
// TABLE-NEXT: .quad IIDSTR_$P$INTF_$$_ISECOND$indirect
// TABLE-NEXT: .long 0
// TABLE-NEXT: .byte 0,0,0,0
// TABLE-NEXT: .quad 0
// TABLE-NEXT: .quad [[CORBA]]
// TABLE-NEXT: .quad 40
// TABLE-NEXT: .byte 0,0,0,0,0,0,0,0
// TABLE-NEXT: .quad IIDSTR_$P$INTF_$$_ICORBA$indirect
// TABLE-NEXT: .long 0
// TABLE-NEXT: .byte 0,0,0,0
//
// IDS-LABEL: Contents of section .data.n_iid_$p$intf_$$_ifirst:
// IDS-NEXT: 0000 11111111 22223333 44556677 8899aabb
// IDS-LABEL: Contents of section .data.n_iidstr_$p$intf_$$_ifirst:
// IDS-NEXT: 0000 267b3131 31313131 31312d32 3232322d  &{11111111-2222-
// IDS-LABEL: Contents of section .data.n_iid_$p$intf_$$_icorba:
// IDS-NEXT: 0000 00000000 00000000 00000000 00000000
// IDS-LABEL: Contents of section .data.n_iidstr_$p$intf_$$_icorba:
// IDS-NEXT: 0000 074d7949 64656e74 00000000 00000000  .MyIdent
program intf;
{$mode objkzr}
type
  IFirst = interface ['{11111111-2222-3333-4455-66778899AABB}'] procedure M; end;
  ISecond = interface ['{11111111-2222-3333-4455-66778899AABC}'] procedure M; procedure N; end;
  {$interfaces corba}
  ICorba = interface ['MyIdent'] procedure K; end;
  {$interfaces com}
  TShort = class(TInterfacedObject, IFirst, ISecond, ICorba)
    f: LongInt;
    procedure M; procedure N; procedure K; virtual;
  end;
  TPlain = class end;
  TAClassWhoseNameIsSoLongThatEveryWrapperNameOfItsInterfacesPassesTheHundredCharactersAtWhichNamesAreCut = class(TInterfacedObject, ISecond)
    procedure M; procedure N;
  end;
procedure TShort.M; begin end;
procedure TShort.N; begin end;
procedure TShort.K; begin end;
procedure TAClassWhoseNameIsSoLongThatEveryWrapperNameOfItsInterfacesPassesTheHundredCharactersAtWhichNamesAreCut.M; begin end;
procedure TAClassWhoseNameIsSoLongThatEveryWrapperNameOfItsInterfacesPassesTheHundredCharactersAtWhichNamesAreCut.N; begin end;
begin
end.
