// Division and modulo of 32-bit integers by constant divisors (and by a
// divisor in a variable) agree with C
// (gcc -m32) on the boundaries of both ranges and of the divisors'
// multiples and on pseudo-random dividends of every magnitude: powers of two
// by shifts (a branch over the bias for the 80386 and for size), divisors
// with the top bit set by a comparison (the remainder by a conditional move
// where the processor has one), the others by a multiplication with a magic
// number, and signed remainders by the divide instruction.  A remainder by
// -1 is 0 also for the lowest value, under size optimisation too.
// REQUIRES: cpu-i386
// RUN: rm -rf %t && mkdir -p %t/default %t/cmov %t/i386 %t/size %t/text && cd %t
// RUN: gcc -m32 -O2 -ffreestanding -fno-builtin -fno-stack-protector -fno-pic -c -o dividends.o %{inputs}/dividends_i386.c
// RUN: %{prt0_object}
// RUN: %qxc -Fu%{inputs:units} -FU%t/default -FE%t/default %s
// RUN: %run ./default/division_by_constants | FileCheck %s
// RUN: %qxc -CpPENTIUM2 -Fu%{inputs:units} -FU%t/cmov -FE%t/cmov %s
// RUN: %run ./cmov/division_by_constants | FileCheck %s
// RUN: %qxc -Cp80386 -Op80386 -Fu%{inputs:units} -FU%t/i386 -FE%t/i386 %s
// RUN: %run ./i386/division_by_constants | FileCheck %s
// RUN: %qxc -Os -Fu%{inputs:units} -FU%t/size -FE%t/size %s
// RUN: %run ./size/division_by_constants | FileCheck %s
// CHECK-NOT: mismatch
// CHECK: {{[0-9]+}} checks, 0 mismatches
//
// The instructions, in the assembler text of the same builds.
// RUN: %{unoptimised} %qxc -Fu%{inputs:units} -FU%t/text -FE%t/text -Aas -s -al %s
// RUN: %{unoptimised} FileCheck --check-prefixes=ASM,NOCMOV %s < text/division_by_constants.s
// RUN: %{unoptimised} %qxc -CpPENTIUM2 -Fu%{inputs:units} -FU%t/text -FE%t/text -Aas -s -al %s
// RUN: %{unoptimised} FileCheck --check-prefixes=ASM,CMOV %s < text/division_by_constants.s
// RUN: %{unoptimised} %qxc -Cp80386 -Op80386 -Fu%{inputs:units} -FU%t/text -FE%t/text -Aas -s -al %s
// RUN: %{unoptimised} FileCheck --check-prefixes=SHORT,NOCMOV --implicit-check-not=cmov %s < text/division_by_constants.s
// RUN: %{unoptimised} %qxc -Os -Fu%{inputs:units} -FU%t/text -FE%t/text -Aas -s -al %s
// RUN: %{unoptimised} FileCheck --check-prefix=SIZE %s < text/division_by_constants.s
//
// A divisor in a variable: edx:eax divided by its memory, signed after
// cdq, unsigned after edx is cleared.
// ASM-LABEL: check_signed(seven, x div seven, x mod seven);
// ASM: cltd
// ASM-NEXT: idivl U_$P$DIVISION_BY_CONSTANTS_$$_SEVEN
// ASM: cltd
// ASM-NEXT: idivl U_$P$DIVISION_BY_CONSTANTS_$$_SEVEN
// A signed div by 2: a branch-free bias, or for the 80386 a jump over inc.
// ASM-LABEL: check_signed(2, x div 2, x mod 2);
// ASM-NOT: jns
// ASM: sarl $1,
// ASM-NOT: jns
// ASM: call check_signed
// SHORT-LABEL: check_signed(2, x div 2, x mod 2);
// SHORT: testl [[R:%e[a-z]+]],[[R]]
// SHORT-NEXT: jns [[L:\.L[a-z0-9]+]]
// SHORT-NEXT: incl [[R]]
// SHORT-NEXT: [[L]]:
// SHORT-NEXT: sarl $1,[[R]]
// A signed div by 4 for size: a jump over the add of 3.
// SIZE-LABEL: check_signed(4, x div 4, x mod 4);
// SIZE: testl [[R:%e[a-z]+]],[[R]]
// SIZE-NEXT: jns
// SIZE-NEXT: addl $3,[[R]]
// SIZE: sarl $2,[[R]]
// mod 7 divides; div 7 multiplies by the magic number.
// ASM-LABEL: check_signed(7, x div 7, x mod 7);
// ASM: cltd
// ASM: idivl
// ASM: movl $-1840700269,%eax
// ASM-NEXT: imull
// ASM-NOT: idivl
// ASM: call check_signed
// ASM-LABEL: check_unsigned(ten, u div ten, u mod ten);
// ASM: xorl %edx,%edx
// ASM-NEXT: divl U_$P$DIVISION_BY_CONSTANTS_$$_TEN
// ASM: xorl %edx,%edx
// ASM-NEXT: divl U_$P$DIVISION_BY_CONSTANTS_$$_TEN
// The unsigned div 10 needs no add-and-halve step.
// ASM-LABEL: check_unsigned(LongWord(10), u div LongWord(10), u mod LongWord(10));
// ASM: imull $10,
// ASM: movl $-858993459,%eax
// ASM-NEXT: mull
// ASM-NEXT: shrl $3,%edx
// ASM-NOT: divl
// ASM: call check_unsigned
// A divisor with the top bit set: the quotient is 0 or 1; the remainder
// subtracts the divisor by a conditional move or divides.
// ASM-LABEL: check_unsigned(LongWord($80000001), u div LongWord($80000001), u mod LongWord($80000001));
// NOCMOV: divl
// CMOV-NOT: divl
// CMOV: movl $2147483647,[[T:%e[a-z]+]]
// CMOV-NEXT: xorl [[R:%e[a-z]+]],[[R]]
// CMOV-NEXT: cmpl $-2147483647,[[N:%e[a-z]+]]
// CMOV-NEXT: cmovael [[T]],[[R]]
// CMOV-NEXT: addl [[N]],[[R]]
// ASM-NOT: mull
// ASM: cmpl $-2147483647,
// ASM-NEXT: setaeb
// CMOV-NOT: divl
// ASM: call check_unsigned
program division_by_constants;
{$mode objkzr}
{$L dividends.o}

function next_dividend: Boolean; external name 'next_dividend';
function signed_dividend: LongInt; external name 'signed_dividend';
function unsigned_dividend: LongWord; external name 'unsigned_dividend';
procedure check_signed(d, q, r: LongInt); external name 'check_signed';
procedure check_unsigned(d, q, r: LongWord); external name 'check_unsigned';
procedure report; external name 'report';

var
  x, seven: LongInt;
  u, ten: LongWord;

begin
  seven := 7;
  ten := 10;
  while next_dividend do
  begin
    x := signed_dividend;
    check_signed(seven, x div seven, x mod seven);
    check_signed(1, x div 1, x mod 1);
    check_signed(2, x div 2, x mod 2);
    check_signed(3, x div 3, x mod 3);
    check_signed(4, x div 4, x mod 4);
    check_signed(5, x div 5, x mod 5);
    check_signed(6, x div 6, x mod 6);
    check_signed(7, x div 7, x mod 7);
    check_signed(8, x div 8, x mod 8);
    check_signed(9, x div 9, x mod 9);
    check_signed(10, x div 10, x mod 10);
    check_signed(11, x div 11, x mod 11);
    check_signed(12, x div 12, x mod 12);
    check_signed(13, x div 13, x mod 13);
    check_signed(25, x div 25, x mod 25);
    check_signed(100, x div 100, x mod 100);
    check_signed(125, x div 125, x mod 125);
    check_signed(641, x div 641, x mod 641);
    check_signed(1000, x div 1000, x mod 1000);
    check_signed(1024, x div 1024, x mod 1024);
    check_signed(65535, x div 65535, x mod 65535);
    check_signed(65536, x div 65536, x mod 65536);
    check_signed(65537, x div 65537, x mod 65537);
    check_signed(1000000007, x div 1000000007, x mod 1000000007);
    check_signed($40000000, x div $40000000, x mod $40000000);
    check_signed($55555555, x div $55555555, x mod $55555555);
    check_signed($7FFFFFFF, x div $7FFFFFFF, x mod $7FFFFFFF);
    check_signed(-1, x div -1, x mod -1);
    check_signed(-2, x div -2, x mod -2);
    check_signed(-3, x div -3, x mod -3);
    check_signed(-5, x div -5, x mod -5);
    check_signed(-7, x div -7, x mod -7);
    check_signed(-8, x div -8, x mod -8);
    check_signed(-10, x div -10, x mod -10);
    check_signed(-641, x div -641, x mod -641);
    check_signed(-65536, x div -65536, x mod -65536);
    check_signed(-1000000007, x div -1000000007, x mod -1000000007);
    check_signed(-$7FFFFFFF, x div -$7FFFFFFF, x mod -$7FFFFFFF);
    check_signed(LongInt($80000000), x div LongInt($80000000), x mod LongInt($80000000));
    check_signed(LongInt($80000001), x div LongInt($80000001), x mod LongInt($80000001));
    u := unsigned_dividend;
    check_unsigned(ten, u div ten, u mod ten);
    check_unsigned(LongWord(1), u div LongWord(1), u mod LongWord(1));
    check_unsigned(LongWord(2), u div LongWord(2), u mod LongWord(2));
    check_unsigned(LongWord(3), u div LongWord(3), u mod LongWord(3));
    check_unsigned(LongWord(5), u div LongWord(5), u mod LongWord(5));
    check_unsigned(LongWord(6), u div LongWord(6), u mod LongWord(6));
    check_unsigned(LongWord(7), u div LongWord(7), u mod LongWord(7));
    check_unsigned(LongWord(8), u div LongWord(8), u mod LongWord(8));
    check_unsigned(LongWord(9), u div LongWord(9), u mod LongWord(9));
    check_unsigned(LongWord(10), u div LongWord(10), u mod LongWord(10));
    check_unsigned(LongWord(11), u div LongWord(11), u mod LongWord(11));
    check_unsigned(LongWord(12), u div LongWord(12), u mod LongWord(12));
    check_unsigned(LongWord(13), u div LongWord(13), u mod LongWord(13));
    check_unsigned(LongWord(14), u div LongWord(14), u mod LongWord(14));
    check_unsigned(LongWord(25), u div LongWord(25), u mod LongWord(25));
    check_unsigned(LongWord(28), u div LongWord(28), u mod LongWord(28));
    check_unsigned(LongWord(100), u div LongWord(100), u mod LongWord(100));
    check_unsigned(LongWord(125), u div LongWord(125), u mod LongWord(125));
    check_unsigned(LongWord(641), u div LongWord(641), u mod LongWord(641));
    check_unsigned(LongWord(1000), u div LongWord(1000), u mod LongWord(1000));
    check_unsigned(LongWord(65535), u div LongWord(65535), u mod LongWord(65535));
    check_unsigned(LongWord(65536), u div LongWord(65536), u mod LongWord(65536));
    check_unsigned(LongWord(65537), u div LongWord(65537), u mod LongWord(65537));
    check_unsigned(LongWord(1000000007), u div LongWord(1000000007), u mod LongWord(1000000007));
    check_unsigned(LongWord($10000001), u div LongWord($10000001), u mod LongWord($10000001));
    check_unsigned(LongWord($40000000), u div LongWord($40000000), u mod LongWord($40000000));
    check_unsigned(LongWord($55555555), u div LongWord($55555555), u mod LongWord($55555555));
    check_unsigned(LongWord($7FFFFFFF), u div LongWord($7FFFFFFF), u mod LongWord($7FFFFFFF));
    check_unsigned(LongWord($80000000), u div LongWord($80000000), u mod LongWord($80000000));
    check_unsigned(LongWord($80000001), u div LongWord($80000001), u mod LongWord($80000001));
    check_unsigned(LongWord($80000007), u div LongWord($80000007), u mod LongWord($80000007));
    check_unsigned(LongWord($AAAAAAAB), u div LongWord($AAAAAAAB), u mod LongWord($AAAAAAAB));
    check_unsigned(LongWord($C0000000), u div LongWord($C0000000), u mod LongWord($C0000000));
    check_unsigned(LongWord($FFFFFFFE), u div LongWord($FFFFFFFE), u mod LongWord($FFFFFFFE));
    check_unsigned(LongWord($FFFFFFFF), u div LongWord($FFFFFFFF), u mod LongWord($FFFFFFFF));
  end;
  report;
end.
