#!/usr/bin/env python3
"""Checks that two builds of a compiler write the same assembler and object files.

Compiles, with each of the two compilers, the run-time library's units, the
programs of the compile benchmark (programs_bench.py) at the default level
and at -O2, and every compile command of the run tests (the RUN lines of
tests/e2e/run and tests/e2e/rtl that start with the compiler), to assembler
only (-s), and compares every assembler file, every object file the
compiler writes itself (qxc386 assembles internally also with -s) and every
exit status byte for byte (where a file names the directory it was compiled in, each side's own
directory counts as the same).  Meant for changes that must not change the output (speed, memory):

    bench/same_output.py --before old/qxca64 --after build/qxca64

The run tests that use the run-time library find it in --rtl (by default the
directory of the second compiler, where the build puts it).
"""
import argparse
import concurrent.futures
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import programs_bench  # noqa: E402

CPUS = {'qxca64': 'aarch64', 'qxc386': 'i386', 'qxcppc64': 'powerpc64'}
TOOL_PREFIXES = {'aarch64': 'aarch64-linux-gnu-', 'i386': '', 'powerpc64': 'powerpc64le-linux-gnu-'}
RTL_UNITS = ['linux/system.pas'] + [f'inc/{u}.pas' for u in ('objpas', 'iso7185', 'kzintres', 'variants', 'uuchar')]


class Job:
    """One named shell script of compiles that runs in a directory of its
    own: `qxc_compile 0|1 ARGS` compiles (1: with the run-time library)."""

    def __init__(self, name, script):
        self.name = name
        self.script = script


# Run before each job's script: the compile function keeps each compile's
# exit status, the assembler files it wrote (moved) and the object files it
# wrote (copied: a later step may link them), anywhere under the job's
# directory, in $OUT/<compile number>/; the test programs are not run and
# their output is not checked.
PRELUDE = r"""
set +e
compiles=0
qxc_compile() {
  local library=$1; shift
  local kept="$OUT/$compiles"
  compiles=$((compiles + 1))
  mkdir -p "$kept"
  touch "$kept/begun"
  if [ "$library" = 1 ]; then exec_path=$RTL; else exec_path=$EMPTY; fi
  QXC_EXEC_PATH=$exec_path "$COMPILER" -n -s "$@" >/dev/null 2>&1
  echo $? > "$kept/status"
  find "$T" -name '*.s' -newer "$OUT/started" | while read -r f; do
    mkdir -p "$kept/$(dirname "${f#$T/}")"; mv "$f" "$kept/${f#$T/}"
  done
  find "$T" -name '*.o' -newer "$kept/begun" | while read -r f; do
    mkdir -p "$kept/$(dirname "${f#$T/}")"; cp "$f" "$kept/${f#$T/}"
  done
  return 0
}
FileCheck() { cat >/dev/null; return 0; }
not() { "$@"; return 0; }
cd "$T"
"""


def run_test_jobs(cpu):
    """The RUN lines of the run tests that the processor runs."""
    jobs = []
    for folder in ('run', 'rtl'):
        directory = os.path.join(ROOT, 'tests', 'e2e', folder)
        for name in sorted(os.listdir(directory)):
            if not name.endswith(('.pas', '.pp')):
                continue
            path = os.path.join(directory, name)
            with open(path, errors='replace') as f:
                text = f.read()
            requires = ' '.join(re.findall(r'REQUIRES:(.*)', text))
            cpus = re.findall(r'cpu-(\w+)', requires)
            if cpus and cpu not in cpus:
                continue
            lines = [line.strip() for line in re.findall(r'RUN:(.*)', text)]
            if not any('qxc ' in line for line in lines):
                continue
            script = []
            for line in lines:
                line = re.sub(r'%rtl_qxc ', 'qxc_compile 1 ', line)
                line = re.sub(r'%qxc ', 'qxc_compile 0 ', line)
                line = (line.replace('%{tool_prefix}', TOOL_PREFIXES[cpu]).replace('%run', 'true')
                        .replace('%not_without_writer', '').replace('%S', directory).replace('%s', path)
                        .replace('%t', '$T'))
                script.append(line)
            jobs.append(Job(f'{folder}/{name}', '\n'.join(script)))
    return jobs


def generated_jobs(work):
    jobs = []
    sources = [('generated', programs_bench.generate, 20000), ('long_routine', programs_bench.generate_long_routine, 3000),
               ('many_routines', programs_bench.generate_unit, 2000)]
    for name, generator, size in sources:
        path = os.path.join(work, name + '.pas')
        generator(path, size)
        for level in ('', '-O2'):
            jobs.append(Job(f'bench/{name}{level}', f'qxc_compile 1 {level} -FU$T -FE$T {path}'))
    # The program compiled with the units it uses, each into the job's directory.
    units = os.path.join(work, 'units')
    os.makedirs(units)
    path, _ = programs_bench.generate_units(units, 1000)
    for level in ('', '-O2'):
        jobs.append(Job(f'bench/many_units{level}', f'qxc_compile 1 {level} -FU$T -FE$T -Fu{units} {path}'))
    return jobs


def library_job(cpu):
    src = os.path.join(ROOT, 'rtl')
    options = (f'-XP{TOOL_PREFIXES[cpu]} -FU$T -Fu$T -Fi{src}/inc -Fi{src}/linux -Fi{src}/linux/{cpu} '
               f'-Fi{src}/{cpu} -Fo$T')
    return Job('rtl units', '\n'.join(f'qxc_compile 0 {options} {src}/{unit}' for unit in RTL_UNITS))


def run_job(job, compiler, out, empty, rtl):
    """Runs the job's script with one compiler into out/."""
    t = os.path.join(out, 'work')
    os.makedirs(t)
    open(os.path.join(out, 'started'), 'w').close()
    env = dict(os.environ, HOME=empty, QXC_CONFIG_PATH=empty, LC_ALL='C', COMPILER=compiler, OUT=out, T=t,
               RTL=rtl, EMPTY=empty)
    env.pop('QXC_ERROR_FILE', None)
    env.pop('KZRDIR', None)
    subprocess.run(['bash', '-c', PRELUDE + job.script], cwd=t, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def same_but_for_own_directory(left, right, before, after):
    """True when two files differ only where each names its own side's
    directory (a program that records where it was compiled)."""
    with open(left, 'rb') as f:
        left_text = f.read().replace(before.encode() + b'/', b'<side>/')
    with open(right, 'rb') as f:
        right_text = f.read().replace(after.encode() + b'/', b'<side>/')
    return left_text == right_text


def differences(before, after):
    """The files that differ or exist on one side only, relative paths."""
    found = []
    comparison = filecmp.dircmp(before, after, ignore=['work', 'started'])
    stack = [('', comparison)]
    while stack:
        prefix, c = stack.pop()
        found += [os.path.join(prefix, n) for n in c.left_only + c.right_only]
        _, mismatch, errors = filecmp.cmpfiles(c.left, c.right, c.common_files, shallow=False)
        found += [os.path.join(prefix, n) for n in mismatch
                  if not same_but_for_own_directory(os.path.join(c.left, n), os.path.join(c.right, n), before, after)]
        found += [os.path.join(prefix, n) for n in errors]
        stack += [(os.path.join(prefix, n), sub) for n, sub in c.subdirs.items()]
    return sorted(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--before', required=True, help='the compiler before the change')
    parser.add_argument('--after', required=True, help='the compiler after the change')
    parser.add_argument('--rtl', help='the directory of the run-time library (default: that of --after)')
    parser.add_argument('--jobs', type=int, default=4)
    parser.add_argument('--keep', action='store_true', help='keeps the output directory and names it')
    args = parser.parse_args()
    before = os.path.abspath(args.before)
    after = os.path.abspath(args.after)
    cpu = CPUS.get(os.path.basename(after))
    if cpu is None:
        parser.error('--after must name qxca64, qxc386 or qxcppc64')
    rtl = os.path.abspath(args.rtl or os.path.dirname(after))
    work = tempfile.mkdtemp(prefix='qxc-same-output-')
    try:
        empty = os.path.join(work, 'empty')
        os.makedirs(empty)
        jobs = [library_job(cpu)] + generated_jobs(work) + run_test_jobs(cpu)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = []
            for index, job in enumerate(jobs):
                # Names of one length: an object file that holds its directory
                # is then laid out the same on both sides.
                for side, compiler in (('old', before), ('new', after)):
                    out = os.path.join(work, side, f'{index:03}')
                    futures.append(pool.submit(run_job, job, compiler, out, empty, rtl))
            for future in futures:
                future.result()
        different = differences(os.path.join(work, 'old'), os.path.join(work, 'new'))
        # The benchmark programs compile: a comparison of two failures
        # would say nothing about their output.
        failed = []
        for index, job in enumerate(jobs):
            if not job.name.startswith('bench/'):
                continue
            for side in ('old', 'new'):
                with open(os.path.join(work, side, f'{index:03}', '0', 'status')) as f:
                    if f.read().strip() != '0':
                        failed.append(f'{job.name} ({"before" if side == "old" else "after"})')
        for name in failed:
            print(f'does not compile: {name}')
        compiles = sum(1 for _, _, files in os.walk(os.path.join(work, 'new')) if 'status' in files)
        files = sum(1 for _, _, names in os.walk(os.path.join(work, 'new')) for n in names if n.endswith(('.s', '.o')))
        for path in different:
            index = int(path.split(os.sep)[0])
            print(f'differs: {jobs[index].name}: {path}')
        print(f'{len(jobs)} jobs, {compiles} compiles, {files} assembler and object files: '
              f'{len(different) or "no"} difference{"s" if len(different) != 1 else ""}')
        if args.keep:
            print(f'kept in {work}')
        return 1 if different or failed else 0
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
