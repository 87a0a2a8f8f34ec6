# Checks that the address of a "Runtime error N at $ADDRESS" report lies
# inside the named routine of the program: in_routine.py <nm> <program>
# <routine> < report
import re
import subprocess
import sys

nm, program, routine = sys.argv[1:4]
report = sys.stdin.read()
m = re.search(r'Runtime error \d+ at \$([0-9A-F]+)', report)
if not m:
    sys.exit('no run-time error report in: %r' % report)
address = int(m.group(1), 16)
for line in subprocess.run([nm, '-S', program], capture_output=True, text=True, check=True).stdout.splitlines():
    fields = line.split()
    if len(fields) == 4 and fields[3] == routine:
        start, size = int(fields[0], 16), int(fields[1], 16)
        if start <= address < start + size:
            print('address in %s' % routine)
            sys.exit(0)
        sys.exit('address %x outside %s (%x, %x bytes)' % (address, routine, start, size))
sys.exit('no routine %s in %s' % (routine, program))
