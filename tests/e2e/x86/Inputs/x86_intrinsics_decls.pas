{ The processor's own intrinsics that x86/port_set_intrinsics.pas calls,
  declared by their numbers as a system unit declares them. }
unit x86_intrinsics_decls;

interface

function InPortB(port: Word): Byte; internproc: 10000;
function InPortW(port: Word): Word; internproc: 10001;
function InPortL(port: Word): LongInt; internproc: 10002;
procedure OutPortB(port: Word; v: Byte); internproc: 10003;
procedure OutPortW(port: Word; v: Word); internproc: 10004;
procedure OutPortL(port: Word; v: LongInt); internproc: 10005;
procedure Cli; internproc: 10006;
procedure Sti; internproc: 10007;
function GetCS: LongInt; internproc: 10008;
function GetSS: LongInt; internproc: 10009;
function GetDS: LongInt; internproc: 10010;
function GetES: LongInt; internproc: 10011;
function GetFS: LongInt; internproc: 10012;
function GetGS: LongInt; internproc: 10013;

implementation

end.
