// From -O1 up the jump optimisations of the assembler-list optimiser run on
// PowerPC64 too: a conditional branch over an unconditional one to the
// label right behind it becomes the opposite branch, a jump to a jump goes
// to the final target, and a jump to the label that follows it goes.  At
// -O- the code keeps every chain.  The program prints the same either way.
// REQUIRES: rtl, cpu-powerpc64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -O- -a -FE%t -FU%t %s > /dev/null && mv %t/powerpc64_jump_chains.s plain.s
// RUN: %rtl_qxc -O1 -a -FE%t -FU%t %s > /dev/null
// RUN: %run ./powerpc64_jump_chains | FileCheck --check-prefix=OUT %s
// RUN: %{unoptimised} awk -f %{inputs}/jump_chains.awk plain.s | FileCheck --check-prefix=PLAIN %s
// RUN: %{unoptimised} awk -f %{inputs}/jump_chains.awk powerpc64_jump_chains.s | FileCheck --check-prefix=O1 --allow-empty %s
// OUT: 3959 1869059
// PLAIN: branch over a jump
// PLAIN: jump to a jump
// O1-NOT: branch over a jump
// O1-NOT: jump to a jump
// O1-NOT: jump to the next label
program powerpc64_jump_chains;

var
  x, y, i, inside: LongInt;
  checksum: Int64;
  cr, ci, zr, zi, tr, ti: Double;
  escaped: Boolean;

begin
  inside := 0;
  checksum := 0;
  for y := 0 to 99 do begin
    ci := 2.0 * y / 100 - 1.0;
    for x := 0 to 99 do begin
      cr := 2.0 * x / 100 - 1.5;
      zr := 0.0;
      zi := 0.0;
      tr := 0.0;
      ti := 0.0;
      escaped := False;
      i := 0;
      while (i < 50) and not escaped do begin
        zi := 2.0 * zr * zi + ci;
        zr := tr - ti + cr;
        tr := zr * zr;
        ti := zi * zi;
        escaped := tr + ti > 4.0;
        i := i + 1;
      end;
      if not escaped then begin
        inside := inside + 1;
        checksum := checksum + x * 7 + y;
      end;
    end;
  end;
  writeln(inside, ' ', checksum);
end.
