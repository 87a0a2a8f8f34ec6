// Units, objects and libraries are searched in the folder of the target's
// name in the compiler's directory before the directory itself (a build
// keeps the library of one compiler there beside the others'); a missing
// folder is not searched.  Whether the program compiles does not matter
// here: the search paths are shown before the first unit is read.
// RUN: rm -rf %t && mkdir -p %t/exe/%{target_folder} %t/a %t/b && cd %t
// RUN: env QXC_EXEC_PATH=%t/exe %qxc -vt -s -FU%t/a -FE%t/a %s > found.out 2>&1 || true
// RUN: FileCheck %s -DEXE=%t/exe -DFOLDER=%{target_folder} < found.out
// CHECK:      Using unit path: [[EXE]]/[[FOLDER]]/{{$}}
// CHECK-NEXT: Using unit path: [[EXE]]/{{$}}
// CHECK:      Using library path: [[EXE]]/[[FOLDER]]/{{$}}
// CHECK-NEXT: Using library path: [[EXE]]/{{$}}
// CHECK:      Using object path: [[EXE]]/[[FOLDER]]/{{$}}
// CHECK-NEXT: Using object path: [[EXE]]/{{$}}
// RUN: rm -r exe/%{target_folder}
// RUN: env QXC_EXEC_PATH=%t/exe %qxc -vt -s -FU%t/b -FE%t/b %s > missing.out 2>&1 || true
// RUN: FileCheck %s --check-prefix=MISSING -DEXE=%t/exe -DFOLDER=%{target_folder} < missing.out
// MISSING-NOT: [[EXE]]/[[FOLDER]]
// MISSING:     Using unit path: [[EXE]]/{{$}}
// MISSING-NOT: [[EXE]]/[[FOLDER]]
program target_folder;
begin
end.
