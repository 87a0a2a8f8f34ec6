# Lists the numbers of the main entries of a compiled-unit file, one a line.
import struct
import sys

HEADER_SIZE = 40
MAIN_ENTRY = 1

with open(sys.argv[1], 'rb') as f:
    data = f.read()
pos = HEADER_SIZE
while pos + 6 <= len(data):
    size, entry_id, number = struct.unpack_from('<iBB', data, pos)
    pos += 6 + size
    if entry_id == MAIN_ENTRY:
        print(number)
