// The doubtful declarations of a class hierarchy's virtual methods are
// reported at the method that makes them; a missing method of a CORBA
// interface at the class that lacks it.
// RUN: not %qxc -vwn %s 2>&1 | FileCheck %s --implicit-check-not=Error: --implicit-check-not=Warning: --implicit-check-not=Note:
// CHECK: vmt_layout.pas(28,15) Warning: An inherited method is hidden by "TB.Hidden;"
// CHECK: vmt_layout.pas(30,15) Error: There is no method in an ancestor class to be overridden: "TB.Stray;"
// CHECK: vmt_layout.pas(33,15) Note: Virtual method "TB.Shown;" has a lower visibility (private) than parent class TA (public)
// CHECK: vmt_layout.pas(36,15) Error: Final method cannot be overridden: "TC.Fixed;"
// CHECK: vmt_layout.pas(36,15) Error: There is no method in an ancestor class to be overridden: "TC.Fixed;"
// CHECK: vmt_layout.pas(38,3) Error: No matching implementation for interface method "II.M;" found
// CHECK: Fatal: There were 4 errors compiling module, stopping
program vmt_layout;
{$mode objkzr}{$interfaces corba}
type
  II = interface
    procedure M;
  end;
  TA = class
    destructor Destroy; override;
    procedure Hidden; virtual;
    procedure Quiet; virtual;
    procedure Shown; virtual;
    procedure Fixed; virtual;
  end;
  TB = class(TA)
    procedure Quiet; reintroduce;
  public
    procedure Hidden;
  public
    procedure Stray; override;
    procedure Fixed; override; final;
  private
    procedure Shown; override;
  end;
  TC = class(TB)
    procedure Fixed; override;
  end;
  TD = class(TObject, II)
  end;
begin
end.
