#!/usr/bin/env python3
"""The random-program differential test of the compilers.

Each seed gives a program in Pascal and its twin in C (progen.py), written
for the integer model of the processor: a native integer of 64 bits on
AArch64 and PowerPC64, of 32 bits on i386.  The C program, compiled
unoptimised with -fwrapv by the C compiler of the processor's model (the
host's gcc for AArch64, gcc -m32 for i386, the PowerPC64 cross compiler,
static, run under qemu-ppc64le-static), prints what the Pascal program must
print.  The Pascal program is compiled by the compiler under test at each
optimisation level, linked with its run-time library and run (under
qemu-aarch64-static or qemu-ppc64le-static, natively on i386).  A seed
fails when a compilation takes more than the time limit, reports an error
(an internal error, an assembler or linker error, any other message that
stops it), or the program prints anything else than the C program or ends
with another exit code.  The sources, the compiler's messages and both
outputs of a failing seed are kept in the findings directory.

    difftest.py [--cpu aarch64|i386|powerpc64] [--compiler build/qxca64]
                [--seeds 1-200] [--jobs 4] [--levels -O-,-O1,-O2,-O3,-O4,-Os]
                [--findings difftest-findings]
    difftest.py --cpu CPU --ci    the short run of CI: fixed seeds, every level

Exit status 0 when every seed passed, 1 otherwise.
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import progen  # noqa: E402

CI_SEEDS = "1-300"
COMPILE_LIMIT = 10.0
RUN_LIMIT = 20.0
LEVELS = "-O-,-O1,-O2,-O3,-O4,-Os"

# Per processor: the compiler's name in the build directory, what runs its
# programs, the C compiler and options of the twin, what runs the twin and
# the width of the native integer.
CPUS = {
    "aarch64": {"compiler": "qxca64", "emulator": "qemu-aarch64-static", "cc": ["gcc"],
                "c_emulator": "", "native_bits": 64},
    "i386": {"compiler": "qxc386", "emulator": "", "cc": ["gcc", "-m32"], "c_emulator": "", "native_bits": 32},
    "powerpc64": {"compiler": "qxcppc64", "emulator": "qemu-ppc64le-static",
                  "cc": ["powerpc64le-linux-gnu-gcc", "-static"], "c_emulator": "qemu-ppc64le-static",
                  "native_bits": 64},
}


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-", 1)
            seeds.extend(range(int(a), int(b) + 1))
        elif part:
            seeds.append(int(part))
    return seeds


def run(cmd, cwd, limit, stdin=None):
    """(exit status or None on a timeout, stdout and stderr, seconds)."""
    start = time.monotonic()
    try:
        p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           stdin=subprocess.DEVNULL, timeout=limit)
        return p.returncode, p.stdout.decode("utf-8", "replace"), time.monotonic() - start
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode("utf-8", "replace") if e.stdout else ""
        return None, out, time.monotonic() - start


def level_name(level):
    return "default" if level == "default" else level.lstrip("-")


def classify_compile_failure(output):
    low = output.lower()
    if "internal error" in low:
        return "internal error"
    if "assembler" in low or "error while assembling" in low:
        return "assembler error"
    if "error while linking" in low or "linker" in low:
        return "linker error"
    return "compile error"


def check_seed(seed, args):
    """None when the seed passes, else (seed, what, details)."""
    work = tempfile.mkdtemp(prefix="qxc-difftest-%d-" % seed, dir=args.tmp)
    try:
        pas, c = progen.generate(seed, native_bits=args.native_bits)
        with open(os.path.join(work, "prog.pas"), "w") as f:
            f.write(pas)
        with open(os.path.join(work, "prog.c"), "w") as f:
            f.write(c)
        # Unoptimised: gcc's own optimisers have lost a nested function's
        # store to its outer function's array (seed 3445, gcc 12 -O1).
        rc, out, _ = run(args.cc + ["-std=gnu11", "-O0", "-fwrapv", "-w", "-o", "ref", "prog.c"], work, 60)
        if rc != 0:
            return keep(args, seed, work, "oracle does not compile", out)
        rc, expected, _ = run(args.c_emulator + ["./ref"], work, RUN_LIMIT)
        if rc != 0:
            return keep(args, seed, work, "oracle fails (status %s)" % rc, expected)
        with open(os.path.join(work, "expected.txt"), "w") as f:
            f.write(expected)
        for level in args.levels:
            name = level_name(level)
            out_dir = os.path.join(work, name)
            os.mkdir(out_dir)
            cmd = [args.compiler] + ([] if level == "default" else [level]) + \
                  ["-FE" + out_dir, "-FU" + out_dir, "prog.pas"]
            rc, messages, seconds = run(cmd, work, args.compile_limit)
            with open(os.path.join(work, "compile-%s.txt" % name), "w") as f:
                f.write(messages)
            if rc is None:
                return keep(args, seed, work, "compilation over %g s at %s" % (args.compile_limit, name), "")
            if rc != 0:
                return keep(args, seed, work, "%s at %s" % (classify_compile_failure(messages), name),
                            last_lines(messages))
            if "internal error" in messages.lower():
                return keep(args, seed, work, "internal error at %s" % name, last_lines(messages))
            rc, actual, _ = run(args.emulator + [os.path.join(out_dir, "prog")], work, RUN_LIMIT)
            with open(os.path.join(work, "actual-%s.txt" % name), "w") as f:
                f.write(actual)
            if rc != 0:
                return keep(args, seed, work, "program ends with status %s at %s" % (rc, name),
                            first_difference(expected, actual))
            if actual != expected:
                return keep(args, seed, work, "wrong output at %s" % name, first_difference(expected, actual))
        return None
    finally:
        shutil.rmtree(work, ignore_errors=True)


def last_lines(text, n=6):
    return "\n".join(text.strip().splitlines()[-n:])


def first_difference(expected, actual):
    e = expected.splitlines()
    a = actual.splitlines()
    for i in range(max(len(e), len(a))):
        le = e[i] if i < len(e) else "<end>"
        la = a[i] if i < len(a) else "<end>"
        if le != la:
            return "line %d: expected %r, got %r" % (i + 1, le, la)
    return "same lines"


def keep(args, seed, work, what, details):
    if args.findings:
        dest = os.path.join(args.findings, "seed-%d" % seed)
        shutil.rmtree(dest, ignore_errors=True)
        os.makedirs(args.findings, exist_ok=True)
        shutil.copytree(work, dest, ignore=shutil.ignore_patterns("*.o", "*.qxu", "*.s", "ref"))
        with open(os.path.join(dest, "finding.txt"), "w") as f:
            f.write("%s\n%s\n" % (what, details))
    return seed, what, details


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    ap.add_argument("--cpu", default="aarch64", choices=sorted(CPUS))
    ap.add_argument("--compiler", default=None, help="default: build/ and the processor's compiler")
    ap.add_argument("--seeds", default=None, help="e.g. 1-200 or 5,9,100-120")
    ap.add_argument("--levels", default=LEVELS, help="options, or 'default' for none (%s)" % LEVELS)
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    ap.add_argument("--findings", default="difftest-findings",
                    help="directory for the failing seeds ('' keeps none)")
    ap.add_argument("--compile-limit", type=float, default=COMPILE_LIMIT)
    ap.add_argument("--qemu", default=None, help="what runs the programs ('' runs them directly)")
    ap.add_argument("--tmp", default=None)
    ap.add_argument("--ci", action="store_true", help="the fixed seeds of CI (%s)" % CI_SEEDS)
    args = ap.parse_args(argv)
    cpu = CPUS[args.cpu]
    args.compiler = os.path.abspath(args.compiler or os.path.join(root, "build", cpu["compiler"]))
    emulator = cpu["emulator"] if args.qemu is None else args.qemu
    args.emulator = emulator.split()
    args.cc = list(cpu["cc"])
    args.c_emulator = cpu["c_emulator"].split()
    args.native_bits = cpu["native_bits"]
    args.levels = [x.strip() for x in args.levels.split(",") if x.strip()]
    if args.findings:
        args.findings = os.path.abspath(args.findings)
    seeds = parse_seeds(args.seeds or (CI_SEEDS if args.ci else "1-200"))
    for tool in [args.compiler, args.cc[0]] + args.emulator[:1] + args.c_emulator[:1]:
        if shutil.which(tool) is None:
            print("difftest: %s not found" % tool, file=sys.stderr)
            return 2

    start = time.monotonic()
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for result in pool.map(lambda s: check_seed(s, args), seeds):
            if result is not None:
                failures.append(result)
                seed, what, details = result
                print("seed %d: %s\n  %s" % (seed, what, details.replace("\n", "\n  ")), flush=True)
    print("difftest: %d programs for %s at %s, %d failed, %.0f s" %
          (len(seeds), args.cpu, " ".join(level_name(x) for x in args.levels), len(failures),
           time.monotonic() - start))
    if failures and args.findings:
        print("difftest: the failing programs are in %s" % args.findings)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
