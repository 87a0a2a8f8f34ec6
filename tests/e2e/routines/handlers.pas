// Method directives and their handlers: what each refuses, where it stands.  A record field named like a directive
// (after a method: 03251) and a visibility section named like one are read as what they are.
// RUN: not %qxc %s 2>&1 | FileCheck %s --implicit-check-not=Error:
// CHECK: handlers.pas(22,5) Error: Fields cannot appear after a method or property definition, start a new visibility section first
// CHECK: handlers.pas(27,25) Error: Procedure directive "CDECL" cannot be used with "CONSTRUCTOR"
// CHECK: handlers.pas(28,27) Error: Procedure directive "OVERRIDE" cannot be used with "VIRTUAL"
// CHECK: handlers.pas(29,26) Error: Only virtual methods can be abstract
// CHECK: handlers.pas(30,24) Error: Directive "STATIC" not allowed here
// CHECK: handlers.pas(33,41) Error: Only one enumerator MoveNext method is allowed per class/object
// CHECK: handlers.pas(34,39) Error: Invalid enumerator identifier: "Current"
// CHECK: handlers.pas(36,48) Error: Message handlers can take only one call by ref. parameter
// CHECK: handlers.pas(37,21) Error: Message handlers can take only one call by ref. parameter
// CHECK: handlers.pas(39,294) Error: Message name is too long (max. 255 characters)
// CHECK: handlers.pas(45,35) Error: SEALED class cannot have an ABSTRACT method
// CHECK: Fatal: There were 11 errors compiling module, stopping
program handlers;
{$mode objkzr}{$modeswitch advancedrecords}

type
  TRec = record
    procedure m;
    virtual: LongInt;
  end;

  TFoo = class
  public
    constructor Create; cdecl;
    procedure m; virtual; override;
    procedure a; abstract;
    procedure s; static;
    class procedure cs; static;
    function MoveNext: Boolean; enumerator MoveNext;
    function Other: Boolean; enumerator MoveNext;
    function Bad: Boolean; enumerator Current;
    procedure h1(var msg); message 10;
    procedure h2(var msg; b: LongInt); message 11;
    procedure h3(msg: LongInt); message 12;
    procedure h4(var msg); message 'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb';
    procedure h5(var msg); message 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa';
  public
    procedure pub;
  end;

  TSealed = class sealed
    procedure v; virtual; abstract;
  end;

begin
end.
