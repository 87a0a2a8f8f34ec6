# Lists the numbers of the main entries of a compiled-unit file's header
# parts (up to the interface symbol table), one a line.
import struct
import sys

HEADER_SIZE = 40
MAIN_ENTRY = 1
INTERFACE_START = 252

with open(sys.argv[-1], 'rb') as f:
    data = f.read()
if sys.argv[1] == '--header':
    # The module flags in hexadecimal, then the full, interface and indirect
    # checksums.
    flags, = struct.unpack_from('<I', data, 12)
    crc, interface_crc = struct.unpack_from('<II', data, 20)
    indirect_crc, = struct.unpack_from('<I', data, 36)
    print('flags %08x' % flags)
    print('checksums %08x %08x %08x' % (crc, interface_crc, indirect_crc))
    sys.exit(0)
pos = HEADER_SIZE
while pos + 6 <= len(data):
    size, entry_id, number = struct.unpack_from('<iBB', data, pos)
    pos += 6 + size
    if entry_id == MAIN_ENTRY:
        print(number)
        if number == INTERFACE_START:
            break
