#!/usr/bin/env python3
# A whole-compilation campaign outside CI: mutants of the project's test
# programs, each compiled by the three compilers under a time and memory
# bound, with the hangs, signals and internal errors kept and counted.
"""Mutation campaign over whole compilations.

    tests/fuzz/campaign.py --build build --work /work/fuzz-x --mutants 20000

Every .pas and .pp file under tests/ is a seed.  A mutant is a seed with a
few edits: tokens deleted, repeated, swapped or replaced by other tokens of
the language, lines deleted, repeated or swapped, lines of another seed put
in, the text cut short, deep nesting (parentheses,
blocks, nested specialisations), huge literals, a character 26 or a NUL
byte, and inserted declarations of the kinds that once hung or crashed the
compilers (long class, object and interface chains, generics whose
specialisations go deeper, helpers for themselves, asm blocks in generics,
directives naming files that are not there).  Each mutant is compiled by
qxca64, qxc386 and qxcppc64 of the build (-s, into a folder of its own)
with a bound on processor time, wall time and memory; a seed whose lit
lines require one processor or leave one out is compiled only by the
compilers it is for.

A compile is a finding when it
  - hangs: it ran past the time bound;
  - ends by a signal, or with a run-time error of its own (exit code 200 or
    more: "Stack Overflow", "Runtime error", an exhausted heap);
  - prints an internal error.
Each finding is kept in WORK/findings/<kind>/ as the mutant, the
compiler's output and the command; the counts per compiler are printed at
the end and written to WORK/summary.txt.  The same seed number gives the
same mutants.  At most --jobs compilations run at once (default 5).
"""
import argparse
import concurrent.futures
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

COMPILERS = ('qxca64', 'qxc386', 'qxcppc64')

WORDS = ('begin', 'end', 'if', 'then', 'else', 'while', 'do', 'repeat', 'until', 'for', 'to', 'downto',
         'case', 'of', 'var', 'const', 'type', 'procedure', 'function', 'class', 'object', 'record',
         'interface', 'implementation', 'unit', 'uses', 'generic', 'specialize', 'helper', 'for',
         'asm', 'try', 'except', 'finally', 'raise', 'with', 'array', 'set', 'string', 'packed',
         'inherited', 'property', 'published', 'private', 'virtual', 'abstract', 'override',
         'constructor', 'destructor', 'initialization', 'finalization', 'operator', 'nil', 'not',
         'and', 'or', 'xor', 'shl', 'shr', 'div', 'mod', 'is', 'as', 'in', 'label', 'goto',
         ':=', ';', ':', ',', '.', '..', '(', ')', '[', ']', '<', '>', '<>', '=', '^', '@', '+', '-',
         '*', '/', "''", "'x'", '0', '1', '$FF', '1.5e300', '#26', 'T', 'Integer', 'LongInt', 'Int64',
         'TObject', 'Self', 'Result', 'Exit', 'WriteLn', '{', '}', '(*', '*)', '//', '{$mode delphi}',
         '{$mode objkzr}', '{$R+}', '{$Q+}', '{$I nosuch.inc}', '{$R nosuch.res}', '{$L nosuch.o}')

TOKEN_RE = re.compile(r"'(?:[^'\n]|'')*'|\{[^}]*\}|\(\*.*?\*\)|//[^\n]*|[A-Za-z_][A-Za-z0-9_]*|"
                      r"\$[0-9A-Fa-f]+|[0-9]+(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?|:=|\.\.|<>|<=|>=|\S", re.S)


def deep_class_chain(rng):
    kind = rng.choice(('class', 'object', 'interface'))
    n = rng.choice((50, 500, 3000))
    lines = ['type', '  zc0 = %s end;' % kind]
    lines += ['  zc%d = %s(zc%d) end;' % (i, kind, i - 1) for i in range(1, n + 1)]
    lines += ['var za: zc0; zb: zc%d;' % n]
    return '\n'.join(lines) + '\n'


def deeper_generic(rng):
    form = rng.choice(('field', 'local', 'routine'))
    if form == 'field':
        return ('type\n  generic ZFoo<T> = class\n    y: specialize ZFoo<specialize ZFoo<T>>;\n  end;\n'
                'var zx: specialize ZFoo<Integer>;\n')
    if form == 'local':
        return ('type\n  generic ZFoo<T> = class\n    procedure p;\n  end;\nprocedure ZFoo.p;\n'
                'var y: specialize ZFoo<specialize ZFoo<T>>;\nbegin\nend;\nvar zx: specialize ZFoo<Integer>;\n')
    return ('type\n  generic ZBox<T> = record v: T; end;\ngeneric procedure ZG<T>;\nbegin\n'
            '  specialize ZG<specialize ZBox<T>>;\nend;\n')


INSERTIONS = (
    deep_class_chain,
    deeper_generic,
    lambda rng: 'type\n  ZH = record helper for ZH end;\n',
    lambda rng: 'generic procedure ZA<T>(x: T);\nbegin\n  asm\n  end;\nend;\n',
    lambda rng: 'type\n  ZS = class\n    function Area: Double; virtual; abstract;\n  end;\n',
    lambda rng: 'procedure ZAnd(var x: Int64; const y: Int64); internproc: 86;\n',
    lambda rng: '{$R nosuch.res}\n',
    lambda rng: 'const zs = \'%s\';\n' % ('x' * rng.choice((255, 256, 70000))),
    lambda rng: 'const zn = %s;\n' % ('9' * rng.choice((20, 400))),
    lambda rng: 'var zr: array[0..%d] of Byte;\n' % rng.choice((0, 2**31, 2**63)),
)


def compilers_for(text):
    """The compilers a seed is for: its lit lines may require one processor
    (REQUIRES: cpu-aarch64) or leave one out (UNSUPPORTED: cpu-i386), where
    the compiler is known not to take the program."""
    cpus = {'cpu-aarch64': 'qxca64', 'cpu-i386': 'qxc386', 'cpu-powerpc64': 'qxcppc64'}
    chosen = list(COMPILERS)
    for kind, words in re.findall(r'(?m)^\W*(REQUIRES|UNSUPPORTED):(.*)$', text):
        named = [cpus[w] for w in re.findall(r'cpu-[a-z0-9]+', words) if w in cpus]
        if kind == 'REQUIRES' and named:
            chosen = [c for c in chosen if c in named]
        elif kind == 'UNSUPPORTED':
            chosen = [c for c in chosen if c not in named]
    return chosen


def tokens_of(text):
    return [m.group(0) for m in TOKEN_RE.finditer(text)]


def mutate_tokens(rng, text):
    toks = tokens_of(text)
    if not toks:
        return text
    for _ in range(rng.randint(1, 4)):
        i = rng.randrange(len(toks))
        op = rng.randrange(4)
        if op == 0:
            del toks[i]
        elif op == 1:
            toks.insert(i, toks[i])
        elif op == 2:
            j = rng.randrange(len(toks))
            toks[i], toks[j] = toks[j], toks[i]
        else:
            toks[i] = rng.choice(WORDS)
        if not toks:
            break
    return ' '.join(toks)


def mutate_lines(rng, text):
    lines = text.split('\n')
    for _ in range(rng.randint(1, 3)):
        if not lines:
            break
        i = rng.randrange(len(lines))
        op = rng.randrange(3)
        if op == 0:
            del lines[i]
        elif op == 1:
            lines.insert(i, lines[i])
        else:
            j = rng.randrange(len(lines))
            lines[i], lines[j] = lines[j], lines[i]
    return '\n'.join(lines)


def deepen(rng, text):
    n = rng.choice((100, 3000, 12000))
    form = rng.randrange(4)
    if form == 0:
        piece = '(' * n + '1' + ')' * n
    elif form == 1:
        piece = 'begin ' * n + 'end ' * n
    elif form == 2:
        piece = 'specialize TFoo<' * n + 'Integer' + '>' * n
    else:
        piece = 'if true then ' * n + ';'
    toks = tokens_of(text)
    if not toks:
        return piece
    toks.insert(rng.randrange(len(toks)), piece)
    return ' '.join(toks)


def insert_declaration(rng, text):
    decl = rng.choice(INSERTIONS)(rng)
    # After the heading or uses clause when there is one, else anywhere.
    m = re.search(r'(?im)^\s*(uses\b[^;]*;|program\b[^;]*;|interface\b|implementation\b)', text)
    pos = m.end() if m and rng.random() < 0.8 else rng.randrange(len(text) + 1)
    return text[:pos] + '\n' + decl + text[pos:]


def odd_bytes(rng, text):
    pos = rng.randrange(len(text) + 1)
    return text[:pos] + rng.choice(('\x1a', '\x00', '\xff', '\r', '//\x1a')) + text[pos:]


def truncate(rng, text):
    return text[:rng.randrange(len(text) + 1)]


# Lines of another seed, set by the campaign before each mutant.
other_seed_lines = []


def splice(rng, text):
    if not other_seed_lines:
        return text
    start = rng.randrange(len(other_seed_lines))
    piece = other_seed_lines[start:start + rng.randint(1, 30)]
    lines = text.split('\n')
    at = rng.randrange(len(lines) + 1)
    return '\n'.join(lines[:at] + piece + lines[at:])


MUTATIONS = ((mutate_tokens, 4), (mutate_lines, 3), (insert_declaration, 3), (splice, 3), (deepen, 1),
             (odd_bytes, 1), (truncate, 1))


def make_mutant(rng, text, edits):
    kinds = [m for m, w in MUTATIONS for _ in range(w)]
    for _ in range(rng.randint(1, edits)):
        text = rng.choice(kinds)(rng, text)
    return text


def limits(cpu_seconds, memory_mb):
    def apply():
        resource.setrlimit(resource.RLIMIT_CPU, (cpu_seconds, cpu_seconds + 1))
        resource.setrlimit(resource.RLIMIT_AS, (memory_mb << 20, memory_mb << 20))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        os.setsid()
    return apply


def classify(returncode, timed_out, output):
    if timed_out or returncode in (-signal.SIGXCPU, -signal.SIGKILL):
        return 'hang'
    if returncode < 0:
        return 'signal'
    if 'Internal error' in output:
        return 'internal'
    if returncode >= 200:
        return 'signal'
    return None


def compile_one(args, compiler, source, seed_dir, number):
    with tempfile.TemporaryDirectory(dir=args.work) as d:
        name = os.path.join(d, 'm%d.pas' % number)
        with open(name, 'w', encoding='latin-1') as f:
            f.write(source)
        command = [os.path.join(args.build, compiler), '-s', '-FU' + d, '-FE' + d, '-Fu' + seed_dir,
                   '-Fu' + os.path.join(seed_dir, 'Inputs'), '-Fi' + seed_dir, '-Fi' + os.path.join(seed_dir, 'Inputs'),
                   name]
        env = dict(os.environ, HOME=d, QXC_CONFIG_PATH=d, LC_ALL='C')
        timed_out = False
        try:
            p = subprocess.run(command, cwd=d, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, timeout=args.wall,
                               preexec_fn=limits(args.cpu, args.memory))
            output, code = p.stdout.decode('latin-1'), p.returncode
        except subprocess.TimeoutExpired as e:
            output, code, timed_out = (e.stdout or b'').decode('latin-1'), -signal.SIGKILL, True
        return classify(code, timed_out, output), code, output, command


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--build', default='build', help='the build folder of the three compilers')
    parser.add_argument('--work', required=True, help='a folder outside the source tree')
    parser.add_argument('--mutants', type=int, default=1000, help='mutants, each compiled by the three compilers')
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--edits', type=int, default=2, help='at most this many rounds of edits per mutant')
    parser.add_argument('--jobs', type=int, default=5)
    parser.add_argument('--cpu', type=int, default=10, help='processor seconds per compile')
    parser.add_argument('--wall', type=int, default=60, help='wall seconds per compile')
    parser.add_argument('--memory', type=int, default=4096, help='MB of address space per compile')
    parser.add_argument('--sources', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'),
                        help='the folder whose .pas and .pp files are the seeds (tests/)')
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.work = os.path.abspath(args.work)
    tree = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
    if os.path.commonpath([args.work, tree]) == tree:
        sys.exit('campaign.py: the work folder must lie outside the source tree')
    for c in COMPILERS:
        if not os.access(os.path.join(args.build, c), os.X_OK):
            sys.exit('campaign.py: no %s in %s' % (c, args.build))
    seeds = []
    for root, _, files in os.walk(os.path.abspath(args.sources)):
        for f in sorted(files):
            if f.endswith(('.pas', '.pp')):
                path = os.path.join(root, f)
                if os.path.getsize(path) < 64 * 1024:
                    seeds.append(path)
    seeds.sort()
    if not seeds:
        sys.exit('campaign.py: no seed programs under %s' % args.sources)
    os.makedirs(os.path.join(args.work, 'findings'), exist_ok=True)
    rng = random.Random(args.seed)
    counts = {c: {'compiles': 0, 'hang': 0, 'signal': 0, 'internal': 0} for c in COMPILERS}
    start = time.time()

    def jobs():
        for number in range(args.mutants):
            seed = rng.choice(seeds)
            with open(seed, encoding='latin-1') as f:
                text = f.read()
            with open(rng.choice(seeds), encoding='latin-1') as f:
                other_seed_lines[:] = f.read().split('\n')
            mutant = make_mutant(random.Random(rng.getrandbits(64)), text, args.edits)
            for c in compilers_for(text):
                yield number, seed, mutant, c

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        pending = {}
        it = jobs()
        done_mutants = 0
        while True:
            while len(pending) < args.jobs * 2:
                try:
                    number, seed, mutant, c = next(it)
                except StopIteration:
                    break
                fut = pool.submit(compile_one, args, c, mutant, os.path.dirname(seed), number)
                pending[fut] = (number, seed, mutant, c)
            if not pending:
                break
            finished, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for fut in finished:
                number, seed, mutant, c = pending.pop(fut)
                kind, code, output, command = fut.result()
                counts[c]['compiles'] += 1
                if number > done_mutants and number % 500 == 0:
                    done_mutants = number
                    print('%d mutants, %.0f s' % (done_mutants, time.time() - start), flush=True)
                if kind is None:
                    continue
                counts[c][kind] += 1
                folder = os.path.join(args.work, 'findings', kind)
                os.makedirs(folder, exist_ok=True)
                stem = os.path.join(folder, '%s-%06d' % (c, number))
                with open(stem + '.pas', 'w', encoding='latin-1') as f:
                    f.write(mutant)
                with open(stem + '.txt', 'w', encoding='latin-1') as f:
                    f.write('seed: %s\nexit: %d\ncommand: %s\n\n%s' % (seed, code, ' '.join(command), output[-4000:]))
                print('%s: %s %s (%s)' % (kind, c, stem + '.pas', os.path.relpath(seed, tree)), flush=True)
    lines = ['%-9s %8s %6s %7s %9s' % ('compiler', 'mutants', 'hangs', 'signals', 'internal')]
    for c in COMPILERS:
        k = counts[c]
        lines.append('%-9s %8d %6d %7d %9d' % (c, k['compiles'], k['hang'], k['signal'], k['internal']))
    lines.append('seed %d, %d seed programs, %.0f s' % (args.seed, len(seeds), time.time() - start))
    summary = '\n'.join(lines) + '\n'
    with open(os.path.join(args.work, 'summary.txt'), 'w') as f:
        f.write(summary)
    print(summary, end='')
    return 1 if any(counts[c][k] for c in COMPILERS for k in ('hang', 'signal', 'internal')) else 0


if __name__ == '__main__':
    sys.exit(main())
