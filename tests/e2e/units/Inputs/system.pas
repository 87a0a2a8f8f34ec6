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
    D1: LongWord;
    D2: Word;
    D3: Word;
    D4: QWord;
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

procedure kzr_initializeunits; compilerproc;
procedure kzr_libinitializeunits; compilerproc;
procedure kzr_do_exit; compilerproc;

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
