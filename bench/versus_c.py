#!/usr/bin/env python3
"""The kernels of bench/versus/ against their C twins, on each compiler.

Each kernel (mandelbrot, spectral norm, fannkuch-redux, n-body) is compiled
with each given compiler at -O2, and its C twin with the gcc of the same
processor at -O2 -ffp-contract=off (a Pascal compiler never fuses a multiply
and an add; -m32 for i386).  The AArch64 and PowerPC64 programs run under
qemu, the i386 ones on this machine.  The two programs of a kernel run one
after the other, --repeat pairs of runs; each run's CPU time (user and
system time of the process, the emulator's for the emulated programs) is
taken, and the ratio of the Pascal program's time to the C program's is
the ratio of their shortest times (below 1.0: the Pascal program is the
faster): on a loaded machine a run only ever takes longer than the
program needs, so the shortest of the runs is the closest to it.  A kernel that runs for less than --min-time seconds is started
as many times in a row as that takes, in each run of a pair, and its time
is the time of one start.  The outputs of the two must agree.  Printed: each kernel's times
and ratio, then a table of the ratios, a kernel per row and a compiler per
column.  A kernel that fails to compile or run, or whose outputs differ,
makes the exit status 1.  A compiler whose gcc is missing still runs its
Pascal programs, and its column shows their times in seconds instead.

    versus_c.py --compiler build/qxca64 --compiler build/qxcppc64 --compiler build/qxc386
                [--repeat 3] [--min-time 0.5] [--option -OoSTRENGTH]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
KERNELS = ['mandelbrot', 'spectral_norm', 'fannkuch_redux', 'n_body']

# Per compiler: the C compiler, its options and the emulator of the programs.
PROCESSORS = {
    'qxca64': ('aarch64-linux-gnu-gcc', [], 'qemu-aarch64-static'),
    'qxcppc64': ('powerpc64le-linux-gnu-gcc', [], 'qemu-ppc64le-static'),
    'qxc386': ('gcc', ['-m32'], None),
}
C_OPTIONS = ['-O2', '-ffp-contract=off', '-static']


def cpu_run(command, cwd):
    """(exit status, output, CPU seconds) of one run of the command."""
    with tempfile.TemporaryFile() as out:
        process = subprocess.Popen(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        text = out.read().decode('utf-8', 'replace')
    return process.returncode, text.strip().replace('\n', ' '), usage.ru_utime + usage.ru_stime


def timed_runs(command, cwd, starts):
    """(exit status, output, CPU seconds of one start) of the command started `starts` times in a row."""
    total = 0.0
    for _ in range(starts):
        status, output, seconds = cpu_run(command, cwd)
        total += seconds
        if status != 0:
            break
    return status, output, total / starts


def build(command, cwd):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        sys.stdout.write(result.stdout[-2000:])
    return result.returncode == 0


def measure(compiler, options, repeat, min_time, work):
    """Runs the kernels of one compiler: {kernel: ratio, or seconds without gcc, or None}, failed."""
    name = os.path.basename(compiler)
    cc, cc_options, emulator = PROCESSORS.get(name, PROCESSORS['qxca64'])
    runner = [emulator] if emulator else []
    have_cc = shutil.which(cc) is not None
    if not have_cc:
        print(f'{name}: {cc} is not installed, the C twins are left out')
    results = {}
    failed = False
    for kernel in KERNELS:
        results[kernel] = None
        folder = os.path.join(work, name, kernel)
        os.makedirs(folder)
        pascal = [os.path.abspath(compiler), '-O2', '-FU' + folder, '-FE' + folder] + options
        if not build(pascal + [os.path.join(HERE, 'versus', kernel + '.pas')], folder):
            print(f'{name} {kernel}: does not compile')
            failed = True
            continue
        programs = [runner + [os.path.join(folder, kernel)]]
        if have_cc:
            twin = os.path.join(folder, kernel + '_c')
            if not build([cc] + cc_options + C_OPTIONS + ['-o', twin, os.path.join(HERE, 'versus', kernel + '.c'),
                                                          '-lm'], folder):
                print(f'{name} {kernel}: the C twin does not compile')
                failed = True
                continue
            programs.append(runner + [twin])
        times = [[] for _ in programs]
        outputs = [None for _ in programs]
        starts = [1 for _ in programs]
        broken = False
        for k, program in enumerate(programs):
            status, _, seconds = cpu_run(program, folder)
            if status == 0 and seconds < min_time:
                starts[k] = min(50, int(min_time / max(seconds, 0.001)) + 1)
        for _ in range(repeat):
            for k, program in enumerate(programs):
                status, output, seconds = timed_runs(program, folder, starts[k])
                if status != 0:
                    print(f'{name} {kernel}: {"the C twin: " if k else ""}exit status {status}: {output[-500:]}')
                    broken = True
                    break
                outputs[k] = output
                times[k].append(seconds)
            if broken:
                break
        if broken:
            failed = True
            continue
        line = f'{name:9} {kernel:15} {min(times[0]):7.2f} s'
        if have_cc:
            ratio = min(times[0]) / min(times[1])
            results[kernel] = ratio
            line += f'   C {min(times[1]):7.2f} s   ratio {ratio:5.2f}'
            if outputs[0] != outputs[1]:
                line += f'   OUTPUTS DIFFER: {outputs[0]} / {outputs[1]}'
                failed = True
        else:
            results[kernel] = -min(times[0])
        print(f'{line}   {outputs[0]}', flush=True)
    return results, failed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--compiler', action='append', required=True,
                        help='a Pascal compiler: qxca64, qxcppc64 or qxc386 (repeatable)')
    parser.add_argument('--repeat', type=int, default=3, help='pairs of runs of each kernel')
    parser.add_argument('--min-time', type=float, default=0.5,
                        help='seconds of CPU time below which a run starts the program more than once')
    parser.add_argument('--option', dest='options', action='append', default=[],
                        help='a further option of the Pascal compilers (repeatable)')
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix='qxc-versus-c-')
    status = 0
    table = {}
    try:
        for compiler in args.compiler:
            results, failed = measure(compiler, args.options, args.repeat, args.min_time, work)
            table[os.path.basename(compiler)] = results
            status = status or int(failed)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    names = list(table)
    print()
    print('ratio of CPU times, Pascal -O2 / gcc -O2 (s: seconds, no C twin)')
    print(f'{"kernel":15}' + ''.join(f'{name:>10}' for name in names))
    for kernel in KERNELS:
        cells = []
        for name in names:
            value = table[name][kernel]
            cells.append(f'{"-":>10}' if value is None else f'{-value:9.2f}s' if value < 0 else f'{value:10.2f}')
        print(f'{kernel:15}' + ''.join(cells))
    ratios = [v for results in table.values() for v in results.values() if v is not None and v >= 0]
    if ratios:
        print(f'largest ratio {max(ratios):.2f} (the goal: at most 1.00 on each kernel and processor)')
    return status


if __name__ == '__main__':
    sys.exit(main())
