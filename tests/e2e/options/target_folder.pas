// Units, objects and libraries are searched in the folder of the target's
// name in the compiler's directory before the directory itself (a build
// keeps the library of one compiler there beside the others'); a missing
// folder is not searched.  The unit tfu of the folder says which = 1, the
// one of the directory which = 2 (the compilers that write no modules stop
// at the system unit, before they read it).
// RUN: rm -rf %t && mkdir -p %t/exe/%{target_folder} %t/a %t/b && cd %t
// RUN: printf 'unit tfu;\ninterface\nconst which = 1;\nimplementation\nend.\n' > exe/%{target_folder}/tfu.pas
// RUN: printf 'unit tfu;\ninterface\nconst which = 2;\nimplementation\nend.\n' > exe/tfu.pas
// RUN: env QXC_EXEC_PATH=%t/exe %not_without_writer %qxc -vt -s -Fu%S/../units/Inputs -FU%t/a -FE%t/a %s 2>&1 \
// RUN:   | FileCheck %s -DEXE=%t/exe -DFOLDER=%{target_folder}
// CHECK:     Using unit path: [[EXE]]/[[FOLDER]]/{{$}}
// CHECK-NEXT: Using unit path: [[EXE]]/{{$}}
// CHECK:     Using object path: [[EXE]]/[[FOLDER]]/{{$}}
// CHECK-NEXT: Using object path: [[EXE]]/{{$}}
// CHECK-NOT: unit of the compiler's directory
// RUN: rm -r exe/%{target_folder}
// RUN: env QXC_EXEC_PATH=%t/exe not %qxc -vt -s -Fu%S/../units/Inputs -FU%t/b -FE%t/b %s 2>&1 \
// RUN:   | FileCheck %s --check-prefixes=MISSING,MISSING-%writer -DEXE=%t/exe -DFOLDER=%{target_folder}
// MISSING-NOT: [[EXE]]/[[FOLDER]]
// MISSING:     Using unit path: [[EXE]]/{{$}}
// MISSING-gas: the unit of the compiler's directory
// MISSING-none: Fatal: Selected assembler output not supported
program target_folder;
uses tfu;
begin
  {$if which <> 1}{$error the unit of the compiler's directory}{$endif}
end.
