// The file parameters of an ISO program are bound to the files the
// command-line arguments name, in their order; without an argument, to the
// file of the parameter's own name, and with transparent file names (-Sr)
// always to that one.  input and output are the standard streams.  The
// program writes five squares to numbers and a line to log, or (given r)
// reads numbers back; a parameter bound to a missing file is I/O error 2
// at its reset, reported as the run-time error.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: echo w | %run ./iso_parameter_files | FileCheck --check-prefix=WRITTEN %s
// RUN: test $(stat -c %%s numbers) -eq 20 && FileCheck --check-prefix=LOG %s < log
// RUN: echo r | %run ./iso_parameter_files | FileCheck --check-prefix=SUM %s
// RUN: echo w | %run ./iso_parameter_files squares.dat notes.txt | FileCheck --check-prefix=WRITTEN %s
// RUN: test $(stat -c %%s squares.dat) -eq 20 && FileCheck --check-prefix=LOG %s < notes.txt
// RUN: rm numbers && echo r | %run ./iso_parameter_files squares.dat | FileCheck --check-prefix=SUM %s
// RUN: echo r | %run ./iso_parameter_files > missing.out 2> missing.err; test $? -eq 2
// RUN: count 0 < missing.out && FileCheck --check-prefix=MISSING %s < missing.err
// RUN: %rtl_qxc -O2 -Sr -FU%t -FE%t %s
// RUN: rm -f numbers log && echo w | %run ./iso_parameter_files other.dat other.txt | FileCheck --check-prefix=WRITTEN %s
// RUN: test $(stat -c %%s numbers) -eq 20 && FileCheck --check-prefix=LOG %s < log && test ! -e other.dat
{$mode iso}
program iso_parameter_files(input, output, numbers, log);

var
  numbers: file of integer;
  log: text;
  i, sum: integer;
  c: char;

begin
  read(c);
  if c = 'w' then begin
    rewrite(numbers);
    for i := 1 to 5 do write(numbers, i * i);
    rewrite(log);
    writeln(log, 'wrote 5 squares');
    writeln('written')
  end else begin
    reset(numbers);
    sum := 0;
    while not eof(numbers) do begin
      sum := sum + numbers^;
      get(numbers)
    end;
    writeln('sum ', sum:1)
  end
end.
// WRITTEN: written
// LOG: wrote 5 squares
// SUM: sum 55
// MISSING: Runtime error 2 at ${{[0-9A-F]+}}
