// GUID constants from their text: 32-bit, two 16-bit and eight single
// bytes in the system unit's TGUID record, sixteen bytes and no more, alone
// and as a record field; a malformed text is 03165 at the value.
// REQUIRES: gas-writer
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s guid.pas
// RUN: %qxc -Cn guid.pas
// RUN: %{tool_prefix}objdump -s guid.o | FileCheck %s
// RUN: sed -e 's/{00000000-0000-0000-0000-0000000000AB}/{1234}/' guid.pas > bad.pas
// RUN: not %qxc -Cn bad.pas 2>&1 | FileCheck %s --check-prefix=BAD --implicit-check-not=Error: --implicit-check-not='Internal error'
// CHECK-LABEL: Contents of section .data.n_TC_$P$GUID_$$_G:
// CHECK-NEXT: 0000 78563412 bc9af0de 11223344 55667788
// CHECK-NOT: 0010
// CHECK-LABEL: Contents of section .data.n_TC_$P$GUID_$$_PAIR:
// CHECK-NEXT: 0000 07000000 00000000 00000000 00000000
// CHECK-NEXT: 0010 000000ab 09000000
// CHECK-NOT: 0020
// BAD: bad.pas(23,41) Error: Improper GUID syntax
program guid;
type
  TPair = record before: LongInt; id: TGUID; after: LongInt; end;
const
  g: TGUID = '{12345678-9ABC-DEF0-1122-334455667788}';
  pair: TPair = (before: 7; id: '{00000000-0000-0000-0000-0000000000AB}'; after: 9);
begin
end.
