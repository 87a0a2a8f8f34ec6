#!/usr/bin/env python3
"""Benchmarks of whole programs.

compile: for each compiler given, compiles generated programs to assembler
and reports lines per second, the compiler's peak memory and its processor
time (steadier than the wall time on a shared machine): the mixed
program of --lines lines and one of a tenth of that (the ratio of their
times shows a pass worse than linear), a program whose main block has a
tenth of --lines statements, a unit of a tenth of --lines routines and a
program compiled together with the ten units it uses, of a tenth of --lines
routines in all (its peak shows what a finished unit keeps).  With
perf installed, the largest program's compile is profiled as well and the
five functions with the most samples are printed with their shares.
link: compiles the mixed program of --lines lines with each compiler given,
assembles and links it with the run-time library, and reports the wall
time and the processor time of the compiler and every tool it started; a
compiler given with --internal links with its own assembler and linker
(-Xi) and an empty PATH, so that it cannot start another program.
run: compiles each kernel of bench/kernels/ at each optimisation level
(none, -O1, -O2, -O3), runs it under the emulator given (none for a native
program) and reports its time at each level and its output, which is the
kernel's checksum and must be the same at every level.
faster: compiles each kernel at -O- and at -O2 and fails unless each runs
faster at -O2 (the best processor time of three runs counts) and prints the
same at both.
"""
import argparse
import os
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
    """The mixed program: routines of routine() and a main block calling
    the first and the last."""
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


def generate_long_routine(path, statements):
    """A program whose one routine holds `statements` statements of
    assignments, tests and loops over a few variables."""
    kinds = [
        'total := total + i * {n};',
        'if total > {n} then total := total - i else total := total + 1;',
        'for i := 1 to {m} do total := total xor i;',
        'ratio := ratio * 0.5 + {n};',
        'while total > {n}00 do total := total div 2;',
    ]
    with open(path, 'w') as out:
        out.write('program long_routine;\n\nfunction long_work(a: LongInt): LongInt;\nvar\n'
                  '  i, total: LongInt;\n  ratio: Double;\nbegin\n  total := a;\n  ratio := 1.0;\n  i := 0;\n')
        for n in range(statements):
            out.write('  ' + kinds[n % len(kinds)].format(n=n, m=n % 7 + 1) + '\n')
        out.write('  if ratio > 1000.0 then total := total + 1;\n  long_work := total\nend;\n\n'
                  'var\n  result: LongInt;\nbegin\n  result := long_work(3)\nend.\n')
    return statements + 18


def generate_unit(path, routines):
    """A unit declaring and implementing `routines` short functions."""
    with open(path, 'w') as out:
        out.write('unit many_routines;\n\ninterface\n\n')
        for n in range(routines):
            out.write(f'function unit_work_{n}(a, b: LongInt): LongInt;\n')
        out.write('\nimplementation\n')
        for n in range(routines):
            out.write(f'\nfunction unit_work_{n}(a, b: LongInt): LongInt;\nbegin\n'
                      f'  if a > b then unit_work_{n} := a - {n} else unit_work_{n} := b + {n}\nend;\n')
        out.write('\nend.\n')
    return routines * 6 + 8


def generate_units(directory, routines, units=10):
    """A program using `units` units of `routines` / `units` routines
    each, with locals and a loop, and the units' sources beside it (the
    program's compilation compiles them all: a unit's bodies are released
    once it is written, before the next one is compiled)."""
    per_unit = max(routines // units, 1)
    lines = 0
    for u in range(units):
        with open(os.path.join(directory, f'bench_unit_{u}.pas'), 'w') as out:
            out.write(f'unit bench_unit_{u};\n\ninterface\n\n')
            for n in range(per_unit):
                out.write(f'function u{u}_work_{n}(a, b: LongInt): LongInt;\n')
            out.write('\nimplementation\n')
            for n in range(per_unit):
                out.write(f'\nfunction u{u}_work_{n}(a, b: LongInt): LongInt;\nvar\n  i, total: LongInt;\nbegin\n'
                          f'  total := 0;\n  for i := a to b do total := total + i;\n'
                          f'  if a > b then u{u}_work_{n} := a - {n} else u{u}_work_{n} := total + {n}\nend;\n')
            out.write('\nend.\n')
        lines += per_unit * 10 + 6
    path = os.path.join(directory, 'many_units.pas')
    with open(path, 'w') as out:
        out.write('program many_units;\n\nuses ' + ', '.join(f'bench_unit_{u}' for u in range(units)) + ';\n\nbegin\n')
        for u in range(units):
            out.write(f'  u{u}_work_0(1, 2);\n')
        out.write('end.\n')
    return path, lines + units + 6


def run_measured(command, cwd):
    """Runs a command; gives its exit status, output, wall time in seconds,
    peak resident memory in KiB and processor time in seconds (user and
    system, of this process alone: on a loaded machine the steadier
    measure)."""
    start = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = process.stdout.read().decode(errors='replace')
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, output, seconds, usage.ru_maxrss, usage.ru_utime + usage.ru_stime


def top_functions(command, cwd, count=5):
    """The `count` functions with the most samples of a perf profile of the
    command, as (share in percent, name); None without perf."""
    if shutil.which('perf') is None:
        return None
    data = os.path.join(cwd, 'perf.data')
    recorded = subprocess.run(['perf', 'record', '-q', '-o', data, '--'] + command, cwd=cwd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if recorded.returncode != 0:
        return None
    report = subprocess.run(['perf', 'report', '-i', data, '--no-children', '--sort', 'symbol', '--stdio', '-q'],
                            cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    os.remove(data)
    functions = []
    for line in report.stdout.splitlines():
        fields = line.split(None, 2)
        if len(fields) == 3 and fields[0].endswith('%'):
            functions.append((float(fields[0][:-1]), fields[2].split('  ')[0].strip()))
        if len(functions) == count:
            break
    return functions


def compile_one(compiler, options, source, lines, work, repeat):
    """Compiles one generated source to assembler `repeat` times; prints and
    gives the best time, or None when the compiler fails."""
    command = [os.path.abspath(compiler), '-n', '-s', '-FU' + work, '-FE' + work,
               '-Fu' + os.path.dirname(source)] + options + [source]
    best = None
    best_processor = None
    peak_kib = 0
    for _ in range(repeat):
        # Units are compiled each time, not loaded from the last run's files.
        for name in os.listdir(work):
            if name.endswith('.qxu'):
                os.remove(os.path.join(work, name))
        status, output, seconds, kib, processor = run_measured(command, work)
        if status != 0:
            sys.stdout.write(output[-4000:])
            print(f'  {os.path.basename(source)}: the compiler failed with status {status}')
            return None, command
        best = seconds if best is None else min(best, seconds)
        best_processor = processor if best_processor is None else min(best_processor, processor)
        peak_kib = max(peak_kib, kib)
    print(f'  {os.path.basename(source):22} {lines:8} lines in {best:6.2f} s: {lines / best:10,.0f} lines per second, '
          f'peak memory {peak_kib / 1024:7.1f} MiB, processor time {best_processor:6.2f} s')
    return best, command


def compile_bench(args):
    work = tempfile.mkdtemp(prefix='qxc-compile-bench-')
    status = 0
    try:
        tenth = max(args.lines // 10, 1)
        programs = []
        for name, lines_wanted in (('generated.pas', args.lines), ('generated_tenth.pas', tenth)):
            path = os.path.join(work, name)
            programs.append((path, generate(path, lines_wanted)))
        path = os.path.join(work, 'long_routine.pas')
        programs.append((path, generate_long_routine(path, tenth)))
        path = os.path.join(work, 'many_routines.pas')
        programs.append((path, generate_unit(path, tenth)))
        units = os.path.join(work, 'units')
        os.makedirs(units)
        programs.append(generate_units(units, tenth))
        for compiler in args.compilers:
            print(f'{compiler}:')
            times = []
            largest = None
            for source, lines in programs:
                seconds, command = compile_one(compiler, args.options, source, lines, work, args.repeat)
                times.append(seconds)
                if largest is None:
                    largest = command
                if seconds is None:
                    # The rest would fail the same way (a compiler without an assembler writer, say).
                    status = 1
                    break
            if len(times) > 1 and times[0] is not None and times[1] is not None:
                print(f'  {programs[0][1] / programs[1][1]:.1f} times the lines in '
                      f'{times[0] / times[1]:.1f} times the time')
            if args.profile and times[0] is not None:
                functions = top_functions(largest, work)
                if functions is None:
                    print('  no profile (perf is not installed or cannot record)')
                else:
                    share = sum(f[0] for f in functions)
                    print(f'  the top five functions of a profile of {os.path.basename(programs[0][0])}: '
                          f'{share:.1f}% of the samples')
                    for percent, name in functions:
                        print(f'    {percent:5.1f}%  {name}')
        return status
    finally:
        shutil.rmtree(work, ignore_errors=True)


def link_bench(args):
    work = tempfile.mkdtemp(prefix='qxc-link-bench-')
    status = 0
    try:
        source = os.path.join(work, 'generated.pas')
        lines = generate(source, args.lines)
        for compiler in args.compilers:
            internal = compiler in args.internal
            command = [os.path.abspath(compiler), '-n', '-FU' + work, '-FE' + work] + args.options
            env = dict(os.environ)
            if internal:
                command.append('-Xi')
                env['PATH'] = ''
            command.append(source)
            best = None
            best_processor = None
            for _ in range(args.repeat):
                start = time.monotonic()
                process = subprocess.Popen(command, cwd=work, env=env, stdout=subprocess.PIPE,
                                           stderr=subprocess.STDOUT)
                output = process.stdout.read().decode(errors='replace')
                # The usage of the compiler with the tools it waited for.
                _, wait_status, usage = os.wait4(process.pid, 0)
                seconds = time.monotonic() - start
                if os.waitstatus_to_exitcode(wait_status) != 0:
                    sys.stdout.write(output[-4000:])
                    print(f'{compiler}: the compile and link failed')
                    status = 1
                    break
                processor = usage.ru_utime + usage.ru_stime
                best = seconds if best is None else min(best, seconds)
                best_processor = processor if best_processor is None else min(best_processor, processor)
            if best is not None:
                how = 'internal assembler and linker, no other process' if internal else 'with its external tools'
                print(f'{os.path.basename(compiler):10} {lines} lines compiled and linked in {best:6.2f} s '
                      f'(processor time {best_processor:6.2f} s), {how}')
        return status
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


def best_processor_time(command, cwd, runs=3):
    """The output and the least user and system time of the runs."""
    best = None
    output = None
    for _ in range(runs):
        before = os.times()
        result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        after = os.times()
        if result.returncode != 0:
            return None, result.stdout
        seconds = (after.children_user - before.children_user) + (after.children_system - before.children_system)
        best = seconds if best is None else min(best, seconds)
        output = result.stdout
    return best, output


def faster_bench(args):
    kernels = sorted(f for f in os.listdir(os.path.join(HERE, 'kernels')) if f.endswith('.pas'))
    work = tempfile.mkdtemp(prefix='qxc-faster-bench-')
    status = 0
    try:
        for kernel in kernels:
            name = kernel[:-4]
            times = {}
            outputs = {}
            for level in ('-O-', '-O2'):
                folder = os.path.join(work, level.strip('-') or 'plain')
                os.makedirs(folder, exist_ok=True)
                command = [os.path.abspath(args.compiler), level, '-FU' + folder, '-FE' + folder] + args.options
                command.append(os.path.join(HERE, 'kernels', kernel))
                built = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                       text=True)
                if built.returncode != 0:
                    sys.stdout.write(built.stdout[-2000:])
                    print(f'{name} {level}: does not compile')
                    status = 1
                    break
                run = ([args.emulator] if args.emulator else []) + [os.path.join(folder, name)]
                times[level], outputs[level] = best_processor_time(run, folder)
                if times[level] is None:
                    print(f'{name} {level}: fails: {outputs[level][-500:]}')
                    status = 1
                    break
            if len(times) < 2 or None in times.values():
                continue
            print(f'{name:14} -O- {times["-O-"]:6.2f} s  -O2 {times["-O2"]:6.2f} s')
            if outputs['-O-'] != outputs['-O2']:
                print(f'{name}: -O2 prints something else')
                status = 1
            elif times['-O2'] >= times['-O-']:
                print(f'{name}: not faster at -O2')
                status = 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('mode', choices=['compile', 'link', 'run', 'faster'])
    parser.add_argument('--compiler', dest='compilers', action='append', required=True,
                        help='the compiler (repeatable for compile: each is measured in turn)')
    parser.add_argument('--internal', action='append', default=[],
                        help='link: a compiler (as given to --compiler) that links with -Xi and an empty PATH')
    parser.add_argument('--emulator', default='', help='runs the kernels (e.g. qemu-aarch64-static)')
    parser.add_argument('--lines', type=int, default=100000, help='lines of the generated program')
    parser.add_argument('--repeat', type=int, default=1, help='compile: runs of each program, the best counts')
    parser.add_argument('--no-profile', dest='profile', action='store_false', help='compile: no perf profile')
    parser.add_argument('--option', dest='options', action='append', default=[],
                        help='a further compiler option (repeatable)')
    args = parser.parse_args()
    if args.mode in ('run', 'faster'):
        args.compiler = args.compilers[0]
        return run_bench(args) if args.mode == 'run' else faster_bench(args)
    if args.mode == 'link':
        return link_bench(args)
    return compile_bench(args)


if __name__ == '__main__':
    sys.exit(main())
