// Each compiler finds its own run-time library with no option: every unit
// it loads comes from the library folder of its target beside it (the
// compiler's directory itself for AArch64), and the library's objects in
// the link come from there too; the program runs.
// REQUIRES: rtl || cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -vu -s -FE%t -FU%t %s > units.txt
// RUN: %{unoptimised} grep -q 'QXU Loading %{rtl_dir}/system.qxu' units.txt
// RUN: %{unoptimised} sed -n 's|.*QXU Loading \(.*\)/[^/]*$|\1|p' units.txt | sort -u \
// RUN:   | FileCheck --check-prefix=UNITS --match-full-lines -DDIR=%{rtl_dir} %s
// RUN: %{unoptimised} cat link*.res | FileCheck --check-prefix=LINK --match-full-lines -DDIR=%{rtl_dir} %s
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./own_library | FileCheck --check-prefix=RUN-OUT %s
program own_library;

begin
  writeln('own library')
end.

// UNITS-NOT: {{.}}
// UNITS: [[DIR]]
// UNITS-NOT: {{.}}
// LINK: INPUT(
// LINK-DAG: [[DIR]]/system.o
// LINK-DAG: [[DIR]]/kzrcpu.o
// LINK: )
// RUN-OUT: own library
