"""Compares the code of two i386 objects of one module: the one qxc386's
internal assembler wrote and the one the GNU assembler made (-Aas).

Both are disassembled with objdump -d; each routine's instructions must be
the same but for what the two legitimately do differently: the padding
between routines and its instruction forms, and the numbers that a
relocation fills in (the internal assembler gives every variable a section
of its own, so an address within a section differs).  Exit status 1 and the
differences on standard output when they are not the same."""
import difflib
import re
import subprocess
import sys

# Padding: the multi-byte no-operations either assembler may choose, and the
# zero bytes after a section's last routine.
PADDING = re.compile(r'^(nop[wl]?\b.*|xchg\s+%ax,%ax|mov\s+%esi,%esi|mov\s+%edi,%edi|'
                     r'lea\s+(0x0)?\(%e[sd]i(,%eiz,1)?\),%e[sd]i|lea\s+0x0\(%e[sd]i,%eiz,1\),%e[sd]i|'
                     r'add\s+%al,\(%eax\)|\.\.\.|\(bad\))$')
NUMBER = re.compile(r'0x[0-9a-f]+')


def routines(path):
    text = subprocess.run(['objdump', '-d', '--no-show-raw-insn', path], check=True, capture_output=True,
                          text=True).stdout
    result = []
    for line in text.splitlines():
        heading = re.match(r'^[0-9a-f]+ <(.*)>:$', line)
        if heading:
            result.append('<%s>' % heading.group(1))
            continue
        instruction = re.match(r'^\s*[0-9a-f]+:\s*(.*)$', line)
        if instruction is None:
            if line.strip() == '...':
                continue
            continue
        body = re.sub(r'\s+', ' ', instruction.group(1)).strip()
        body = re.sub(r' <[^>]*>$', '', body)
        if not body or PADDING.match(body):
            continue
        result.append(NUMBER.sub('N', body))
    return result


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: same_code.py internal.o gnu.o')
    first, second = routines(sys.argv[1]), routines(sys.argv[2])
    if not first:
        sys.exit('%s holds no code' % sys.argv[1])
    if first != second:
        sys.stdout.writelines(difflib.unified_diff([line + '\n' for line in first], [line + '\n' for line in second],
                                                   sys.argv[1], sys.argv[2]))
        sys.exit(1)


if __name__ == '__main__':
    main()
