{ The population counts and the Abs of a LongInt that bit_intrinsics.pas
  calls, declared by their numbers as a system unit declares them (the
  tests' system unit has the Abs of an Int64 only). }
unit bit_intrinsics_decls;

interface

function PopCnt(v: Byte): Byte; internproc: 79;
function PopCnt(v: LongWord): LongWord; internproc: 79;
function PopCnt(v: QWord): QWord; internproc: 79;
function AbsLongInt(v: LongInt): LongInt; internproc: 64;

implementation

end.
