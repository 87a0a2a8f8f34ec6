// A text tool of records and ansi strings: reads "key = value" settings
// and a text from a file, counts the words in a hash table of records
// (case folded, punctuation dropped, ignored words left out), sorts them,
// counts letters and kinds of characters, sums the words that are
// numbers, applies a replacement, wraps the text to a width and prints
// headings in styles found by name in a table of routine values.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./text_report %{inputs}/text_report.txt > out.txt
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./text_report %{inputs}/text_report.txt | cmp - out.txt
// RUN: %rtl_qxc -O2 -Cr -Co -Ci -FU%t -FE%t %s
// RUN: %run ./text_report %{inputs}/text_report.txt | cmp - out.txt
// CHECK:== WORD REPORT ==
// CHECK-NEXT:lines 6, words 59, characters 306
// CHECK-NEXT:average line 51.00, longest word "paragraph" (9)
// CHECK-NEXT:ignored 4: the, a, and, of
// CHECK-NEXT:word         count  line
// CHECK-NEXT:words            3     6
// CHECK-NEXT:are              2     6
// CHECK-NEXT:brown            2     2
// CHECK-NEXT:dog              2     2
// CHECK-NEXT:fox              2     2
// CHECK-NEXT:lazy             2     2
// CHECK-NEXT:quick            2     2
// CHECK-NEXT:distinct 36, once 29
// CHECK-NEXT:letters e=25 o=23 a=21 d=19 t=16
// CHECK-NEXT:kinds 233 4 59 15
// CHECK-NEXT:numbers 3.5 42 sum 45.5
// CHECK-NEXT:+--------------------------------------+
// CHECK-NEXT:| The quick brown fox jumps over the   |
// CHECK-NEXT:| lazy dog. The dog, being lazy, did   |
// CHECK-NEXT:| not jump; it slept -- and dreamed of |
// CHECK-NEXT:| a fox that was quick and brown and   |
// CHECK-NEXT:| of the color of autumn leaves. A     |
// CHECK-NEXT:| second paragraph: numbers like 42    |
// CHECK-NEXT:| and 3.5 are words too, but "quoted"  |
// CHECK-NEXT:| words lose their quotes, and         |
// CHECK-NEXT:| CamelCase words are folded. The end. |
// CHECK-NEXT:+--------------------------------------+
// CHECK-NEXT:styleTitle: The Quick Brown Fox Jumps Over The Lazy Dog. The Dog, Being Lazy,
// CHECK-NEXT:styleUpper: THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG. THE DOG, BEING LAZY,
// CHECK-NEXT:styleReverse: ,yzal gnieb ,god ehT .god yzal eht revo spmuj xof nworb kciuq ehT
// CHECK-NEXT:styleLower: the quick brown fox jumps over the lazy dog. the dog, being lazy,
// CHECK-NEXT:no style "shout"
// CHECK-EMPTY:
program text_report;
{$mode objkzr}
{$H+}

{ A small text report: reads "key = value" settings and a text, counts the
  words (case folded, punctuation dropped, ignored words left out), lists
  them by count, wraps the text to a width and applies replacements. }

const
  TableSize = 64;

type
  TWordEntry = record
    word: AnsiString;
    count: LongInt;
    firstLine: LongInt;
    next: LongInt;          { the next entry of the same bucket, or -1 }
  end;

  TWordTable = record
    buckets: array[0..TableSize - 1] of LongInt;
    entries: array of TWordEntry;
    used: LongInt;
  end;

  TSetting = record
    key, value: AnsiString;
  end;

  TStats = record
    lines, words, chars: LongInt;
    longestLine: AnsiString;
    longestWord: AnsiString;
  end;

  TCharSet = set of Char;

  TTransform = function(const s: AnsiString): AnsiString;
  TStyle = (styleNone, styleUpper, styleLower, styleTitle, styleReverse);
  TNamedTransform = record
    name: string[12];
    style: TStyle;
    apply: TTransform;
  end;

const
  Letters: TCharSet = ['a'..'z', 'A'..'Z', '0'..'9', '''', '.'];

var
  settings: array of TSetting;
  ignored: array of AnsiString;
  table: TWordTable;
  stats: TStats;
  textLines: array of AnsiString;

function Trim(const s: AnsiString): AnsiString;
var
  first, last: LongInt;
begin
  first := 1;
  last := Length(s);
  while (first <= last) and (s[first] in [' ', #9]) do Inc(first);
  while (last >= first) and (s[last] in [' ', #9]) do Dec(last);
  Result := Copy(s, first, last - first + 1);
end;

function PadRight(const s: AnsiString; n: LongInt): AnsiString;
begin
  Result := s;
  while Length(Result) < n do Result := Result + ' ';
end;

function PadLeft(const s: AnsiString; n: LongInt): AnsiString;
begin
  Result := s;
  while Length(Result) < n do Result := ' ' + Result;
end;

function IntText(n: LongInt): AnsiString;
var
  s: ShortString;
begin
  Str(n, s);
  Result := s;
end;

function Upper(const s: AnsiString): AnsiString;
begin
  Result := UpCase(s);
end;

function Lower(const s: AnsiString): AnsiString;
begin
  Result := LowerCase(s);
end;

{ The first letter of each word in capitals, the rest small. }
function Title(const s: AnsiString): AnsiString;
var
  i: LongInt;
  start: Boolean;
begin
  Result := LowerCase(s);
  start := True;
  for i := 1 to Length(Result) do begin
    if start and (Result[i] in ['a'..'z']) then Result[i] := UpCase(Result[i]);
    start := Result[i] = ' ';
  end;
end;

function Reverse(const s: AnsiString): AnsiString;
var
  i, n: LongInt;
begin
  n := Length(s);
  SetLength(Result, n);
  for i := 1 to n do Result[i] := s[n + 1 - i];
end;

const
  Transforms: array[0..3] of TNamedTransform = (
    (name: 'upper'; style: styleUpper; apply: @Upper),
    (name: 'lower'; style: styleLower; apply: @Lower),
    (name: 'title'; style: styleTitle; apply: @Title),
    (name: 'reverse'; style: styleReverse; apply: @Reverse));

function FindTransform(const name: AnsiString; out t: TNamedTransform): Boolean;
var
  i: LongInt;
begin
  for i := Low(Transforms) to High(Transforms) do
    if Transforms[i].name = name then begin
      t := Transforms[i];
      Exit(True);
    end;
  Result := False;
end;

function Replace(const s, pattern, by: AnsiString): AnsiString;
var
  rest: AnsiString;
  p: LongInt;
begin
  Result := '';
  rest := s;
  p := Pos(pattern, rest);
  while (p > 0) and (pattern <> '') do begin
    Result := Result + Copy(rest, 1, p - 1) + by;
    Delete(rest, 1, p - 1 + Length(pattern));
    p := Pos(pattern, rest);
  end;
  Result := Result + rest;
end;

function Setting(const key, default: AnsiString): AnsiString;
var
  i: LongInt;
begin
  for i := 0 to High(settings) do
    if settings[i].key = key then
      Exit(settings[i].value);
  Result := default;
end;

procedure AddSetting(const line: AnsiString);
var
  p: LongInt;
  s: TSetting;
begin
  p := Pos('=', line);
  if p = 0 then Exit;
  s.key := LowerCase(Trim(Copy(line, 1, p - 1)));
  s.value := Trim(Copy(line, p + 1, Length(line)));
  SetLength(settings, Length(settings) + 1);
  settings[High(settings)] := s;
end;

procedure SplitList(const list: AnsiString; var items: array of AnsiString; out count: LongInt);
var
  rest, item: AnsiString;
  p: LongInt;
begin
  count := 0;
  rest := list;
  while rest <> '' do begin
    p := Pos(',', rest);
    if p = 0 then p := Length(rest) + 1;
    item := Trim(Copy(rest, 1, p - 1));
    Delete(rest, 1, p);
    if (item <> '') and (count <= High(items)) then begin
      items[count] := item;
      Inc(count);
    end;
  end;
end;

{ The hash wraps around on purpose. }
{$push}
{$overflowchecks off}
{$rangechecks off}
function Hash(const s: AnsiString): LongInt;
var
  h: LongWord;
  i: LongInt;
begin
  h := 5381;
  for i := 1 to Length(s) do
    h := h * 33 + Ord(s[i]);
  Result := h mod TableSize;
end;
{$pop}

procedure InitTable(var t: TWordTable);
var
  i: LongInt;
begin
  for i := 0 to TableSize - 1 do t.buckets[i] := -1;
  SetLength(t.entries, 8);
  t.used := 0;
end;

procedure CountWord(var t: TWordTable; const w: AnsiString; line: LongInt);
var
  h, i: LongInt;
begin
  h := Hash(w);
  i := t.buckets[h];
  while i >= 0 do begin
    if t.entries[i].word = w then begin
      Inc(t.entries[i].count);
      Exit;
    end;
    i := t.entries[i].next;
  end;
  if t.used > High(t.entries) then SetLength(t.entries, 2 * Length(t.entries));
  with t.entries[t.used] do begin
    word := w;
    count := 1;
    firstLine := line;
    next := t.buckets[h];
  end;
  t.buckets[h] := t.used;
  Inc(t.used);
end;

function IsIgnored(const w: AnsiString): Boolean;
var
  i: LongInt;
begin
  for i := 0 to High(ignored) do
    if ignored[i] = w then Exit(True);
  Result := False;
end;

procedure ScanLine(const line: AnsiString; number: LongInt);
var
  i: LongInt;
  w: AnsiString;

  procedure Finish;
  begin
    { A trailing full stop ends a sentence, it is no part of the word. }
    while (w <> '') and (w[Length(w)] = '.') do SetLength(w, Length(w) - 1);
    if w = '' then Exit;
    Inc(stats.words);
    if Length(w) > Length(stats.longestWord) then stats.longestWord := w;
    w := LowerCase(w);
    if not IsIgnored(w) then CountWord(table, w, number);
    w := '';
  end;

begin
  w := '';
  for i := 1 to Length(line) do
    if line[i] in Letters then
      w := w + line[i]
    else
      Finish;
  Finish;
end;

{ Entries by count, most first; equal counts by word. }
procedure SortEntries(var e: array of TWordEntry; n: LongInt);
var
  i, j: LongInt;
  x: TWordEntry;
begin
  for i := 1 to n - 1 do begin
    x := e[i];
    j := i - 1;
    while (j >= 0) and ((e[j].count < x.count) or ((e[j].count = x.count) and (e[j].word > x.word))) do begin
      e[j + 1] := e[j];
      Dec(j);
    end;
    e[j + 1] := x;
  end;
end;

{ The five most used letters, and the count of each kind of character. }
procedure Histogram(const text: AnsiString);
type
  TKind = (kLetter, kDigit, kSpace, kPunctuation);
var
  letters: array['a'..'z'] of LongInt;
  kinds: array[TKind] of LongInt;
  c, best: Char;
  k: TKind;
  round: LongInt;
  line: AnsiString;
begin
  for c := 'a' to 'z' do letters[c] := 0;
  for k := Low(TKind) to High(TKind) do kinds[k] := 0;
  for c in text do
    case c of
      'a'..'z', 'A'..'Z': begin
        Inc(letters[LowerCase(c)]);
        Inc(kinds[kLetter]);
      end;
      '0'..'9': Inc(kinds[kDigit]);
      ' ', #9: Inc(kinds[kSpace]);
    else
      Inc(kinds[kPunctuation]);
    end;
  line := 'letters';
  for round := 1 to 5 do begin
    best := 'a';
    for c := 'b' to 'z' do
      if letters[c] > letters[best] then best := c;
    line := line + ' ' + best + '=' + IntText(letters[best]);
    letters[best] := -1;
  end;
  WriteLn(line);
  WriteLn('kinds ', kinds[kLetter], ' ', kinds[kDigit], ' ', kinds[kSpace], ' ', kinds[kPunctuation]);
end;

{ The words that are numbers, and their sum. }
procedure SumNumbers(const e: array of TWordEntry);
var
  i, code: LongInt;
  x, total: Double;
  found: AnsiString;
begin
  total := 0;
  found := '';
  for i := 0 to High(e) do begin
    Val(e[i].word, x, code);
    if code = 0 then begin
      total := total + x * e[i].count;
      found := found + ' ' + e[i].word;
    end;
  end;
  WriteLn('numbers', found, ' sum ', total:0:1);
end;

procedure WrapText(const text: AnsiString; width: LongInt);
var
  line, w, rest: AnsiString;
  p: LongInt;
begin
  line := '';
  rest := text + ' ';
  repeat
    p := Pos(' ', rest);
    w := Copy(rest, 1, p - 1);
    Delete(rest, 1, p);
    if w = '' then Continue;
    if (line <> '') and (Length(line) + 1 + Length(w) > width) then begin
      WriteLn('| ', PadRight(line, width), ' |');
      line := '';
    end;
    if line = '' then line := w else line := line + ' ' + w;
  until rest = '';
  if line <> '' then WriteLn('| ', PadRight(line, width), ' |');
end;

var
  f: Text;
  line, body, pattern, by: AnsiString;
  names: array[0..15] of AnsiString;
  count, i, width, code, p, once: LongInt;
  sorted: array of TWordEntry;
  average: Double;
  named: TNamedTransform;
begin
  if ParamCount < 1 then begin
    WriteLn('usage: report FILE');
    Halt(2);
  end;
  Assign(f, ParamStr(1));
  Reset(f);
  InitTable(table);
  stats.lines := 0;
  stats.words := 0;
  stats.chars := 0;
  stats.longestLine := '';
  stats.longestWord := '';
  body := '';
  while not Eof(f) do begin
    ReadLn(f, line);
    if (line <> '') and (line[1] = '#') then Continue;
    if Pos('=', line) > 0 then begin
      AddSetting(line);
      Continue;
    end;
    SetLength(textLines, Length(textLines) + 1);
    textLines[High(textLines)] := line;
  end;
  Close(f);

  SplitList(Setting('ignore', ''), names, count);
  SetLength(ignored, count);
  for i := 0 to count - 1 do ignored[i] := LowerCase(names[i]);

  for i := 0 to High(textLines) do begin
    line := textLines[i];
    if line = '' then Continue;
    Inc(stats.lines);
    Inc(stats.chars, Length(line));
    if Length(line) > Length(stats.longestLine) then stats.longestLine := line;
    ScanLine(line, i + 1);
    if body <> '' then body := body + ' ';
    body := body + line;
  end;

  WriteLn('== ', UpCase(Setting('title', 'Report')), ' ==');
  WriteLn('lines ', stats.lines, ', words ', stats.words, ', characters ', stats.chars);
  average := stats.chars / stats.lines;
  WriteLn('average line ', average:0:2, ', longest word "', stats.longestWord, '" (', Length(stats.longestWord), ')');
  WriteLn('ignored ', Length(ignored), ': ', Setting('ignore', '-'));

  SetLength(sorted, table.used);
  for i := 0 to table.used - 1 do sorted[i] := table.entries[i];
  SortEntries(sorted, Length(sorted));
  WriteLn(PadRight('word', 12), PadLeft('count', 6), PadLeft('line', 6));
  for i := 0 to High(sorted) do
    if sorted[i].count > 1 then
      WriteLn(PadRight(sorted[i].word, 12), PadLeft(IntText(sorted[i].count), 6),
              PadLeft(IntText(sorted[i].firstLine), 6));
  once := 0;
  for i := 0 to High(sorted) do
    if sorted[i].count = 1 then Inc(once);
  WriteLn('distinct ', table.used, ', once ', once);
  Histogram(body);
  SumNumbers(sorted);

  pattern := Setting('replace', '');
  p := Pos('->', pattern);
  if p > 0 then begin
    by := Trim(Copy(pattern, p + 2, Length(pattern)));
    pattern := Trim(Copy(pattern, 1, p - 1));
    body := Replace(body, pattern, by);
  end;
  Val(Setting('width', '40'), width, code);
  if code <> 0 then width := 40;
  WriteLn('+', StringOfChar('-', width + 2), '+');
  WrapText(body, width);
  WriteLn('+', StringOfChar('-', width + 2), '+');

  { Each heading style, by its name in the settings or the list. }
  for i := 0 to 4 do begin
    case i of
      0: pattern := Setting('heading', 'title');
      1: pattern := 'upper';
      2: pattern := 'reverse';
      3: pattern := 'lower';
    else
      pattern := 'shout';
    end;
    if FindTransform(pattern, named) then
      WriteLn(named.style, ': ', named.apply(stats.longestLine))
    else
      WriteLn('no style "', pattern, '"');
  end;
end.
