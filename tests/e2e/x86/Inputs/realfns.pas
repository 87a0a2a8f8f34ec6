{ The real intrinsics the tests' system unit does not declare, by their
  numbers. }
unit realfns;

interface

function Abs(v: Extended): Extended; [internproc: 127];
function Sqr(v: Extended): Extended; [internproc: 128];
function Sqrt(v: Extended): Extended; [internproc: 129];
function Trunc(v: Single): Int64; [internproc: 120];
function Trunc(v: Extended): Int64; [internproc: 120];
function Round(v: Single): Int64; [internproc: 121];
function Round(v: Extended): Int64; [internproc: 121];
function Int(v: Single): Single; [internproc: 123];
function Int(v: Double): Double; [internproc: 123];
function Frac(v: Single): Single; [internproc: 122];
function Frac(v: Double): Double; [internproc: 122];
function Pi: Extended; [internproc: 126];
function ArcTan(v: Extended): Extended; [internproc: 130];
function Ln(v: Extended): Extended; [internproc: 131];
function Sin(v: Extended): Extended; [internproc: 132];
function Cos(v: Extended): Extended; [internproc: 125];
function FMA(a, b, c: Single): Single; [internproc: 133];
function FMA(a, b, c: Double): Double; [internproc: 134];

implementation

end.
