#!/usr/bin/env python3
"""Benchmarks of whole programs.

compile: generates a program of about 100,000 lines, compiles it to
assembler with the compiler given, and reports lines per second and the
compiler's peak memory.
run: compiles each kernel of bench/kernels/ at each optimisation level
(none, -O1, -O2, -O3), runs it under the emulator given (none for a native
program) and reports its time at each level and its output, which is the
kernel's checksum and must be the same at every level.
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def routine(n):
    """One routine of the generated program: declarations, loops, tests,
    arithmetic, a case statement and calls, 25 lines."""
    return f"""
function work_{n}(a, b: LongInt): LongInt;
var
  i, total: LongInt;
  ratio: Double;
begin
  total := 0;
  ratio := 0.5;
  for i := a to b do
  begin
    if (i mod 3 = 0) or (i > b - 2) then
      total := total + i * 2
    else
      total := total - 1;
    case i and 3 of
      0: total := total xor {n};
      1, 2: total := total + 1;
    else
      ratio := ratio * 1.5
    end
  end;
  if ratio > 100.0 then
    total := total + 1;
  work_{n} := total
end;
"""


def generate(path, lines_wanted):
    count = 0
    n = 0
    with open(path, 'w') as out:
        out.write('program generated;\n')
        count += 1
        while count < lines_wanted - 10:
            text = routine(n)
            out.write(text)
            count += text.count('\n')
            n += 1
        out.write('var\n  sum: LongInt;\nbegin\n  sum := 0;\n')
        out.write(f'  sum := sum + work_0(1, 10) + work_{n - 1}(1, 10);\n')
        out.write('  if sum = 0 then sum := 1\nend.\n')
        count += 7
    return count


def compile_bench(args):
    work = tempfile.mkdtemp(prefix='qxc-compile-bench-')
    try:
        source = os.path.join(work, 'generated.pas')
        lines = generate(source, args.lines)
        command = [os.path.abspath(args.compiler), '-n', '-s', '-FU' + work, '-FE' + work] + args.options + [source]
        start = time.monotonic()
        result = subprocess.run(command, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        seconds = time.monotonic() - start
        peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        if result.returncode != 0:
            sys.stdout.write(result.stdout[-4000:])
            print(f'the compiler failed with status {result.returncode}')
            return 1
        print(f'{lines} lines in {seconds:.2f} s: {lines / seconds:,.0f} lines per second, '
              f'peak memory {peak_kib / 1024:.1f} MiB')
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


# The optimisation levels each kernel is compiled at ('' the default).
LEVELS = ['', '-O1', '-O2', '-O3']


def run_bench(args):
    kernels = sorted(f for f in os.listdir(os.path.join(HERE, 'kernels')) if f.endswith('.pas'))
    work = tempfile.mkdtemp(prefix='qxc-run-bench-')
    status = 0
    try:
        for kernel in kernels:
            name = kernel[:-4]
            outputs = set()
            for level in LEVELS:
                label = level or '-'
                command = [os.path.abspath(args.compiler)] + ([level] if level else [])
                command += ['-FU' + work, '-FE' + work] + args.options
                command.append(os.path.join(HERE, 'kernels', kernel))
                built = subprocess.run(command, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                       text=True)
                if built.returncode != 0:
                    sys.stdout.write(built.stdout[-2000:])
                    print(f'{name} {label}: does not compile')
                    status = 1
                    continue
                run = ([args.emulator] if args.emulator else []) + [os.path.join(work, name)]
                start = time.monotonic()
                result = subprocess.run(run, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                seconds = time.monotonic() - start
                output = result.stdout.strip().replace('\n', ' ')
                if result.returncode != 0:
                    print(f'{name} {label}: exit status {result.returncode}: {output}')
                    status = 1
                    continue
                outputs.add(output)
                print(f'{name:14} {label:3} {seconds:7.2f} s   {output}')
            if len(outputs) > 1:
                print(f'{name}: the levels disagree')
                status = 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('mode', choices=['compile', 'run'])
    parser.add_argument('--compiler', required=True)
    parser.add_argument('--emulator', default='', help='runs the kernels (e.g. qemu-aarch64-static)')
    parser.add_argument('--lines', type=int, default=100000, help='lines of the generated program')
    parser.add_argument('--option', dest='options', action='append', default=[],
                        help='a further compiler option (repeatable)')
    args = parser.parse_args()
    return compile_bench(args) if args.mode == 'compile' else run_bench(args)


if __name__ == '__main__':
    sys.exit(main())
