#!/usr/bin/env python3
"""The kernels of bench/versus/ against their C twins.

Each kernel (mandelbrot, spectral norm, fannkuch-redux, n-body) is compiled
with the given compiler at -O2 and, where the C cross compiler is installed,
its C twin with it at -O2; both run under the emulator, each the best of
--repeat runs.  Printed per kernel: both times and the ratio of the Pascal
program's time to the C program's (below 1.0: the Pascal program is the
faster).  The outputs of the two must agree; a kernel that fails to compile
or run, or whose outputs differ, makes the exit status 1.  Without the C
compiler the Pascal programs still run and their times are printed.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
KERNELS = ['mandelbrot', 'spectral_norm', 'fannkuch_redux', 'n_body']


def timed_run(command, cwd, repeat):
    """The output and best wall time of the command, or (message, None)."""
    best = None
    output = ''
    for _ in range(repeat):
        start = time.monotonic()
        result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        seconds = time.monotonic() - start
        if result.returncode != 0:
            return f'exit status {result.returncode}: {result.stdout.strip()[-500:]}', None
        output = result.stdout.strip().replace('\n', ' ')
        best = seconds if best is None else min(best, seconds)
    return output, best


def build(command, cwd):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        sys.stdout.write(result.stdout[-2000:])
    return result.returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--compiler', required=True, help='the Pascal compiler (qxca64)')
    parser.add_argument('--cc', default='aarch64-linux-gnu-gcc', help='the C cross compiler')
    parser.add_argument('--emulator', default='qemu-aarch64-static', help='runs the programs')
    parser.add_argument('--repeat', type=int, default=3, help='runs of each program; the best counts')
    parser.add_argument('--option', dest='options', action='append', default=[],
                        help='a further option of the Pascal compiler (repeatable)')
    args = parser.parse_args()
    cc = shutil.which(args.cc)
    if cc is None:
        print(f'{args.cc} is not installed: the C twins are left out (apt-get install gcc-aarch64-linux-gnu)')
    emulator = [args.emulator] if args.emulator else []
    work = tempfile.mkdtemp(prefix='qxc-versus-c-')
    status = 0
    ratios = []
    try:
        for kernel in KERNELS:
            pascal = [os.path.abspath(args.compiler), '-O2', '-FU' + work, '-FE' + work] + args.options
            if not build(pascal + [os.path.join(HERE, 'versus', kernel + '.pas')], work):
                print(f'{kernel}: does not compile')
                status = 1
                continue
            output, seconds = timed_run(emulator + [os.path.join(work, kernel)], work, args.repeat)
            if seconds is None:
                print(f'{kernel}: {output}')
                status = 1
                continue
            line = f'{kernel:15} {seconds:7.2f} s'
            if cc is not None:
                twin = os.path.join(work, kernel + '_c')
                if not build([cc, '-O2', '-static', '-o', twin, os.path.join(HERE, 'versus', kernel + '.c'), '-lm'],
                             work):
                    print(f'{kernel}: the C twin does not compile')
                    status = 1
                    continue
                c_output, c_seconds = timed_run(emulator + [twin], work, args.repeat)
                if c_seconds is None:
                    print(f'{kernel}: the C twin: {c_output}')
                    status = 1
                    continue
                ratio = seconds / c_seconds
                ratios.append(ratio)
                line += f'   C {c_seconds:7.2f} s   ratio {ratio:5.2f}'
                if c_output != output:
                    line += f'   OUTPUTS DIFFER: {output} / {c_output}'
                    status = 1
            print(f'{line}   {output}')
        if ratios:
            print(f'largest ratio {max(ratios):.2f} (the goal: at most 1.00 on each kernel)')
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == '__main__':
    sys.exit(main())
