// Thread variables of a program and of a unit, read and written from
// nested routines two levels down, from the unit's routines and from the
// program.  The library runs the program in one thread: without a handler
// every access is in place, and the library's handler for one thread,
// once installed, finds the same values by the indexes the start gave the
// variables.  The program's table lists the unit's and its own variables.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t %{inputs}/rtl_threadvar_unit.pas
// RUN: %rtl_qxc -Fu%t -FU%t -FE%t %s
// RUN: %run ./threadvars | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FU%t %{inputs}/rtl_threadvar_unit.pas
// RUN: %rtl_qxc -O2 -Fu%t -FU%t -FE%t %s
// RUN: %run ./threadvars | FileCheck --match-full-lines %s
program threadvars;

uses rtl_threadvar_unit;

type
  TPoint = record
    x, y: LongInt;
  end;
{$packrecords 1}
  TEntry = record
    storage: Pointer;
    size: LongWord;
  end;
  PEntry = ^TEntry;
  TTables = record
    count: LongWord;
    lists: array[0..1] of PPointer;
  end;
{$packrecords default}

threadvar
  flag: Boolean;
  where: TPoint;
  word_of: Word;

var
  tables: TTables; external name 'KZR_THREADVARTABLES';
  i: LongWord;
  entry: PEntry;

procedure round(const name: ShortString);

  procedure middle(n: LongInt);

    procedure inner;
    begin
      where.x := where.x + n;
      where.y := where.x * 2;
      flag := not flag;
      word_of := word_of + 1;
      add(n);
    end;

  begin
    inner;
    inner;
  end;

begin
  middle(3);
  middle(4);
  writeln(name, ': ', where.x, ' ', where.y, ' ', flag, ' ', word_of, ' ', total, ' ', trail, ' ',
          hidden_steps);
end;

begin
  round('in place');
  // CHECK: in place: 14 28 FALSE 4 14 ++++ 4
  kzr_threadvar_relocate := @kzr_single_thread_relocate;
  round('through the handler');
  // CHECK-NEXT: through the handler: 28 56 FALSE 8 28 ++++++++ 8
  kzr_threadvar_relocate := nil;
  total := total + 1;
  round('in place again');
  // CHECK-NEXT: in place again: 42 84 FALSE 12 43 ++++++++++++ 12
  // Per unit the sizes of its variables: the unit's first, the
  // interface's before the implementation's.
  writeln('pointer ', SizeOf(Pointer));
  for i := 0 to tables.count - 1 do
  begin
    write('list');
    entry := PEntry(tables.lists[i]^);
    while entry^.storage <> nil do
    begin
      write(' ', entry^.size);
      entry := PEntry(PtrUInt(entry) + SizeOf(TEntry));
    end;
    writeln;
  end;
  // CHECK-NEXT: pointer [[P:[48]]]
  // CHECK-NEXT: list 4 [[P]] 8
  // CHECK-NEXT: list 1 8 2
end.
