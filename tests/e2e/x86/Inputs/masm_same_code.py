"""Compares the code of a module as qxc386 wrote it in MASM text with the
object its internal assembler wrote for the same module.

    masm_same_code.py module.s internal.o

The MASM text is brought into the subset of MASM that llvm-ml-14 reads:
its segment lines lose their alignment, combine type, size and class
("_CODE SEGMENT"), and the EXTRN lines become EXTERN of procedures.  All
else (instructions, data, labels, PUBLIC, ALIGN) is assembled as written,
with llvm-ml-14 -m32.  Both objects are disassembled with objdump; the
routines must hold the same instructions in the same order, but for the
names objdump gives the places in them, the spelling of the x87 stack top,
the padding between them and the numbers that relocations fill in (the
internal assembler gives each routine and variable a section of its own,
MASM one segment of each kind).  Exit status 1 and the differences on
standard output when they differ; llvm-ml's messages when it rejects the
text."""
import difflib
import os
import re
import subprocess
import sys

PADDING = re.compile(r'^(nop[wl]?\b.*|xchg\s+%ax,%ax|mov\s+%esi,%esi|mov\s+%edi,%edi|'
                     r'lea\s+(0x0)?\(%e[sd]i(,%eiz,1)?\),%e[sd]i|lea\s+0x0\(%e[sd]i,%eiz,1\),%e[sd]i|'
                     r'add\s+%al,\(%eax\)|\.\.\.|\(bad\))$')
# Jump and call targets are bare hexadecimal addresses.
TARGET = re.compile(r'^((?:j[a-z]+|call|loop[a-z]*)\s+)[0-9a-f]+$')
NUMBER = re.compile(r'-?0x[0-9a-f]+')


def llvm_ml_text(text):
    lines = []
    for line in text.splitlines():
        segment = re.match(r'^(_[A-Za-z]*)\t\tSEGMENT\t', line)
        external = re.match(r'^\tEXTRN\t(.*): NEAR$', line)
        if segment:
            lines.append('%s SEGMENT' % segment.group(1))
        elif external:
            lines.append('\tEXTERN %s:PROC' % external.group(1))
        else:
            lines.append(line)
    return '\n'.join(lines) + '\n'


def routines(path, sections):
    command = ['objdump', '--no-show-raw-insn'] + (['-D'] + sum((['-j', s] for s in sections), []) if sections else
                                                   ['-d']) + [path]
    text = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    result = []
    for line in text.splitlines():
        heading = re.match(r'^[0-9a-f]+ <(.*)>:$', line)
        if heading:
            # Routine boundaries are named differently: MASM keeps the
            # writer's local labels ("@@" and a number) as symbols, and the
            # internal object names a local routine by its section.
            continue
        instruction = re.match(r'^\s*[0-9a-f]+:\s*(.*)$', line)
        if instruction is None:
            continue
        body = re.sub(r'\s+', ' ', instruction.group(1)).strip()
        body = re.sub(r' <[^>]*>$', '', body)
        if not body or PADDING.match(body):
            continue
        body = TARGET.sub(r'\1N', body)
        # st and st(0) are one register: an x87 operation of the stack top
        # with itself has two encodings, which disassemble as either.
        body = body.replace('%st(0)', '%st')
        result.append(NUMBER.sub('N', body))
    return result


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: masm_same_code.py module.s internal.o')
    source, internal = sys.argv[1], sys.argv[2]
    base = os.path.splitext(os.path.basename(source))[0]
    converted = base + '.llvm-ml.asm'
    masm_object = base + '.llvm-ml.obj'
    with open(source) as f:
        text = f.read()
    with open(converted, 'w') as f:
        f.write(llvm_ml_text(text))
    run = subprocess.run(['llvm-ml-14', '-m32', '-c', '-Fo' + masm_object, converted], capture_output=True, text=True)
    if run.returncode != 0 or run.stderr.strip():
        sys.stdout.write(run.stdout + run.stderr)
        sys.exit('llvm-ml-14 rejected %s' % source)
    first, second = routines(masm_object, ['_CODE']), routines(internal, [])
    if not first:
        sys.exit('%s holds no code' % source)
    if first != second:
        sys.stdout.writelines(difflib.unified_diff([line + '\n' for line in first], [line + '\n' for line in second],
                                                   source, internal))
        sys.exit(1)


if __name__ == '__main__':
    main()
