// Case statements run over every value in and around their labels: each
// block stores its label's value (the first of a range), the else part
// `none`; each line shows how many values reached a block and how many
// reached the wrong place.  Built without optimisation (every case statement
// a sequence of tests) and with -O2 (ten labels still tested one by one,
// eleven close ones a table of 32-bit distances, seventy spread ones a
// search tree, the others a table or tests by their spread).
// REQUIRES: statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a %s
// RUN: %run ./cases | FileCheck %s
// RUN: %{unoptimised} %{aarch64_filecheck} --check-prefix=ASM-O0 %s < cases.s
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a -O2 %s
// RUN: %run ./cases | FileCheck %s
// RUN: %{unoptimised} %{aarch64_filecheck} --check-prefix=ASM-O2 %s < cases.s
// RUN: %{unoptimised} %{aarch64_filecheck} --check-prefix=TABLE %s < cases.s
program cases;
{$mode objkzr}
{$I helper.inc}

const
  none = -1000;

var
  r, v, k, d, hits, bad: LongInt;

// Counts a value that reached a block, and shows one that reached the
// wrong place.
procedure score(value, expected: LongInt);
begin
  if r <> none then hits := hits + 1;
  if r <> expected then begin
    bad := bad + 1;
    print_part(value);
    print_int(r)
  end
end;

procedure report;
begin
  print_part(hits);
  print_int(bad);
  hits := 0;
  bad := 0
end;

// Single labels and ranges.
procedure case_mixed(v: LongInt);
begin
  case v of
    1: r := 1;
    3..5: r := 3;
    7: r := 7;
    10..12: r := 10;
    20: r := 20;
  else
    r := none
  end
end;

// Ten labels are tested one after another even when optimising.
procedure case_ten(v: LongInt);
begin
  case v of
    0: r := 0;
    1: r := 1;
    2: r := 2;
    3: r := 3;
    4: r := 4;
    5: r := 5;
    6: r := 6;
    7: r := 7;
    8: r := 8;
    9: r := 9;
  else
    r := none
  end
end;

// Eleven close labels: a jump table.
procedure case_eleven(v: LongInt);
begin
  case v of
    0: r := 0;
    1: r := 1;
    2: r := 2;
    3: r := 3;
    4: r := 4;
    5: r := 5;
    6: r := 6;
    7: r := 7;
    8: r := 8;
    9: r := 9;
    10: r := 10;
  else
    r := none
  end
end;

// Seventy labels too far apart for a table: a search tree.
procedure case_spread(v: LongInt);
begin
  case v of
    0: r := 0;
    1000: r := 1;
    2000: r := 2;
    3000: r := 3;
    4000: r := 4;
    5000: r := 5;
    6000: r := 6;
    7000: r := 7;
    8000: r := 8;
    9000: r := 9;
    10000: r := 10;
    11000: r := 11;
    12000: r := 12;
    13000: r := 13;
    14000: r := 14;
    15000: r := 15;
    16000: r := 16;
    17000: r := 17;
    18000: r := 18;
    19000: r := 19;
    20000: r := 20;
    21000: r := 21;
    22000: r := 22;
    23000: r := 23;
    24000: r := 24;
    25000: r := 25;
    26000: r := 26;
    27000: r := 27;
    28000: r := 28;
    29000: r := 29;
    30000: r := 30;
    31000: r := 31;
    32000: r := 32;
    33000: r := 33;
    34000: r := 34;
    35000: r := 35;
    36000: r := 36;
    37000: r := 37;
    38000: r := 38;
    39000: r := 39;
    40000: r := 40;
    41000: r := 41;
    42000: r := 42;
    43000: r := 43;
    44000: r := 44;
    45000: r := 45;
    46000: r := 46;
    47000: r := 47;
    48000: r := 48;
    49000: r := 49;
    50000: r := 50;
    51000: r := 51;
    52000: r := 52;
    53000: r := 53;
    54000: r := 54;
    55000: r := 55;
    56000: r := 56;
    57000: r := 57;
    58000: r := 58;
    59000: r := 59;
    60000: r := 60;
    61000: r := 61;
    62000: r := 62;
    63000: r := 63;
    64000: r := 64;
    65000: r := 65;
    66000: r := 66;
    67000: r := 67;
    68000: r := 68;
    69000: r := 69;
  else
    r := none
  end
end;

// A signed selector with negative labels.
procedure case_negative(v: LongInt);
begin
  case v of
    -20: r := -20;
    -5..-3: r := -5;
    0: r := 0;
    7: r := 7;
    100..105: r := 100;
  else
    r := none
  end
end;

// Every fourth value of -100..100: labels more than 127 above the lowest.
procedure case_fourth(v: ShortInt);
begin
  case v of
    -100: r := -100;
    -96: r := -96;
    -92: r := -92;
    -88: r := -88;
    -84: r := -84;
    -80: r := -80;
    -76: r := -76;
    -72: r := -72;
    -68: r := -68;
    -64: r := -64;
    -60: r := -60;
    -56: r := -56;
    -52: r := -52;
    -48: r := -48;
    -44: r := -44;
    -40: r := -40;
    -36: r := -36;
    -32: r := -32;
    -28: r := -28;
    -24: r := -24;
    -20: r := -20;
    -16: r := -16;
    -12: r := -12;
    -8: r := -8;
    -4: r := -4;
    0: r := 0;
    4: r := 4;
    8: r := 8;
    12: r := 12;
    16: r := 16;
    20: r := 20;
    24: r := 24;
    28: r := 28;
    32: r := 32;
    36: r := 36;
    40: r := 40;
    44: r := 44;
    48: r := 48;
    52: r := 52;
    56: r := 56;
    60: r := 60;
    64: r := 64;
    68: r := 68;
    72: r := 72;
    76: r := 76;
    80: r := 80;
    84: r := 84;
    88: r := 88;
    92: r := 92;
    96: r := 96;
    100: r := 100;
  else
    r := none
  end
end;

// Every value of the selector's type: a table without range check.
procedure case_all(v: ShortInt);
begin
  case v of
    -128: r := -128;
    -127: r := -127;
    -126: r := -126;
    -125: r := -125;
    -124: r := -124;
    -123: r := -123;
    -122: r := -122;
    -121: r := -121;
    -120: r := -120;
    -119: r := -119;
    -118: r := -118;
    -117: r := -117;
    -116: r := -116;
    -115: r := -115;
    -114: r := -114;
    -113: r := -113;
    -112: r := -112;
    -111: r := -111;
    -110: r := -110;
    -109: r := -109;
    -108: r := -108;
    -107: r := -107;
    -106: r := -106;
    -105: r := -105;
    -104: r := -104;
    -103: r := -103;
    -102: r := -102;
    -101: r := -101;
    -100: r := -100;
    -99: r := -99;
    -98: r := -98;
    -97: r := -97;
    -96: r := -96;
    -95: r := -95;
    -94: r := -94;
    -93: r := -93;
    -92: r := -92;
    -91: r := -91;
    -90: r := -90;
    -89: r := -89;
    -88: r := -88;
    -87: r := -87;
    -86: r := -86;
    -85: r := -85;
    -84: r := -84;
    -83: r := -83;
    -82: r := -82;
    -81: r := -81;
    -80: r := -80;
    -79: r := -79;
    -78: r := -78;
    -77: r := -77;
    -76: r := -76;
    -75: r := -75;
    -74: r := -74;
    -73: r := -73;
    -72: r := -72;
    -71: r := -71;
    -70: r := -70;
    -69: r := -69;
    -68: r := -68;
    -67: r := -67;
    -66: r := -66;
    -65: r := -65;
    -64: r := -64;
    -63: r := -63;
    -62: r := -62;
    -61: r := -61;
    -60: r := -60;
    -59: r := -59;
    -58: r := -58;
    -57: r := -57;
    -56: r := -56;
    -55: r := -55;
    -54: r := -54;
    -53: r := -53;
    -52: r := -52;
    -51: r := -51;
    -50: r := -50;
    -49: r := -49;
    -48: r := -48;
    -47: r := -47;
    -46: r := -46;
    -45: r := -45;
    -44: r := -44;
    -43: r := -43;
    -42: r := -42;
    -41: r := -41;
    -40: r := -40;
    -39: r := -39;
    -38: r := -38;
    -37: r := -37;
    -36: r := -36;
    -35: r := -35;
    -34: r := -34;
    -33: r := -33;
    -32: r := -32;
    -31: r := -31;
    -30: r := -30;
    -29: r := -29;
    -28: r := -28;
    -27: r := -27;
    -26: r := -26;
    -25: r := -25;
    -24: r := -24;
    -23: r := -23;
    -22: r := -22;
    -21: r := -21;
    -20: r := -20;
    -19: r := -19;
    -18: r := -18;
    -17: r := -17;
    -16: r := -16;
    -15: r := -15;
    -14: r := -14;
    -13: r := -13;
    -12: r := -12;
    -11: r := -11;
    -10: r := -10;
    -9: r := -9;
    -8: r := -8;
    -7: r := -7;
    -6: r := -6;
    -5: r := -5;
    -4: r := -4;
    -3: r := -3;
    -2: r := -2;
    -1: r := -1;
    0: r := 0;
    1: r := 1;
    2: r := 2;
    3: r := 3;
    4: r := 4;
    5: r := 5;
    6: r := 6;
    7: r := 7;
    8: r := 8;
    9: r := 9;
    10: r := 10;
    11: r := 11;
    12: r := 12;
    13: r := 13;
    14: r := 14;
    15: r := 15;
    16: r := 16;
    17: r := 17;
    18: r := 18;
    19: r := 19;
    20: r := 20;
    21: r := 21;
    22: r := 22;
    23: r := 23;
    24: r := 24;
    25: r := 25;
    26: r := 26;
    27: r := 27;
    28: r := 28;
    29: r := 29;
    30: r := 30;
    31: r := 31;
    32: r := 32;
    33: r := 33;
    34: r := 34;
    35: r := 35;
    36: r := 36;
    37: r := 37;
    38: r := 38;
    39: r := 39;
    40: r := 40;
    41: r := 41;
    42: r := 42;
    43: r := 43;
    44: r := 44;
    45: r := 45;
    46: r := 46;
    47: r := 47;
    48: r := 48;
    49: r := 49;
    50: r := 50;
    51: r := 51;
    52: r := 52;
    53: r := 53;
    54: r := 54;
    55: r := 55;
    56: r := 56;
    57: r := 57;
    58: r := 58;
    59: r := 59;
    60: r := 60;
    61: r := 61;
    62: r := 62;
    63: r := 63;
    64: r := 64;
    65: r := 65;
    66: r := 66;
    67: r := 67;
    68: r := 68;
    69: r := 69;
    70: r := 70;
    71: r := 71;
    72: r := 72;
    73: r := 73;
    74: r := 74;
    75: r := 75;
    76: r := 76;
    77: r := 77;
    78: r := 78;
    79: r := 79;
    80: r := 80;
    81: r := 81;
    82: r := 82;
    83: r := 83;
    84: r := 84;
    85: r := 85;
    86: r := 86;
    87: r := 87;
    88: r := 88;
    89: r := 89;
    90: r := 90;
    91: r := 91;
    92: r := 92;
    93: r := 93;
    94: r := 94;
    95: r := 95;
    96: r := 96;
    97: r := 97;
    98: r := 98;
    99: r := 99;
    100: r := 100;
    101: r := 101;
    102: r := 102;
    103: r := 103;
    104: r := 104;
    105: r := 105;
    106: r := 106;
    107: r := 107;
    108: r := 108;
    109: r := 109;
    110: r := 110;
    111: r := 111;
    112: r := 112;
    113: r := 113;
    114: r := 114;
    115: r := 115;
    116: r := 116;
    117: r := 117;
    118: r := 118;
    119: r := 119;
    120: r := 120;
    121: r := 121;
    122: r := 122;
    123: r := 123;
    124: r := 124;
    125: r := 125;
    126: r := 126;
    127: r := 127;
  else
    r := none
  end
end;

// An unsigned selector near the top of its range.
procedure case_word(v: Word);
begin
  case v of
    65000: r := 65000;
    65004: r := 65004;
    65008: r := 65008;
    65012: r := 65012;
    65016: r := 65016;
    65020: r := 65020;
    65024: r := 65024;
    65028: r := 65028;
    65032: r := 65032;
    65036: r := 65036;
    65040: r := 65040;
    65044: r := 65044;
    65048: r := 65048;
    65052: r := 65052;
    65056: r := 65056;
    65060: r := 65060;
    65064: r := 65064;
    65068: r := 65068;
    65072: r := 65072;
    65076: r := 65076;
    65080: r := 65080;
    65084: r := 65084;
    65088: r := 65088;
    65092: r := 65092;
    65096: r := 65096;
    65100: r := 65100;
    65104: r := 65104;
    65108: r := 65108;
    65112: r := 65112;
    65116: r := 65116;
    65120: r := 65120;
    65124: r := 65124;
    65128: r := 65128;
    65132: r := 65132;
    65136: r := 65136;
    65140: r := 65140;
    65144: r := 65144;
    65148: r := 65148;
    65152: r := 65152;
    65156: r := 65156;
    65160: r := 65160;
    65164: r := 65164;
    65168: r := 65168;
    65172: r := 65172;
    65176: r := 65176;
    65180: r := 65180;
    65184: r := 65184;
    65188: r := 65188;
    65192: r := 65192;
    65196: r := 65196;
    65200: r := 65200;
    65204: r := 65204;
    65208: r := 65208;
    65212: r := 65212;
    65216: r := 65216;
    65220: r := 65220;
    65224: r := 65224;
    65228: r := 65228;
    65232: r := 65232;
    65236: r := 65236;
    65240: r := 65240;
    65244: r := 65244;
    65248: r := 65248;
    65252: r := 65252;
    65256: r := 65256;
    65260: r := 65260;
    65264: r := 65264;
    65268: r := 65268;
    65272: r := 65272;
    65276: r := 65276;
    65280: r := 65280;
    65284: r := 65284;
    65288: r := 65288;
    65292: r := 65292;
    65296: r := 65296;
    65300: r := 65300;
    65304: r := 65304;
    65308: r := 65308;
    65312: r := 65312;
    65316: r := 65316;
    65320: r := 65320;
    65324: r := 65324;
    65328: r := 65328;
    65332: r := 65332;
    65336: r := 65336;
    65340: r := 65340;
    65344: r := 65344;
    65348: r := 65348;
    65352: r := 65352;
    65356: r := 65356;
    65360: r := 65360;
    65364: r := 65364;
    65368: r := 65368;
    65372: r := 65372;
    65376: r := 65376;
    65380: r := 65380;
    65384: r := 65384;
    65388: r := 65388;
    65392: r := 65392;
    65396: r := 65396;
    65400: r := 65400;
    65404: r := 65404;
    65408: r := 65408;
    65412: r := 65412;
    65416: r := 65416;
    65420: r := 65420;
    65424: r := 65424;
    65428: r := 65428;
    65432: r := 65432;
    65436: r := 65436;
    65440: r := 65440;
    65444: r := 65444;
    65448: r := 65448;
    65452: r := 65452;
    65456: r := 65456;
    65460: r := 65460;
    65464: r := 65464;
    65468: r := 65468;
    65472: r := 65472;
    65476: r := 65476;
    65480: r := 65480;
    65484: r := 65484;
    65488: r := 65488;
    65492: r := 65492;
    65496: r := 65496;
    65500: r := 65500;
    65504: r := 65504;
    65508: r := 65508;
    65512: r := 65512;
    65516: r := 65516;
    65520: r := 65520;
    65524: r := 65524;
    65528: r := 65528;
    65532: r := 65532;
  else
    r := none
  end
end;


// No table without optimisation.
// ASM-O0-NOT: br x

// A table holds 32-bit distances from itself to the blocks, in a data
// section of the routine's own.
// TABLE:      .section .{{(ro)?}}data.n_P$CASES_$$_CASE_ELEVEN$
// TABLE-NOT:  .section
// TABLE:      {{^}}[[TABLE:[^ :]+]]:
// TABLE-NEXT: .long {{.+}}-{{ *}}[[TABLE]]{{$}}

// ASM-O2-LABEL: {{^}}P$CASES_$$_CASE_TEN$
// ASM-O2-NOT:   br x
// ASM-O2:       ret
// ASM-O2-LABEL: {{^}}P$CASES_$$_CASE_ELEVEN$
// ASM-O2:       br x
// ASM-O2-LABEL: {{^}}P$CASES_$$_CASE_SPREAD$
// ASM-O2-NOT:   br x
// ASM-O2:       ret
// ASM-O2-LABEL: {{^}}P$CASES_$$_CASE_NEGATIVE$
// ASM-O2-NOT:   br x
// ASM-O2:       ret
// ASM-O2-LABEL: {{^}}P$CASES_$$_CASE_FOURTH$
// ASM-O2:       br x
// ASM-O2-LABEL: {{^}}P$CASES_$$_CASE_ALL$
// ASM-O2:       br x
// ASM-O2-LABEL: {{^}}P$CASES_$$_CASE_WORD$
// ASM-O2:       br x

begin
  hits := 0;
  bad := 0;
  v := -2;
  while v <= 22 do begin
    case_mixed(v);
    if (v = 1) then score(v, 1)
    else if (v >= 3) and (v <= 5) then score(v, 3)
    else if (v = 7) then score(v, 7)
    else if (v >= 10) and (v <= 12) then score(v, 10)
    else if (v = 20) then score(v, 20)
    else score(v, none);
    v := v + 1
  end;
  report;
  // CHECK:      9 0

  v := -3;
  while v <= 13 do begin
    case_ten(v);
    if (v >= 0) and (v <= 9) then score(v, v) else score(v, none);
    v := v + 1
  end;
  case_ten(-2147483647 - 1);
  score(-2147483647 - 1, none);
  case_ten(2147483647);
  score(2147483647, none);
  report;
  // CHECK-NEXT: 10 0

  v := -3;
  while v <= 13 do begin
    case_eleven(v);
    if (v >= 0) and (v <= 10) then score(v, v) else score(v, none);
    v := v + 1
  end;
  case_eleven(-2147483647 - 1);
  score(-2147483647 - 1, none);
  case_eleven(2147483647);
  score(2147483647, none);
  report;
  // CHECK-NEXT: 11 0

  k := -1;
  while k <= 70 do begin
    d := -1;
    while d <= 1 do begin
      v := k * 1000 + d;
      case_spread(v);
      if (d = 0) and (k >= 0) and (k < 70) then score(v, k) else score(v, none);
      d := d + 1
    end;
    k := k + 1
  end;
  report;
  // CHECK-NEXT: 70 0

  v := -25;
  while v <= 110 do begin
    case_negative(v);
    if (v = -20) then score(v, -20)
    else if (v >= -5) and (v <= -3) then score(v, -5)
    else if (v = 0) then score(v, 0)
    else if (v = 7) then score(v, 7)
    else if (v >= 100) and (v <= 105) then score(v, 100)
    else score(v, none);
    v := v + 1
  end;
  report;
  // CHECK-NEXT: 12 0

  v := -128;
  while v <= 127 do begin
    case_fourth(v);
    if (v >= -100) and (v <= 100) and ((v + 100) mod 4 = 0) then score(v, v) else score(v, none);
    v := v + 1
  end;
  report;
  // CHECK-NEXT: 51 0

  v := -128;
  while v <= 127 do begin
    case_all(v);
    score(v, v);
    v := v + 1
  end;
  report;
  // CHECK-NEXT: 256 0

  v := 0;
  while v <= 65535 do begin
    case_word(v);
    if (v >= 65000) and ((v - 65000) mod 4 = 0) then score(v, v) else score(v, none);
    v := v + 1
  end;
  report
  // CHECK-NEXT: 134 0
end.
