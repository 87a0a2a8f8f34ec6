// The binding unit of the block runtime as the block tests see it: the
// literal and descriptor records and the isa variables.
unit blockrtl;
interface
type
  PChar = ^Char;
  KZR_BLOCK_DESCRIPTOR_SIMPLE = record
    reserved: QWord;
    Block_size: QWord;
    signature: PChar;
  end;
  PKZR_BLOCK_DESCRIPTOR_SIMPLE = ^KZR_BLOCK_DESCRIPTOR_SIMPLE;
  KZR_BLOCK_LITERAL_BASE = record
    isa: Pointer;
    flags: LongInt;
    reserved: LongInt;
    invoke: Pointer;
    descriptor: PKZR_BLOCK_DESCRIPTOR_SIMPLE;
  end;
  KZR_BLOCK_LITERAL_STATIC = record
    base: KZR_BLOCK_LITERAL_BASE;
  end;
  KZR_BLOCK_LITERAL_COMPLEX_PROCVAR = record
    base: KZR_BLOCK_LITERAL_BASE;
    pv: record code, data: Pointer; end;
  end;
  PKZR_BLOCK_LITERAL_COMPLEX_PROCVAR = ^KZR_BLOCK_LITERAL_COMPLEX_PROCVAR;
var
  _NSConcreteGlobalBlock: array[0..31] of Pointer;
  _NSConcreteStackBlock: array[0..31] of Pointer;
implementation
end.
