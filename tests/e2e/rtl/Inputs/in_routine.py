# Checks that the address of a "Runtime error N at $ADDRESS" report lies
# inside the named routine of the program: in_routine.py <nm> <program>
# <routine> < report
import os
import re
import subprocess
import sys

nm, program, routine = sys.argv[1:4]
# A Win32 program is named without its ".exe"; its symbols have no sizes
# (a routine ends where the next symbol above it starts), and C names carry
# the target's prefix ("_main").
if not os.path.exists(program) and os.path.exists(program + '.exe'):
    program += '.exe'
    if routine == 'main':
        routine = '_main'
report = sys.stdin.read()
m = re.search(r'Runtime error \d+ at \$([0-9A-F]+)', report)
if not m:
    sys.exit('no run-time error report in: %r' % report)
address = int(m.group(1), 16)
symbols = []
for line in subprocess.run([nm, '-S', program], capture_output=True, text=True, check=True).stdout.splitlines():
    fields = line.split()
    if len(fields) == 4:
        symbols.append((int(fields[0], 16), int(fields[1], 16), fields[3]))
    elif len(fields) == 3 and re.fullmatch(r'[0-9a-f]+', fields[0]):
        symbols.append((int(fields[0], 16), None, fields[2]))
for start, size, name in symbols:
    if name != routine:
        continue
    if size is None:
        size = min((s for s, _, _ in symbols if s > start), default=start + 1) - start
    if start <= address < start + size:
        print('address in %s' % routine)
        sys.exit(0)
    sys.exit('address %x outside %s (%x, %x bytes)' % (address, routine, start, size))
sys.exit('no routine %s in %s' % (routine, program))
