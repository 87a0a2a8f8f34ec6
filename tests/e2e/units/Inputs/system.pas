{ The system unit of the unit tests: the records, types and helpers the
  compiler looks up by name, without the run-time library behind them. }
unit System;

interface

type
  HRESULT = LongInt;
  TTypeKind = (tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkSet, tkMethod, tkSString, tkLString,
    tkAString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkClass, tkObject, tkWChar, tkBool, tkInt64,
    tkQWord, tkDynArray, tkInterfaceRaw, tkProcVar, tkUString, tkUChar, tkHelper, tkFile, tkClassRef, tkPointer);
  TGUID = record
    DATA1: LongWord;
    DATA2: Word;
    DATA3: Word;
    DATA4: array[0..7] of Byte;
  end;
  JMP_BUF = record
    REGS: Int64;
    SP: Pointer;
  end;
  TEXCEPTADDR = record
    BUF: Pointer;
    NEXT: Pointer;
    FRAMETYPE: LongInt;
  end;
{$ifdef CPU64}
  SIZEINT = Int64;
  VALSINT = Int64;
  VALUINT = QWord;
{$else}
  SIZEINT = LongInt;
  VALSINT = LongInt;
  VALUINT = LongWord;
{$endif}
  PChar = ^Char;
  PWideChar = ^WideChar;
  { An element of an array of const: the tag in VType, the value or its
    address in the field of its kind. }
  TVarRec = record
    case VType: SizeInt of
      0: (VInteger: LongInt);
      1: (VBoolean: Boolean);
      2: (VChar: Char);
      3: (VExtended: Pointer);
      4: (VString: Pointer);
      5: (VPointer: Pointer);
      6: (VPChar: PChar);
      7: (VObject: Pointer);
      8: (VClass: Pointer);
      9: (VWideChar: WideChar);
      10: (VPWideChar: PWideChar);
      11: (VAnsiString: Pointer);
      12: (VCurrency: Pointer);
      13: (VVariant: Pointer);
      14: (VInterface: Pointer);
      15: (VWideString: Pointer);
      16: (VInt64: Pointer);
      17: (VQWord: Pointer);
      18: (VUnicodeString: Pointer);
  end;
  TResourceStringRecord = record
    Name: AnsiString;
    CurrentValue: AnsiString;
    DefaultValue: AnsiString;
    HashValue: LongWord;
  end;
  { Finds the address of a thread variable's value for the running thread
    from the index the start-up gave the variable. }
  TRelocateThreadvarHandler = function(index: LongWord): Pointer;

var
  { nil while the program runs single-threaded: thread variables are then
    their plain values. }
  kzr_threadvar_relocate: TRelocateThreadvarHandler; public name 'KZR_THREADVAR_RELOCATE';

procedure kzr_initializeunits; compilerproc;
procedure kzr_libinitializeunits; compilerproc;
procedure kzr_do_exit; compilerproc;
{ Stops the program with a range error; the run tests' helper object
  supplies it. }
procedure kzr_rangeerror; compilerproc; external name 'kzr_rangeerror';
{ Stop the program with a range error unless the index names an element
  of the dynamic array or a character of the string. }
procedure kzr_dynarray_rangecheck(p: Pointer; i: SizeInt); compilerproc; external name 'kzr_dynarray_rangecheck';
{ Trunc of a real where it is not computed inline (optimising for size on
  i386); the run tests' helper object supplies it. }
function kzr_trunc_real(d: Extended): Int64; compilerproc; external name 'kzr_trunc_real';
procedure kzr_ansistr_rangecheck(p: Pointer; index: SizeInt); compilerproc; external name 'kzr_ansistr_rangecheck';
procedure kzr_widestr_rangecheck(p: Pointer; index: SizeInt); compilerproc; external name 'kzr_widestr_rangecheck';
procedure kzr_unicodestr_rangecheck(p: Pointer; index: SizeInt); compilerproc; external name 'kzr_unicodestr_rangecheck';
{ The finalisation of a program's managed variables at its end; the run
  tests' helper object lets them go without counting. }
procedure kzr_ansistr_decr_ref(var p: Pointer); compilerproc; external name 'kzr_ansistr_decr_ref';
procedure kzr_unicodestr_decr_ref(var p: Pointer); compilerproc; external name 'kzr_unicodestr_decr_ref';
procedure kzr_dynarray_clear(var p: Pointer; typeinfo: Pointer); compilerproc; external name 'kzr_dynarray_clear';
procedure kzr_finalize(data, typeinfo: Pointer); compilerproc; external name 'kzr_finalize';
{ The frames of protected regions (the portable scheme): a run test's own
  object supplies them where it needs them. }
function kzr_pushexceptaddr(kind: LongInt; buf, addr: Pointer): Pointer; compilerproc; external name 'kzr_pushexceptaddr';
function kzr_setjmp(var buf: JMP_BUF): LongInt; compilerproc; external name 'kzr_setjmp';
procedure kzr_popaddrstack; compilerproc; external name 'kzr_popaddrstack';
procedure kzr_reraise; compilerproc; external name 'kzr_reraise';
procedure kzr_raise_nested; compilerproc; external name 'kzr_raise_nested';
procedure kzr_doneexception; compilerproc; external name 'kzr_doneexception';
{ The result of a safecall routine after an exception, from the object
  that answers for it (nil when none). }
function kzr_safecallhandler(obj: Pointer): HRESULT; compilerproc; external name 'kzr_safecallhandler';
{ A checked negation of the lowest value ends in it, and so does a signed
  64-bit quotient of the 32-bit processor that does not fit (the lowest
  value divided by -1). }
procedure kzr_overflow; compilerproc; external name 'KZR_OVERFLOW';
{$ifndef CPU64}
{ The 64-bit div and mod of the 32-bit processor, the divisor first: the
  run tests' helper object supplies them. }
function kzr_div_int64(d, n: Int64): Int64; compilerproc; external name 'kzr_div_int64';
function kzr_div_qword(d, n: QWord): QWord; compilerproc; external name 'kzr_div_qword';
function kzr_mod_int64(d, n: Int64): Int64; compilerproc; external name 'kzr_mod_int64';
function kzr_mod_qword(d, n: QWord): QWord; compilerproc; external name 'kzr_mod_qword';
{ The 64-bit products that the 32-bit processor leaves to a call (under
  overflow checks or size optimisation). }
function kzr_mul_int64(f1, f2: Int64): Int64; compilerproc; external name 'kzr_mul_int64';
function kzr_mul_qword(f1, f2: QWord): QWord; compilerproc; external name 'kzr_mul_qword';
function kzr_mul_int64_checkoverflow(f1, f2: Int64): Int64; compilerproc; external name 'kzr_mul_int64_checkoverflow';
function kzr_mul_qword_checkoverflow(f1, f2: QWord): QWord; compilerproc; external name 'kzr_mul_qword_checkoverflow';
{ The in-place shifts and rotations of a 64-bit variable, by a count taken
  modulo 64. }
procedure kzr_sar_assign_int64(var v: Int64; count: SizeInt); compilerproc; external name 'kzr_sar_assign_int64';
procedure kzr_sar_assign_qword(var v: QWord; count: SizeInt); compilerproc; external name 'kzr_sar_assign_qword';
procedure kzr_shl_assign_int64(var v: Int64; count: SizeInt); compilerproc; external name 'kzr_shl_assign_int64';
procedure kzr_shl_assign_qword(var v: QWord; count: SizeInt); compilerproc; external name 'kzr_shl_assign_qword';
procedure kzr_shr_assign_int64(var v: Int64; count: SizeInt); compilerproc; external name 'kzr_shr_assign_int64';
procedure kzr_shr_assign_qword(var v: QWord; count: SizeInt); compilerproc; external name 'kzr_shr_assign_qword';
procedure kzr_rol_assign_int64(var v: Int64; count: SizeInt); compilerproc; external name 'kzr_rol_assign_int64';
procedure kzr_rol_assign_qword(var v: QWord; count: SizeInt); compilerproc; external name 'kzr_rol_assign_qword';
procedure kzr_ror_assign_int64(var v: Int64; count: SizeInt); compilerproc; external name 'kzr_ror_assign_int64';
procedure kzr_ror_assign_qword(var v: QWord; count: SizeInt); compilerproc; external name 'kzr_ror_assign_qword';
{ PopCnt where the processor has no instruction for the operand. }
function kzr_popcnt_byte(v: Byte): Byte; compilerproc; external name 'kzr_popcnt_byte';
function kzr_popcnt_dword(v: LongWord): LongWord; compilerproc; external name 'kzr_popcnt_dword';
function kzr_popcnt_qword(v: QWord): QWord; compilerproc; external name 'kzr_popcnt_qword';
{ The copy of a short string and the concatenation of two or more, into one
  of at most high characters. }
procedure kzr_shortstr_to_shortstr(var res: OpenString; const s: ShortString); compilerproc; external name 'kzr_shortstr_to_shortstr';
procedure kzr_shortstr_concat(var dest: OpenString; const s1, s2: ShortString); compilerproc; external name 'kzr_shortstr_concat';
procedure kzr_shortstr_concat_multi(var dest: OpenString; const parts: array of Pointer); compilerproc; external name 'kzr_shortstr_concat_multi';
{$endif}

{ Intrinsics the compiler generates inline, by their numbers. }
function Abs(v: Int64): Int64; [internproc: 64];
function Abs(v: Single): Single; [internproc: 127];
function Abs(v: Double): Double; [internproc: 127];
function Sqr(v: Single): Single; [internproc: 128];
function Sqr(v: Double): Double; [internproc: 128];
function Sqrt(v: Single): Single; [internproc: 129];
function Sqrt(v: Double): Double; [internproc: 129];
function Trunc(v: Double): Int64; [internproc: 120];
function Round(v: Double): Int64; [internproc: 121];
procedure Prefetch(const mem); [internproc: 109];
function RorDWord(v: LongWord): LongWord; [internproc: 65];
function RorQWord(v: QWord; count: Byte): QWord; [internproc: 66];
function RolDWord(v: LongWord): LongWord; [internproc: 67];
function RolQWord(v: QWord; count: Byte): QWord; [internproc: 68];
function SarInt64(v: Int64; count: Byte): Int64; [internproc: 72];
function SarLongInt(v: LongInt): LongInt; [internproc: 73];
function BsfQWord(v: QWord): QWord; [internproc: 74];
function BsrQWord(v: QWord): QWord; [internproc: 75];
function BsfDWord(v: LongWord): LongWord; [internproc: 74];
{ In-place operations: the variable is changed where it lives. }
procedure AndAssign(var x: Int64; y: Int64); [internproc: 86];
procedure OrAssign(var x: Int64; y: Int64); [internproc: 87];
procedure XorAssign(var x: Int64; y: Int64); [internproc: 88];
procedure SarAssign(var x: Int64; count: Int64); [internproc: 89];
procedure ShlAssign(var x: Int64; count: Int64); [internproc: 90];
procedure ShrAssign(var x: Int64; count: Int64); [internproc: 91];
procedure RolAssign(var x: Int64; count: Int64); [internproc: 92];
procedure RorAssign(var x: Int64; count: Int64); [internproc: 93];
procedure RolAssign(var x: LongWord; count: Int64); [internproc: 92];
procedure NegAssign(var x: Int64); [internproc: 94];
procedure NotAssign(var x: Int64); [internproc: 95];
procedure NotAssign(var x: Byte); [internproc: 95];

implementation

procedure kzr_initializeunits;
begin
end;

procedure kzr_libinitializeunits;
begin
end;

procedure kzr_do_exit;
begin
end;

end.
