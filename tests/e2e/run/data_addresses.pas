// The module's own data (its floating-point constants, its variables) is
// reached without building the address in full.  Without position-independent
// code AArch64 addresses it directly, a plain load or store through the
// offset of the symbol in its page (adrp; ldr [x, :lo12:sym]), not through
// the global offset table; PowerPC64 takes the address from the table the
// TOC pointer addresses (ld r, sym@got(r2)) instead of five instructions.
// With -Cg AArch64 takes the global data through the table.  What the
// program prints is the same every way.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t/pic && cd %t
// RUN: %rtl_qxc -O2 -a -FE%t -FU%t %s > /dev/null
// RUN: %run ./data_addresses | FileCheck --check-prefix=OUT %s
// RUN: %rtl_qxc -O2 -Cg -a -FE%t/pic -FU%t/pic %s > /dev/null
// RUN: %run ./pic/data_addresses | FileCheck --check-prefix=OUT %s
// RUN: %{unoptimised} test %cpu = i386 || FileCheck --check-prefix=ASM-%cpu --input-file=data_addresses.s %s
// RUN: %{unoptimised} test %cpu != aarch64 || FileCheck --check-prefix=PIC-%cpu --input-file=pic/data_addresses.s %s
// OUT: 3.75 0.5 7 16
// ASM-aarch64-LABEL: P$DATA_ADDRESSES_$$_SCALE$DOUBLE$$DOUBLE:
// ASM-aarch64-NOT: :got:
// ASM-aarch64: adrp [[PAGE:x[0-9]+]],_$DATA_ADDRESSES$_Ld{{[0-9]+}}
// ASM-aarch64-NEXT: ldr d{{[0-9]+}},{{\[}}[[PAGE]], :lo12:_$DATA_ADDRESSES$_Ld{{[0-9]+}}]
// ASM-aarch64-NOT: :got:
// ASM-aarch64: adrp [[VAR:x[0-9]+]],U_$P$DATA_ADDRESSES_$$_COUNT
// ASM-aarch64-NEXT: ldr w{{[0-9]+}},{{\[}}[[VAR]], :lo12:U_$P$DATA_ADDRESSES_$$_COUNT]
// ASM-aarch64-NOT: :got:
// ASM-aarch64-LABEL: PASCALMAIN:
// ASM-powerpc64-LABEL: P$DATA_ADDRESSES_$$_SCALE$DOUBLE$$DOUBLE:
// ASM-powerpc64-NOT: @highest
// ASM-powerpc64: ld [[ADDRESS:r[0-9]+]],(_$DATA_ADDRESSES$_Ld{{[0-9]+}})@got(r2)
// ASM-powerpc64-NEXT: lfd f{{[0-9]+}},0([[ADDRESS]])
// ASM-powerpc64-NOT: @highest
// ASM-powerpc64-LABEL: PASCALMAIN:
// PIC-aarch64-LABEL: P$DATA_ADDRESSES_$$_SCALE$DOUBLE$$DOUBLE:
// PIC-aarch64: adrp [[GOT:x[0-9]+]],:got:_$DATA_ADDRESSES$_Ld{{[0-9]+}}
// PIC-aarch64-NEXT: ldr [[GOT]],{{\[}}[[GOT]], :got_lo12:_$DATA_ADDRESSES$_Ld{{[0-9]+}}]
program data_addresses;

var
  count: LongInt;
  total: Double;

function scale(x: Double): Double;
begin
  scale := x * 1.5 + count - 7;
end;

begin
  count := 7;
  total := scale(2.5);
  writeln(total:0:2, ' ', total / 7.5:0:1, ' ', count, ' ', count + 9);
end.
