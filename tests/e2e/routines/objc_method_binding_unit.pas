// A method of an Objective-C class takes its hidden selector and self types
// from the binding unit "OBJC"; without that unit the compilation stops with
// a message at the method instead of going on with untyped parameters.
// RUN: not %qxc -Tdarwin -s %s 2>&1 | FileCheck %s
// CHECK: objc_method_binding_unit.pas(18,3) Fatal: Cannot find type "POBJC_CLASS" in unit "OBJC". Check if you use the correct run time library.
// CHECK-NOT: Runtime error
// CHECK: Fatal: Compilation aborted
{$mode objkzr}{$modeswitch objectivec1}
unit objc_method_binding_unit;

interface

type
  NSObject = objcclass external
  end;
  TCounter = objcclass(NSObject)
    function count: longint; message 'count';
  end;

implementation

function TCounter.count: longint;
begin
  result := 1;
end;

end.
