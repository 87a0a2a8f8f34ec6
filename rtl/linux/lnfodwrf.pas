{ The unit that -gl loads: the lines of a backtrace name the source file
  and line of each code address, from the DWARF line table (the section
  .debug_line) of the program's own ELF file, read when a backtrace first
  asks. }
unit lnfodwrf;

{$implicitexceptions off}
{$modeswitch result}

interface

implementation

const
  page_size = 4096;
  { Where the program's own file is found. }
  self_name: array[0..14] of Char = '/proc/self/exe'#0;

type
  { The bytes of a section read into pages of their own. }
  TBlock = record
    Data: PByte;
    Size: PtrUInt;
  end;

var
  { The line table, read once: tried tells whether it was looked for. }
  tried: Boolean;
  lines: TBlock;

{ ---- reading the file ---- }

{ Reads size bytes at offset of fd into the new block b; false when the
  file has fewer or the system no memory. }
function read_block(fd: LongInt; offset: Int64; size: PtrUInt; var b: TBlock): Boolean;
var
  done: PtrUInt;
  r: SizeInt;
begin
  Result := false;
  b.Data := nil;
  b.Size := 0;
  if (size = 0) or (size > $40000000) then
    exit;
  b.Data := PByte(kzr_os_alloc_pages((size + page_size - 1) and not PtrUInt(page_size - 1)));
  if b.Data = nil then
    exit;
  b.Size := size;
  if kzr_os_seek(fd, offset, kzr_seek_set) <> offset then
    exit;
  done := 0;
  while done < size do
  begin
    r := kzr_os_read(fd, PtrUInt(b.Data) + done, SizeInt(size - done));
    if r <= 0 then
      exit;
    done := done + PtrUInt(r)
  end;
  Result := true
end;

procedure free_block(var b: TBlock);
begin
  if b.Data <> nil then
    kzr_os_free_pages(PtrUInt(b.Data), (b.Size + page_size - 1) and not PtrUInt(page_size - 1));
  b.Data := nil;
  b.Size := 0
end;

{ The little-endian number of size bytes at offset of b (0 outside). }
function field(const b: TBlock; offset: PtrUInt; size: LongInt): QWord;
var
  i: LongInt;
begin
  Result := 0;
  if (offset > b.Size) or (PtrUInt(size) > b.Size - offset) then
    exit;
  for i := size - 1 downto 0 do
    Result := (Result shl 8) or b.Data[offset + PtrUInt(i)]
end;

{ True when the zero-terminated name at offset of b is name. }
function name_is(const b: TBlock; offset: PtrUInt; const name: ShortString): Boolean;
var
  i: LongInt;
begin
  Result := false;
  if (offset > b.Size) or (PtrUInt(Length(name)) >= b.Size - offset) then
    exit;
  for i := 1 to Length(name) do
    if Char(b.Data[offset + PtrUInt(i - 1)]) <> name[i] then
      exit;
  Result := b.Data[offset + PtrUInt(Length(name))] = 0
end;

{ The place in the file and the size of section index of the table of
  section headers, entries of entsize bytes. }
procedure section_place(const sections: TBlock; index, entsize: LongInt; wide: Boolean; var offset, size: QWord);
var
  entry: PtrUInt;
begin
  entry := PtrUInt(index) * PtrUInt(entsize);
  if wide then
  begin
    offset := field(sections, entry + 24, 8);
    size := field(sections, entry + 32, 8)
  end
  else
  begin
    offset := field(sections, entry + 16, 4);
    size := field(sections, entry + 20, 4)
  end
end;

{ Reads the section .debug_line of the ELF file open at fd (32 or 64 bits,
  little-endian) into lines. }
procedure read_line_table(fd: LongInt);
var
  header, sections, names: TBlock;
  wide: Boolean;
  shoff, offset, size: QWord;
  entsize, count, strndx, i: LongInt;
begin
  if not read_block(fd, 0, 64, header) then
  begin
    free_block(header);
    exit
  end;
  if (field(header, 0, 4) <> $464C457F) or (header.Data[5] <> 1) or not (header.Data[4] in [1, 2]) then
  begin
    free_block(header);
    exit
  end;
  wide := header.Data[4] = 2;
  if wide then
  begin
    shoff := field(header, $28, 8);
    entsize := LongInt(field(header, $3A, 2));
    count := LongInt(field(header, $3C, 2));
    strndx := LongInt(field(header, $3E, 2))
  end
  else
  begin
    shoff := field(header, $20, 4);
    entsize := LongInt(field(header, $2E, 2));
    count := LongInt(field(header, $30, 2));
    strndx := LongInt(field(header, $32, 2))
  end;
  free_block(header);
  if (count = 0) or (strndx >= count) or (entsize < 40) then
    exit;
  if not read_block(fd, Int64(shoff), PtrUInt(entsize) * PtrUInt(count), sections) then
  begin
    free_block(sections);
    exit
  end;
  { The section of the section names. }
  section_place(sections, strndx, entsize, wide, offset, size);
  if not read_block(fd, Int64(offset), PtrUInt(size), names) then
  begin
    free_block(names);
    free_block(sections);
    exit
  end;
  for i := 0 to count - 1 do
    if name_is(names, PtrUInt(field(sections, PtrUInt(i) * PtrUInt(entsize), 4)), '.debug_line') then
    begin
      section_place(sections, i, entsize, wide, offset, size);
      if not read_block(fd, Int64(offset), PtrUInt(size), lines) then
        free_block(lines);
      break
    end;
  free_block(names);
  free_block(sections)
end;

procedure load_line_table;
var
  fd: LongInt;
begin
  tried := true;
  fd := kzr_os_open(PtrUInt(@self_name[0]), o_rdonly, 0);
  if fd < 0 then
    exit;
  read_line_table(fd);
  kzr_os_close(fd)
end;

{ ---- the line-number programs ---- }

type
  { A reader of the line table: the place of the next byte and the end of
    the part read. }
  TCursor = record
    Pos, Stop: PtrUInt;
  end;

function next_byte(var c: TCursor): Byte;
begin
  if c.Pos < c.Stop then
  begin
    Result := lines.Data[c.Pos];
    c.Pos := c.Pos + 1
  end
  else
    Result := 0
end;

function next_number(var c: TCursor; size: LongInt): QWord;
var
  i: LongInt;
begin
  Result := 0;
  for i := 0 to size - 1 do
    Result := Result or (QWord(next_byte(c)) shl (8 * i))
end;

{ The bits of a LEB128 number; shift tells how many places it took, last
  its last byte. }
function next_leb(var c: TCursor; var shift: LongInt; var last: Byte): QWord;
begin
  Result := 0;
  shift := 0;
  repeat
    last := next_byte(c);
    if shift < 64 then
      Result := Result or (QWord(last and $7F) shl shift);
    shift := shift + 7
  until (last and $80 = 0) or (c.Pos >= c.Stop)
end;

function next_uleb(var c: TCursor): QWord;
var
  shift: LongInt;
  last: Byte;
begin
  Result := next_leb(c, shift, last)
end;

function next_sleb(var c: TCursor): Int64;
var
  shift: LongInt;
  last: Byte;
  r: QWord;
begin
  r := next_leb(c, shift, last);
  if (shift < 64) and (last and $40 <> 0) then
    r := r or (not QWord(0) shl shift);
  Result := Int64(r)
end;

procedure skip_text(var c: TCursor);
begin
  while next_byte(c) <> 0 do
    ;
end;

{ The name of file number index (from 1) of the table of file names at
  files. }
function file_name(files: PtrUInt; stop: PtrUInt; index: QWord): ShortString;
var
  c: TCursor;
  n: QWord;
  len: LongInt;
begin
  Result := '';
  c.Pos := files;
  c.Stop := stop;
  n := 1;
  while (c.Pos < c.Stop) and (lines.Data[c.Pos] <> 0) do
  begin
    if n = index then
    begin
      len := 0;
      while (c.Pos < c.Stop) and (lines.Data[c.Pos] <> 0) and (len < 255) do
      begin
        len := len + 1;
        Result[len] := Char(lines.Data[c.Pos]);
        c.Pos := c.Pos + 1
      end;
      Result[0] := Char(len);
      exit
    end;
    skip_text(c);
    next_uleb(c);
    next_uleb(c);
    next_uleb(c);
    n := n + 1
  end
end;

{ Runs the line-number program of one unit of the table, from c to its
  end, for the row that covers addr: its file and line. }
function search_unit(var c: TCursor; offset_size: LongInt; addr: QWord; var source: ShortString;
  var line: LongInt): Boolean;
var
  version: Word;
  address_size: LongInt;
  header_length: QWord;
  program_start, files: PtrUInt;
  min_length, line_range, opcode_base, op, sub: Byte;
  line_base: ShortInt;
  lengths: array[1..255] of Byte;
  i: LongInt;
  address, file_index, prev_address, prev_file: QWord;
  current, prev_line: Int64;
  have_prev: Boolean;
  len, skip: QWord;
  adjusted: LongInt;

  { A row of the table at the current state: the row before covers the
    addresses up to this one's. }
  function row(ends: Boolean): Boolean;
  begin
    Result := have_prev and (prev_address <= addr) and (addr < address) and (prev_line > 0);
    if Result then
    begin
      source := file_name(files, program_start, prev_file);
      line := LongInt(prev_line);
      exit
    end;
    have_prev := not ends;
    prev_address := address;
    prev_file := file_index;
    prev_line := current
  end;

  procedure reset_state;
  begin
    address := 0;
    file_index := 1;
    current := 1;
    have_prev := false
  end;

begin
  Result := false;
  version := Word(next_number(c, 2));
  if (version < 2) or (version > 4) then
    exit;
  header_length := next_number(c, offset_size);
  if header_length > c.Stop - c.Pos then
    exit;
  program_start := c.Pos + PtrUInt(header_length);
  min_length := next_byte(c);
  if version >= 4 then
    next_byte(c);
  next_byte(c);
  line_base := ShortInt(next_byte(c));
  line_range := next_byte(c);
  opcode_base := next_byte(c);
  if (line_range = 0) or (opcode_base = 0) then
    exit;
  for i := 1 to opcode_base - 1 do
    lengths[i] := next_byte(c);
  { The folders, then the files. }
  while (c.Pos < program_start) and (lines.Data[c.Pos] <> 0) do
    skip_text(c);
  next_byte(c);
  files := c.Pos;
  c.Pos := program_start;
  address_size := offset_size;
  reset_state;
  while c.Pos < c.Stop do
  begin
    op := next_byte(c);
    if op >= opcode_base then
    begin
      adjusted := op - opcode_base;
      address := address + QWord((adjusted div line_range) * min_length);
      current := current + line_base + (adjusted mod line_range);
      if row(false) then
      begin
        Result := true;
        exit
      end
    end
    else
      case op of
        0:
          begin
            len := next_uleb(c);
            if (len = 0) or (len > c.Stop - c.Pos) then
              exit;
            skip := c.Pos + PtrUInt(len);
            sub := next_byte(c);
            case sub of
              1:
                begin
                  if row(true) then
                  begin
                    Result := true;
                    exit
                  end;
                  reset_state
                end;
              2:
                begin
                  address_size := LongInt(len - 1);
                  if address_size > 8 then
                    address_size := 8;
                  address := next_number(c, address_size)
                end;
            end;
            c.Pos := skip
          end;
        1:
          if row(false) then
          begin
            Result := true;
            exit
          end;
        2: address := address + next_uleb(c) * min_length;
        3: current := current + next_sleb(c);
        4: file_index := next_uleb(c);
        5: next_uleb(c);
        6, 7, 10, 11: ;
        8: address := address + QWord(((255 - opcode_base) div line_range) * min_length);
        9: address := address + next_number(c, 2);
      else
        for i := 1 to lengths[op] do
          next_uleb(c)
      end
  end
end;

{ The source file and line of code address addr; false when the table
  knows none. }
function find_line(addr: QWord; var source: ShortString; var line: LongInt): Boolean;
var
  c: TCursor;
  start, length, stop: QWord;
  offset_size: LongInt;
begin
  Result := false;
  if not tried then
    load_line_table;
  start := 0;
  while (lines.Data <> nil) and (start + 4 <= lines.Size) do
  begin
    c.Pos := PtrUInt(start);
    c.Stop := lines.Size;
    offset_size := 4;
    length := next_number(c, 4);
    if length = $FFFFFFFF then
    begin
      offset_size := 8;
      length := next_number(c, 8)
    end;
    if length > lines.Size - c.Pos then
      exit;
    stop := c.Pos + length;
    c.Stop := PtrUInt(stop);
    if search_unit(c, offset_size, addr, source, line) then
    begin
      Result := true;
      exit
    end;
    start := stop
  end
end;

{ A line of a backtrace: the address, then the file and line of the call
  or fault (a return address is found one byte back, inside its call). }
function line_backtrace_str(addr: CodePointer): ShortString;
var
  source: ShortString;
  line: LongInt;
  digits: ShortString;
begin
  Result := '  $' + HexStr(addr);
  if (addr <> nil) and find_line(QWord(PtrUInt(addr) - 1), source, line) then
  begin
    Str(line, digits);
    Result := Result + '  ' + source + ':' + digits
  end
end;

initialization
  BackTraceStrFunc := @line_backtrace_str;
end.
