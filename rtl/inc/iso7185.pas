{ The unit that the iso mode loads: what ISO 7185 has otherwise than the
  default mode, beside the standard's procedures of the system unit.  Its
  integers are 32 bits wide; rounding goes half away from zero; trunc and
  round of a value outside the integers, the square root of a negative
  value and the logarithm of one that is not positive, are run-time
  errors; text files are made of whole lines;
  get and put work on the buffer variable of typed files. }
unit iso7185;

{$implicitexceptions off}
{ I/O errors are checked at the callers of the routines marked iocheck. }
{$I-}

interface

type
  Integer = LongInt;

const
  MaxInt = MaxLongint;

procedure get(var f: TypedFile); overload;
procedure put(var f: TypedFile); overload;
function sqrt(x: Real): Real;
function ln(x: Real): Real;
function trunc(x: Real): Integer;
function round(x: Real): Integer;

implementation

procedure get(var f: TypedFile); iocheck;
begin
  kzr_typedfile_get(f);
end;

procedure put(var f: TypedFile); iocheck;
begin
  kzr_typedfile_put(f);
end;

{ The error is reported at the caller's call. }
function sqrt(x: Real): Real;
begin
  if x < 0.0 then kzr_runerror_at(reInvalidFloatOp, kzr_caller_address);
  sqrt := System.sqrt(x);
end;

{ Checked here, not only in the system unit's helper: a processor that
  computes ln inline answers -Inf or a NaN. }
function ln(x: Real): Real;
begin
  if x <= 0.0 then kzr_runerror_at(reInvalidFloatOp, kzr_caller_address);
  ln := System.ln(x);
end;

function in_integer_range(x: Real): Boolean;
begin
  in_integer_range := (x > -2147483649.0) and (x < 2147483648.0);
end;

{ The integer toward zero; run-time error 201 where there is none. }
function trunc(x: Real): Integer;
begin
  if not in_integer_range(x) then kzr_runerror_at(reRangeError, kzr_caller_address);
  trunc := System.trunc(x);
end;

{ trunc(x + 0.5) for x >= 0, trunc(x - 0.5) below, computed without
  rounding x + 0.5 first. }
function round(x: Real): Integer;
var
  t: Int64;
begin
  if not in_integer_range(x) then kzr_runerror_at(reRangeError, kzr_caller_address);
  t := System.trunc(x);
  if x - t >= 0.5 then
    t := t + 1
  else if t - x >= 0.5 then
    t := t - 1;
  if (t < -2147483648) or (t > 2147483647) then kzr_runerror_at(reRangeError, kzr_caller_address);
  round := t;
end;

initialization
  kzr_iso_rules := true;
end.
