// The case statement run over every value in and around its labels: a test
// sequence without -O1; with -O1 ten labels tested one by one, eleven close
// labels a jump table, seventy spread ones a search tree; a signed selector
// with negative labels and ranges the comparisons; a LongInt jump table from
// a negative label; ShortInt selectors with every fourth value of -100..100
// and with every value (a table without a range check), whose distances
// from the lowest label exceed 127; an Int64 selector whose labels differ in
// either 32-bit half, negative ones among them.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -a -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./ncgset_case | FileCheck %s
// RUN: %{unoptimised} %{aarch64_filecheck} --check-prefix=SEQ %s --input-file=ncgset_case.s
// RUN: %qxc -O1 -a -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./ncgset_case | FileCheck %s
// RUN: %{unoptimised} %{aarch64_filecheck} --check-prefix=O1 %s --input-file=ncgset_case.s
// RUN: %qxc -Os -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./ncgset_case | FileCheck %s
// CHECK-NOT: !
// CHECK: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}0{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}3{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}6{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}9{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}12{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}15{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}18{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}21{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}24{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}27{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}0{{$}}
// CHECK-NEXT: {{^}}1{{$}}
// CHECK-NEXT: {{^}}2{{$}}
// CHECK-NEXT: {{^}}3{{$}}
// CHECK-NEXT: {{^}}4{{$}}
// CHECK-NEXT: {{^}}5{{$}}
// CHECK-NEXT: {{^}}6{{$}}
// CHECK-NEXT: {{^}}7{{$}}
// CHECK-NEXT: {{^}}8{{$}}
// CHECK-NEXT: {{^}}9{{$}}
// CHECK-NEXT: {{^}}10{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}-1{{$}}
// CHECK-NEXT: {{^}}0{{$}}
// CHECK-NEXT: {{^}}37{{$}}
// CHECK-NEXT: {{^}}74{{$}}
// CHECK-NEXT: {{^}}111{{$}}
// CHECK-NEXT: {{^}}148{{$}}
// CHECK-NEXT: {{^}}185{{$}}
// CHECK-NEXT: {{^}}222{{$}}
// CHECK-NEXT: {{^}}259{{$}}
// CHECK-NEXT: {{^}}296{{$}}
// CHECK-NEXT: {{^}}333{{$}}
// CHECK-NEXT: {{^}}370{{$}}
// CHECK-NEXT: {{^}}407{{$}}
// CHECK-NEXT: {{^}}444{{$}}
// CHECK-NEXT: {{^}}481{{$}}
// CHECK-NEXT: {{^}}518{{$}}
// CHECK-NEXT: {{^}}555{{$}}
// CHECK-NEXT: {{^}}592{{$}}
// CHECK-NEXT: {{^}}629{{$}}
// CHECK-NEXT: {{^}}666{{$}}
// CHECK-NEXT: {{^}}703{{$}}
// CHECK-NEXT: {{^}}740{{$}}
// CHECK-NEXT: {{^}}777{{$}}
// CHECK-NEXT: {{^}}814{{$}}
// CHECK-NEXT: {{^}}851{{$}}
// CHECK-NEXT: {{^}}888{{$}}
// CHECK-NEXT: {{^}}925{{$}}
// CHECK-NEXT: {{^}}962{{$}}
// CHECK-NEXT: {{^}}999{{$}}
// CHECK-NEXT: {{^}}1036{{$}}
// CHECK-NEXT: {{^}}1073{{$}}
// CHECK-NEXT: {{^}}1110{{$}}
// CHECK-NEXT: {{^}}1147{{$}}
// CHECK-NEXT: {{^}}1184{{$}}
// CHECK-NEXT: {{^}}1221{{$}}
// CHECK-NEXT: {{^}}1258{{$}}
// CHECK-NEXT: {{^}}1295{{$}}
// CHECK-NEXT: {{^}}1332{{$}}
// CHECK-NEXT: {{^}}1369{{$}}
// CHECK-NEXT: {{^}}1406{{$}}
// CHECK-NEXT: {{^}}1443{{$}}
// CHECK-NEXT: {{^}}1480{{$}}
// CHECK-NEXT: {{^}}1517{{$}}
// CHECK-NEXT: {{^}}1554{{$}}
// CHECK-NEXT: {{^}}1591{{$}}
// CHECK-NEXT: {{^}}1628{{$}}
// CHECK-NEXT: {{^}}1665{{$}}
// CHECK-NEXT: {{^}}1702{{$}}
// CHECK-NEXT: {{^}}1739{{$}}
// CHECK-NEXT: {{^}}1776{{$}}
// CHECK-NEXT: {{^}}1813{{$}}
// CHECK-NEXT: {{^}}1850{{$}}
// CHECK-NEXT: {{^}}1887{{$}}
// CHECK-NEXT: {{^}}1924{{$}}
// CHECK-NEXT: {{^}}1961{{$}}
// CHECK-NEXT: {{^}}1998{{$}}
// CHECK-NEXT: {{^}}2035{{$}}
// CHECK-NEXT: {{^}}2072{{$}}
// CHECK-NEXT: {{^}}2109{{$}}
// CHECK-NEXT: {{^}}2146{{$}}
// CHECK-NEXT: {{^}}2183{{$}}
// CHECK-NEXT: {{^}}2220{{$}}
// CHECK-NEXT: {{^}}2257{{$}}
// CHECK-NEXT: {{^}}2294{{$}}
// CHECK-NEXT: {{^}}2331{{$}}
// CHECK-NEXT: {{^}}2368{{$}}
// CHECK-NEXT: {{^}}2405{{$}}
// CHECK-NEXT: {{^}}2442{{$}}
// CHECK-NEXT: {{^}}2479{{$}}
// CHECK-NEXT: {{^}}2516{{$}}
// CHECK-NEXT: {{^}}2553{{$}}
// CHECK-NEXT: {{^}}0{{$}}
// CHECK-NEXT: {{^}}615{{$}}
program ncgset_case;
{$mode objkzr}
{$I helper.inc}

var
  hit, checks, failures: Int64;

// Counts a check; a wrong block prints "!", the wanted and the reached value.
procedure wrong(want: Int64);
begin
  failures := add(failures, 1);
  print_char('!');
  print_int(want);
  print_int(hit)
end;

procedure expect(want: Int64);
begin
  checks := add(checks, 1);
  if less(hit, want) then wrong(want)
  else if less(want, hit) then wrong(want)
end;

// SEQ-LABEL: P$NCGSET_CASE_$$_ELEVEN$INT64:
// SEQ-NOT: br
// SEQ: ret
// O1-LABEL: P$NCGSET_CASE_$$_TEN$INT64:
// O1-NOT: br
// O1: ret
procedure ten(v: Int64);
begin
  case v of
    0: hit := 0;
    3: hit := 3;
    6: hit := 6;
    9: hit := 9;
    12: hit := 12;
    15: hit := 15;
    18: hit := 18;
    21: hit := 21;
    24: hit := 24;
    27: hit := 27;
  else hit := -1
  end
end;

// O1-LABEL: P$NCGSET_CASE_$$_ELEVEN$INT64:
// O1: ldrsw
// O1: br
// O1: ret
procedure eleven(v: Int64);
begin
  case v of
    0: hit := 0;
    1: hit := 1;
    2: hit := 2;
    3: hit := 3;
    4: hit := 4;
    5: hit := 5;
    6: hit := 6;
    7: hit := 7;
    8: hit := 8;
    9: hit := 9;
    10: hit := 10;
  else hit := -1
  end
end;

// O1-LABEL: P$NCGSET_CASE_$$_SEVENTY$INT64:
// O1-NOT: br
// O1: ret
procedure seventy(v: Int64);
begin
  case v of
    0: hit := 0;
    37: hit := 37;
    74: hit := 74;
    111: hit := 111;
    148: hit := 148;
    185: hit := 185;
    222: hit := 222;
    259: hit := 259;
    296: hit := 296;
    333: hit := 333;
    370: hit := 370;
    407: hit := 407;
    444: hit := 444;
    481: hit := 481;
    518: hit := 518;
    555: hit := 555;
    592: hit := 592;
    629: hit := 629;
    666: hit := 666;
    703: hit := 703;
    740: hit := 740;
    777: hit := 777;
    814: hit := 814;
    851: hit := 851;
    888: hit := 888;
    925: hit := 925;
    962: hit := 962;
    999: hit := 999;
    1036: hit := 1036;
    1073: hit := 1073;
    1110: hit := 1110;
    1147: hit := 1147;
    1184: hit := 1184;
    1221: hit := 1221;
    1258: hit := 1258;
    1295: hit := 1295;
    1332: hit := 1332;
    1369: hit := 1369;
    1406: hit := 1406;
    1443: hit := 1443;
    1480: hit := 1480;
    1517: hit := 1517;
    1554: hit := 1554;
    1591: hit := 1591;
    1628: hit := 1628;
    1665: hit := 1665;
    1702: hit := 1702;
    1739: hit := 1739;
    1776: hit := 1776;
    1813: hit := 1813;
    1850: hit := 1850;
    1887: hit := 1887;
    1924: hit := 1924;
    1961: hit := 1961;
    1998: hit := 1998;
    2035: hit := 2035;
    2072: hit := 2072;
    2109: hit := 2109;
    2146: hit := 2146;
    2183: hit := 2183;
    2220: hit := 2220;
    2257: hit := 2257;
    2294: hit := 2294;
    2331: hit := 2331;
    2368: hit := 2368;
    2405: hit := 2405;
    2442: hit := 2442;
    2479: hit := 2479;
    2516: hit := 2516;
    2553: hit := 2553;
  else hit := -1
  end
end;

procedure negative(v: LongInt);
begin
  case v of
    -20: hit := -20;
    -7: hit := -7;
    -6: hit := -6;
    -5: hit := -5;
    0: hit := 0;
    3: hit := 3;
    100: hit := 100;
    -3..-1: hit := 1000;
    10..20: hit := 1001;
    21..30: hit := 1002;
  else hit := -1
  end
end;

// O1-LABEL: P$NCGSET_CASE_$$_EVERY4$SHORTINT:
// O1: br
procedure every4(v: ShortInt);
begin
  case v of
    -100: hit := -100;
    -96: hit := -96;
    -92: hit := -92;
    -88: hit := -88;
    -84: hit := -84;
    -80: hit := -80;
    -76: hit := -76;
    -72: hit := -72;
    -68: hit := -68;
    -64: hit := -64;
    -60: hit := -60;
    -56: hit := -56;
    -52: hit := -52;
    -48: hit := -48;
    -44: hit := -44;
    -40: hit := -40;
    -36: hit := -36;
    -32: hit := -32;
    -28: hit := -28;
    -24: hit := -24;
    -20: hit := -20;
    -16: hit := -16;
    -12: hit := -12;
    -8: hit := -8;
    -4: hit := -4;
    0: hit := 0;
    4: hit := 4;
    8: hit := 8;
    12: hit := 12;
    16: hit := 16;
    20: hit := 20;
    24: hit := 24;
    28: hit := 28;
    32: hit := 32;
    36: hit := 36;
    40: hit := 40;
    44: hit := 44;
    48: hit := 48;
    52: hit := 52;
    56: hit := 56;
    60: hit := 60;
    64: hit := 64;
    68: hit := 68;
    72: hit := 72;
    76: hit := 76;
    80: hit := 80;
    84: hit := 84;
    88: hit := 88;
    92: hit := 92;
    96: hit := 96;
    100: hit := 100;
  else hit := -1
  end
end;

// O1-LABEL: P$NCGSET_CASE_$$_ALL$SHORTINT:
// O1-NOT: b.hi
// O1: br
procedure all(v: ShortInt);
begin
  case v of
    -128: hit := -128;
    -127: hit := -127;
    -126: hit := -126;
    -125: hit := -125;
    -124: hit := -124;
    -123: hit := -123;
    -122: hit := -122;
    -121: hit := -121;
    -120: hit := -120;
    -119: hit := -119;
    -118: hit := -118;
    -117: hit := -117;
    -116: hit := -116;
    -115: hit := -115;
    -114: hit := -114;
    -113: hit := -113;
    -112: hit := -112;
    -111: hit := -111;
    -110: hit := -110;
    -109: hit := -109;
    -108: hit := -108;
    -107: hit := -107;
    -106: hit := -106;
    -105: hit := -105;
    -104: hit := -104;
    -103: hit := -103;
    -102: hit := -102;
    -101: hit := -101;
    -100: hit := -100;
    -99: hit := -99;
    -98: hit := -98;
    -97: hit := -97;
    -96: hit := -96;
    -95: hit := -95;
    -94: hit := -94;
    -93: hit := -93;
    -92: hit := -92;
    -91: hit := -91;
    -90: hit := -90;
    -89: hit := -89;
    -88: hit := -88;
    -87: hit := -87;
    -86: hit := -86;
    -85: hit := -85;
    -84: hit := -84;
    -83: hit := -83;
    -82: hit := -82;
    -81: hit := -81;
    -80: hit := -80;
    -79: hit := -79;
    -78: hit := -78;
    -77: hit := -77;
    -76: hit := -76;
    -75: hit := -75;
    -74: hit := -74;
    -73: hit := -73;
    -72: hit := -72;
    -71: hit := -71;
    -70: hit := -70;
    -69: hit := -69;
    -68: hit := -68;
    -67: hit := -67;
    -66: hit := -66;
    -65: hit := -65;
    -64: hit := -64;
    -63: hit := -63;
    -62: hit := -62;
    -61: hit := -61;
    -60: hit := -60;
    -59: hit := -59;
    -58: hit := -58;
    -57: hit := -57;
    -56: hit := -56;
    -55: hit := -55;
    -54: hit := -54;
    -53: hit := -53;
    -52: hit := -52;
    -51: hit := -51;
    -50: hit := -50;
    -49: hit := -49;
    -48: hit := -48;
    -47: hit := -47;
    -46: hit := -46;
    -45: hit := -45;
    -44: hit := -44;
    -43: hit := -43;
    -42: hit := -42;
    -41: hit := -41;
    -40: hit := -40;
    -39: hit := -39;
    -38: hit := -38;
    -37: hit := -37;
    -36: hit := -36;
    -35: hit := -35;
    -34: hit := -34;
    -33: hit := -33;
    -32: hit := -32;
    -31: hit := -31;
    -30: hit := -30;
    -29: hit := -29;
    -28: hit := -28;
    -27: hit := -27;
    -26: hit := -26;
    -25: hit := -25;
    -24: hit := -24;
    -23: hit := -23;
    -22: hit := -22;
    -21: hit := -21;
    -20: hit := -20;
    -19: hit := -19;
    -18: hit := -18;
    -17: hit := -17;
    -16: hit := -16;
    -15: hit := -15;
    -14: hit := -14;
    -13: hit := -13;
    -12: hit := -12;
    -11: hit := -11;
    -10: hit := -10;
    -9: hit := -9;
    -8: hit := -8;
    -7: hit := -7;
    -6: hit := -6;
    -5: hit := -5;
    -4: hit := -4;
    -3: hit := -3;
    -2: hit := -2;
    -1: hit := -1;
    0: hit := 0;
    1: hit := 1;
    2: hit := 2;
    3: hit := 3;
    4: hit := 4;
    5: hit := 5;
    6: hit := 6;
    7: hit := 7;
    8: hit := 8;
    9: hit := 9;
    10: hit := 10;
    11: hit := 11;
    12: hit := 12;
    13: hit := 13;
    14: hit := 14;
    15: hit := 15;
    16: hit := 16;
    17: hit := 17;
    18: hit := 18;
    19: hit := 19;
    20: hit := 20;
    21: hit := 21;
    22: hit := 22;
    23: hit := 23;
    24: hit := 24;
    25: hit := 25;
    26: hit := 26;
    27: hit := 27;
    28: hit := 28;
    29: hit := 29;
    30: hit := 30;
    31: hit := 31;
    32: hit := 32;
    33: hit := 33;
    34: hit := 34;
    35: hit := 35;
    36: hit := 36;
    37: hit := 37;
    38: hit := 38;
    39: hit := 39;
    40: hit := 40;
    41: hit := 41;
    42: hit := 42;
    43: hit := 43;
    44: hit := 44;
    45: hit := 45;
    46: hit := 46;
    47: hit := 47;
    48: hit := 48;
    49: hit := 49;
    50: hit := 50;
    51: hit := 51;
    52: hit := 52;
    53: hit := 53;
    54: hit := 54;
    55: hit := 55;
    56: hit := 56;
    57: hit := 57;
    58: hit := 58;
    59: hit := 59;
    60: hit := 60;
    61: hit := 61;
    62: hit := 62;
    63: hit := 63;
    64: hit := 64;
    65: hit := 65;
    66: hit := 66;
    67: hit := 67;
    68: hit := 68;
    69: hit := 69;
    70: hit := 70;
    71: hit := 71;
    72: hit := 72;
    73: hit := 73;
    74: hit := 74;
    75: hit := 75;
    76: hit := 76;
    77: hit := 77;
    78: hit := 78;
    79: hit := 79;
    80: hit := 80;
    81: hit := 81;
    82: hit := 82;
    83: hit := 83;
    84: hit := 84;
    85: hit := 85;
    86: hit := 86;
    87: hit := 87;
    88: hit := 88;
    89: hit := 89;
    90: hit := 90;
    91: hit := 91;
    92: hit := 92;
    93: hit := 93;
    94: hit := 94;
    95: hit := 95;
    96: hit := 96;
    97: hit := 97;
    98: hit := 98;
    99: hit := 99;
    100: hit := 100;
    101: hit := 101;
    102: hit := 102;
    103: hit := 103;
    104: hit := 104;
    105: hit := 105;
    106: hit := 106;
    107: hit := 107;
    108: hit := 108;
    109: hit := 109;
    110: hit := 110;
    111: hit := 111;
    112: hit := 112;
    113: hit := 113;
    114: hit := 114;
    115: hit := 115;
    116: hit := 116;
    117: hit := 117;
    118: hit := 118;
    119: hit := 119;
    120: hit := 120;
    121: hit := 121;
    122: hit := 122;
    123: hit := 123;
    124: hit := 124;
    125: hit := 125;
    126: hit := 126;
    127: hit := 127;
  end
end;

// O1-LABEL: P$NCGSET_CASE_$$_CLOSE$LONGINT:
// O1: b.hi
// O1: br
procedure close(v: LongInt);
begin
  case v of
    -5: hit := -5;
    -4: hit := -4;
    -3: hit := -3;
    -2: hit := -2;
    -1: hit := -1;
    0: hit := 0;
    1: hit := 1;
    2: hit := 2;
    3: hit := 3;
    4: hit := 4;
    5: hit := 5;
  else hit := -100
  end
end;

procedure wide(v: Int64);
begin
  case v of
    -4294967296: hit := 1;
    -3..-1: hit := 2;
    1: hit := 3;
    4294967297: hit := 4;
    8589934592..8589934600: hit := 5;
    9223372036854775807: hit := 6;
  end
end;

procedure t_wide(v: Int64; want: Int64);
begin
  hit := -1000; wide(v); expect(want)
end;

procedure t_close(v: LongInt; want: Int64);
begin
  hit := -1000; close(v); expect(want)
end;

procedure t_every4(v: ShortInt; want: Int64);
begin
  hit := -1000; every4(v); expect(want)
end;

procedure t_all(v: ShortInt; want: Int64);
begin
  hit := -1000; all(v); expect(want)
end;

procedure t_negative(v: LongInt; want: Int64);
begin
  hit := -1000; negative(v); expect(want)
end;

var
  i: Int64;
begin
  checks := 0;
  failures := 0;
  // The Int64 selectors are checked by printing what they reach.
  i := -3;
  while less(i, 31) do begin hit := -1000; ten(i); print_int(hit); i := add(i, 1) end;
  i := -3;
  while less(i, 14) do begin hit := -1000; eleven(i); print_int(hit); i := add(i, 1) end;
  i := -2;
  while less(i, 2556) do begin
    hit := -1000;
    seventy(i);
    if less(-1, hit) then print_int(hit);
    i := add(i, 1)
  end;
  t_negative(-25, -1); t_negative(-24, -1); t_negative(-23, -1); t_negative(-22, -1); t_negative(-21, -1); t_negative(-20, -20);
  t_negative(-19, -1); t_negative(-18, -1); t_negative(-17, -1); t_negative(-16, -1); t_negative(-15, -1); t_negative(-14, -1);
  t_negative(-13, -1); t_negative(-12, -1); t_negative(-11, -1); t_negative(-10, -1); t_negative(-9, -1); t_negative(-8, -1);
  t_negative(-7, -7); t_negative(-6, -6); t_negative(-5, -5); t_negative(-4, -1); t_negative(-3, 1000); t_negative(-2, 1000);
  t_negative(-1, 1000); t_negative(0, 0); t_negative(1, -1); t_negative(2, -1); t_negative(3, 3); t_negative(4, -1);
  t_negative(5, -1); t_negative(6, -1); t_negative(7, -1); t_negative(8, -1); t_negative(9, -1); t_negative(10, 1001);
  t_negative(11, 1001); t_negative(12, 1001); t_negative(13, 1001); t_negative(14, 1001); t_negative(15, 1001); t_negative(16, 1001);
  t_negative(17, 1001); t_negative(18, 1001); t_negative(19, 1001); t_negative(20, 1001); t_negative(21, 1002); t_negative(22, 1002);
  t_negative(23, 1002); t_negative(24, 1002); t_negative(25, 1002); t_negative(26, 1002); t_negative(27, 1002); t_negative(28, 1002);
  t_negative(29, 1002); t_negative(30, 1002); t_negative(31, -1); t_negative(32, -1); t_negative(33, -1); t_negative(34, -1);
  t_negative(99, -1); t_negative(100, 100); t_negative(101, -1); t_negative(-2147483648, -1); t_negative(2147483647, -1);
  t_every4(-128, -1); t_every4(-127, -1); t_every4(-126, -1); t_every4(-125, -1); t_every4(-124, -1); t_every4(-123, -1);
  t_every4(-122, -1); t_every4(-121, -1); t_every4(-120, -1); t_every4(-119, -1); t_every4(-118, -1); t_every4(-117, -1);
  t_every4(-116, -1); t_every4(-115, -1); t_every4(-114, -1); t_every4(-113, -1); t_every4(-112, -1); t_every4(-111, -1);
  t_every4(-110, -1); t_every4(-109, -1); t_every4(-108, -1); t_every4(-107, -1); t_every4(-106, -1); t_every4(-105, -1);
  t_every4(-104, -1); t_every4(-103, -1); t_every4(-102, -1); t_every4(-101, -1); t_every4(-100, -100); t_every4(-99, -1);
  t_every4(-98, -1); t_every4(-97, -1); t_every4(-96, -96); t_every4(-95, -1); t_every4(-94, -1); t_every4(-93, -1);
  t_every4(-92, -92); t_every4(-91, -1); t_every4(-90, -1); t_every4(-89, -1); t_every4(-88, -88); t_every4(-87, -1);
  t_every4(-86, -1); t_every4(-85, -1); t_every4(-84, -84); t_every4(-83, -1); t_every4(-82, -1); t_every4(-81, -1);
  t_every4(-80, -80); t_every4(-79, -1); t_every4(-78, -1); t_every4(-77, -1); t_every4(-76, -76); t_every4(-75, -1);
  t_every4(-74, -1); t_every4(-73, -1); t_every4(-72, -72); t_every4(-71, -1); t_every4(-70, -1); t_every4(-69, -1);
  t_every4(-68, -68); t_every4(-67, -1); t_every4(-66, -1); t_every4(-65, -1); t_every4(-64, -64); t_every4(-63, -1);
  t_every4(-62, -1); t_every4(-61, -1); t_every4(-60, -60); t_every4(-59, -1); t_every4(-58, -1); t_every4(-57, -1);
  t_every4(-56, -56); t_every4(-55, -1); t_every4(-54, -1); t_every4(-53, -1); t_every4(-52, -52); t_every4(-51, -1);
  t_every4(-50, -1); t_every4(-49, -1); t_every4(-48, -48); t_every4(-47, -1); t_every4(-46, -1); t_every4(-45, -1);
  t_every4(-44, -44); t_every4(-43, -1); t_every4(-42, -1); t_every4(-41, -1); t_every4(-40, -40); t_every4(-39, -1);
  t_every4(-38, -1); t_every4(-37, -1); t_every4(-36, -36); t_every4(-35, -1); t_every4(-34, -1); t_every4(-33, -1);
  t_every4(-32, -32); t_every4(-31, -1); t_every4(-30, -1); t_every4(-29, -1); t_every4(-28, -28); t_every4(-27, -1);
  t_every4(-26, -1); t_every4(-25, -1); t_every4(-24, -24); t_every4(-23, -1); t_every4(-22, -1); t_every4(-21, -1);
  t_every4(-20, -20); t_every4(-19, -1); t_every4(-18, -1); t_every4(-17, -1); t_every4(-16, -16); t_every4(-15, -1);
  t_every4(-14, -1); t_every4(-13, -1); t_every4(-12, -12); t_every4(-11, -1); t_every4(-10, -1); t_every4(-9, -1);
  t_every4(-8, -8); t_every4(-7, -1); t_every4(-6, -1); t_every4(-5, -1); t_every4(-4, -4); t_every4(-3, -1);
  t_every4(-2, -1); t_every4(-1, -1); t_every4(0, 0); t_every4(1, -1); t_every4(2, -1); t_every4(3, -1);
  t_every4(4, 4); t_every4(5, -1); t_every4(6, -1); t_every4(7, -1); t_every4(8, 8); t_every4(9, -1);
  t_every4(10, -1); t_every4(11, -1); t_every4(12, 12); t_every4(13, -1); t_every4(14, -1); t_every4(15, -1);
  t_every4(16, 16); t_every4(17, -1); t_every4(18, -1); t_every4(19, -1); t_every4(20, 20); t_every4(21, -1);
  t_every4(22, -1); t_every4(23, -1); t_every4(24, 24); t_every4(25, -1); t_every4(26, -1); t_every4(27, -1);
  t_every4(28, 28); t_every4(29, -1); t_every4(30, -1); t_every4(31, -1); t_every4(32, 32); t_every4(33, -1);
  t_every4(34, -1); t_every4(35, -1); t_every4(36, 36); t_every4(37, -1); t_every4(38, -1); t_every4(39, -1);
  t_every4(40, 40); t_every4(41, -1); t_every4(42, -1); t_every4(43, -1); t_every4(44, 44); t_every4(45, -1);
  t_every4(46, -1); t_every4(47, -1); t_every4(48, 48); t_every4(49, -1); t_every4(50, -1); t_every4(51, -1);
  t_every4(52, 52); t_every4(53, -1); t_every4(54, -1); t_every4(55, -1); t_every4(56, 56); t_every4(57, -1);
  t_every4(58, -1); t_every4(59, -1); t_every4(60, 60); t_every4(61, -1); t_every4(62, -1); t_every4(63, -1);
  t_every4(64, 64); t_every4(65, -1); t_every4(66, -1); t_every4(67, -1); t_every4(68, 68); t_every4(69, -1);
  t_every4(70, -1); t_every4(71, -1); t_every4(72, 72); t_every4(73, -1); t_every4(74, -1); t_every4(75, -1);
  t_every4(76, 76); t_every4(77, -1); t_every4(78, -1); t_every4(79, -1); t_every4(80, 80); t_every4(81, -1);
  t_every4(82, -1); t_every4(83, -1); t_every4(84, 84); t_every4(85, -1); t_every4(86, -1); t_every4(87, -1);
  t_every4(88, 88); t_every4(89, -1); t_every4(90, -1); t_every4(91, -1); t_every4(92, 92); t_every4(93, -1);
  t_every4(94, -1); t_every4(95, -1); t_every4(96, 96); t_every4(97, -1); t_every4(98, -1); t_every4(99, -1);
  t_every4(100, 100); t_every4(101, -1); t_every4(102, -1); t_every4(103, -1); t_every4(104, -1); t_every4(105, -1);
  t_every4(106, -1); t_every4(107, -1); t_every4(108, -1); t_every4(109, -1); t_every4(110, -1); t_every4(111, -1);
  t_every4(112, -1); t_every4(113, -1); t_every4(114, -1); t_every4(115, -1); t_every4(116, -1); t_every4(117, -1);
  t_every4(118, -1); t_every4(119, -1); t_every4(120, -1); t_every4(121, -1); t_every4(122, -1); t_every4(123, -1);
  t_every4(124, -1); t_every4(125, -1); t_every4(126, -1); t_every4(127, -1);
  t_all(-128, -128); t_all(-127, -127); t_all(-126, -126); t_all(-125, -125); t_all(-124, -124); t_all(-123, -123);
  t_all(-122, -122); t_all(-121, -121); t_all(-120, -120); t_all(-119, -119); t_all(-118, -118); t_all(-117, -117);
  t_all(-116, -116); t_all(-115, -115); t_all(-114, -114); t_all(-113, -113); t_all(-112, -112); t_all(-111, -111);
  t_all(-110, -110); t_all(-109, -109); t_all(-108, -108); t_all(-107, -107); t_all(-106, -106); t_all(-105, -105);
  t_all(-104, -104); t_all(-103, -103); t_all(-102, -102); t_all(-101, -101); t_all(-100, -100); t_all(-99, -99);
  t_all(-98, -98); t_all(-97, -97); t_all(-96, -96); t_all(-95, -95); t_all(-94, -94); t_all(-93, -93);
  t_all(-92, -92); t_all(-91, -91); t_all(-90, -90); t_all(-89, -89); t_all(-88, -88); t_all(-87, -87);
  t_all(-86, -86); t_all(-85, -85); t_all(-84, -84); t_all(-83, -83); t_all(-82, -82); t_all(-81, -81);
  t_all(-80, -80); t_all(-79, -79); t_all(-78, -78); t_all(-77, -77); t_all(-76, -76); t_all(-75, -75);
  t_all(-74, -74); t_all(-73, -73); t_all(-72, -72); t_all(-71, -71); t_all(-70, -70); t_all(-69, -69);
  t_all(-68, -68); t_all(-67, -67); t_all(-66, -66); t_all(-65, -65); t_all(-64, -64); t_all(-63, -63);
  t_all(-62, -62); t_all(-61, -61); t_all(-60, -60); t_all(-59, -59); t_all(-58, -58); t_all(-57, -57);
  t_all(-56, -56); t_all(-55, -55); t_all(-54, -54); t_all(-53, -53); t_all(-52, -52); t_all(-51, -51);
  t_all(-50, -50); t_all(-49, -49); t_all(-48, -48); t_all(-47, -47); t_all(-46, -46); t_all(-45, -45);
  t_all(-44, -44); t_all(-43, -43); t_all(-42, -42); t_all(-41, -41); t_all(-40, -40); t_all(-39, -39);
  t_all(-38, -38); t_all(-37, -37); t_all(-36, -36); t_all(-35, -35); t_all(-34, -34); t_all(-33, -33);
  t_all(-32, -32); t_all(-31, -31); t_all(-30, -30); t_all(-29, -29); t_all(-28, -28); t_all(-27, -27);
  t_all(-26, -26); t_all(-25, -25); t_all(-24, -24); t_all(-23, -23); t_all(-22, -22); t_all(-21, -21);
  t_all(-20, -20); t_all(-19, -19); t_all(-18, -18); t_all(-17, -17); t_all(-16, -16); t_all(-15, -15);
  t_all(-14, -14); t_all(-13, -13); t_all(-12, -12); t_all(-11, -11); t_all(-10, -10); t_all(-9, -9);
  t_all(-8, -8); t_all(-7, -7); t_all(-6, -6); t_all(-5, -5); t_all(-4, -4); t_all(-3, -3);
  t_all(-2, -2); t_all(-1, -1); t_all(0, 0); t_all(1, 1); t_all(2, 2); t_all(3, 3);
  t_all(4, 4); t_all(5, 5); t_all(6, 6); t_all(7, 7); t_all(8, 8); t_all(9, 9);
  t_all(10, 10); t_all(11, 11); t_all(12, 12); t_all(13, 13); t_all(14, 14); t_all(15, 15);
  t_all(16, 16); t_all(17, 17); t_all(18, 18); t_all(19, 19); t_all(20, 20); t_all(21, 21);
  t_all(22, 22); t_all(23, 23); t_all(24, 24); t_all(25, 25); t_all(26, 26); t_all(27, 27);
  t_all(28, 28); t_all(29, 29); t_all(30, 30); t_all(31, 31); t_all(32, 32); t_all(33, 33);
  t_all(34, 34); t_all(35, 35); t_all(36, 36); t_all(37, 37); t_all(38, 38); t_all(39, 39);
  t_all(40, 40); t_all(41, 41); t_all(42, 42); t_all(43, 43); t_all(44, 44); t_all(45, 45);
  t_all(46, 46); t_all(47, 47); t_all(48, 48); t_all(49, 49); t_all(50, 50); t_all(51, 51);
  t_all(52, 52); t_all(53, 53); t_all(54, 54); t_all(55, 55); t_all(56, 56); t_all(57, 57);
  t_all(58, 58); t_all(59, 59); t_all(60, 60); t_all(61, 61); t_all(62, 62); t_all(63, 63);
  t_all(64, 64); t_all(65, 65); t_all(66, 66); t_all(67, 67); t_all(68, 68); t_all(69, 69);
  t_all(70, 70); t_all(71, 71); t_all(72, 72); t_all(73, 73); t_all(74, 74); t_all(75, 75);
  t_all(76, 76); t_all(77, 77); t_all(78, 78); t_all(79, 79); t_all(80, 80); t_all(81, 81);
  t_all(82, 82); t_all(83, 83); t_all(84, 84); t_all(85, 85); t_all(86, 86); t_all(87, 87);
  t_all(88, 88); t_all(89, 89); t_all(90, 90); t_all(91, 91); t_all(92, 92); t_all(93, 93);
  t_all(94, 94); t_all(95, 95); t_all(96, 96); t_all(97, 97); t_all(98, 98); t_all(99, 99);
  t_all(100, 100); t_all(101, 101); t_all(102, 102); t_all(103, 103); t_all(104, 104); t_all(105, 105);
  t_all(106, 106); t_all(107, 107); t_all(108, 108); t_all(109, 109); t_all(110, 110); t_all(111, 111);
  t_all(112, 112); t_all(113, 113); t_all(114, 114); t_all(115, 115); t_all(116, 116); t_all(117, 117);
  t_all(118, 118); t_all(119, 119); t_all(120, 120); t_all(121, 121); t_all(122, 122); t_all(123, 123);
  t_all(124, 124); t_all(125, 125); t_all(126, 126); t_all(127, 127);
  t_close(-8, -100); t_close(-7, -100); t_close(-6, -100); t_close(-5, -5); t_close(-4, -4); t_close(-3, -3);
  t_close(-2, -2); t_close(-1, -1); t_close(0, 0); t_close(1, 1); t_close(2, 2); t_close(3, 3);
  t_close(4, 4); t_close(5, 5); t_close(6, -100); t_close(7, -100); t_close(8, -100); t_close(-2147483648, -100);
  t_close(2147483647, -100); t_close(-2147483647, -100);
  t_wide(-4294967296, 1); t_wide(-4294967295, -1000); t_wide(-4294967297, -1000); t_wide(-3, 2); t_wide(-1, 2);
  t_wide(0, -1000); t_wide(1, 3); t_wide(2, -1000); t_wide(4294967297, 4); t_wide(4294967296, -1000);
  t_wide(8589934591, -1000); t_wide(8589934592, 5); t_wide(8589934600, 5); t_wide(8589934601, -1000);
  t_wide(9223372036854775807, 6); t_wide(-9223372036854775807 - 1, -1000); t_wide(4294967293, -1000);
  t_wide(4294967295, -1000);
  print_int(failures);
  print_int(checks)
end.
