{ The intrinsic routines that the intrinsic run tests call, declared by
  their numbers as a system unit declares them. }
unit ncginl_decls;

interface

function RorByte(const v: Byte): Byte; internproc: 65;
function RorQWord(const v: QWord; const n: Byte): QWord; internproc: 66;
function RolLongWord(const v: LongWord): LongWord; internproc: 67;
function RolQWord(const v: QWord; const n: Byte): QWord; internproc: 68;
function SarInt64(const v: Int64; const n: Byte): Int64; internproc: 72;
function SarLongint(const v: LongInt): LongInt; internproc: 73;
function BsfQWord(const v: QWord): LongWord; internproc: 74;
function BsrQWord(const v: QWord): LongWord; internproc: 75;
function BsfDWord(const v: LongWord): LongWord; internproc: 74;
function BsrDWord(const v: LongWord): LongWord; internproc: 75;
function Get_Frame: Pointer; internproc: 56;
function Get_Caller_Addr(frame: Pointer): Pointer; internproc: 57;
function Get_Caller_Frame(frame: Pointer): Pointer; internproc: 58;
function AbsInt64(v: Int64): Int64; internproc: 64;
function AbsLongInt(v: LongInt): LongInt; internproc: 64;
function AbsDouble(d: Double): Double; internproc: 127;
function AbsSingle(d: Single): Single; internproc: 127;
function SqrDouble(d: Double): Double; internproc: 128;
function SqrSingle(d: Single): Single; internproc: 128;
function SqrtDouble(d: Double): Double; internproc: 129;
function SqrtSingle(d: Single): Single; internproc: 129;
function RoundDouble(d: Double): Int64; internproc: 121;
function TruncDouble(d: Double): Int64; internproc: 120;
procedure AndAssign(var x: Int64; const y: Int64); internproc: 86;
procedure OrAssign(var x: Int64; const y: Int64); internproc: 87;
procedure XorAssign(var x: Int64; const y: Int64); internproc: 88;
procedure SarAssign(var x: Int64; const y: Int64); internproc: 89;
procedure ShlAssign(var x: LongInt; const y: LongInt); internproc: 90;
procedure ShrAssign(var x: QWord; const y: QWord); internproc: 91;
procedure RolAssign(var x: QWord; const y: QWord); internproc: 92;
procedure RorAssign(var x: LongWord; const y: LongWord); internproc: 93;
procedure NegAssign(var x: Int64); internproc: 94;
procedure NotAssign(var x: LongWord); internproc: 95;

implementation

end.
