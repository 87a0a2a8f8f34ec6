// The in test run over every value of its element: a Byte against 1, 3 and
// 5..9 is three jumps and no set data; six separate members are a bit test
// (comparisons with -Os); 0..255 is one jump; a ShortInt tests false outside
// the set, -30 against the even numbers 0..10 too; an element below 32 of a
// small set is a bit test of the constant.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -a -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./ncgset_in | FileCheck %s
// RUN: %{aarch64_filecheck} --check-prefix=ASM %s --input-file=ncgset_in.s
// RUN: %qxc -Os -a -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./ncgset_in | FileCheck %s
// RUN: %{aarch64_filecheck} --check-prefix=SIZE %s --input-file=ncgset_in.s
// CHECK-NOT: !
// CHECK: {{^}}0{{$}}
// CHECK-NEXT: {{^}}1056{{$}}
program ncgset_in;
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

// ASM-LABEL: P$NCGSET_IN_$$_THREE$BYTE:
// ASM-NOT: _Ld
// ASM: ret
procedure three(b: Byte);
begin
  if b in [1, 3, 5..9] then hit := 1 else hit := 0
end;

// ASM-LABEL: P$NCGSET_IN_$$_SIX$BYTE:
// ASM: _Ld
// ASM: ret
// SIZE-LABEL: P$NCGSET_IN_$$_SIX$BYTE:
// SIZE-NOT: _Ld
// SIZE: ret
procedure six(b: Byte);
begin
  if b in [1, 3, 5, 7, 9, 200] then hit := 1 else hit := 0
end;

// ASM-LABEL: P$NCGSET_IN_$$_FULL$BYTE:
// ASM-NOT: cmp
// ASM: ret
procedure full(b: Byte);
begin
  if b in [0..255] then hit := 1 else hit := 0
end;

procedure evens(v: ShortInt);
begin
  if v in [0, 2, 4, 6, 8, 10] then hit := 1 else hit := 0
end;

type
  tsmall = 0..31;

procedure small(v: tsmall);
begin
  if v in [0, 4, 31] then hit := 1 else hit := 0
end;

procedure t_three(b: Byte; want: Int64); begin hit := -1; three(b); expect(want) end;
procedure t_six(b: Byte; want: Int64); begin hit := -1; six(b); expect(want) end;
procedure t_full(b: Byte; want: Int64); begin hit := -1; full(b); expect(want) end;
procedure t_evens(v: ShortInt; want: Int64); begin hit := -1; evens(v); expect(want) end;
procedure t_small(v: tsmall; want: Int64); begin hit := -1; small(v); expect(want) end;

begin
  checks := 0;
  failures := 0;
  t_three(0, 0); t_three(1, 1); t_three(2, 0); t_three(3, 1); t_three(4, 0); t_three(5, 1); t_three(6, 1); t_three(7, 1);
  t_three(8, 1); t_three(9, 1); t_three(10, 0); t_three(11, 0); t_three(12, 0); t_three(13, 0); t_three(14, 0); t_three(15, 0);
  t_three(16, 0); t_three(17, 0); t_three(18, 0); t_three(19, 0); t_three(20, 0); t_three(21, 0); t_three(22, 0); t_three(23, 0);
  t_three(24, 0); t_three(25, 0); t_three(26, 0); t_three(27, 0); t_three(28, 0); t_three(29, 0); t_three(30, 0); t_three(31, 0);
  t_three(32, 0); t_three(33, 0); t_three(34, 0); t_three(35, 0); t_three(36, 0); t_three(37, 0); t_three(38, 0); t_three(39, 0);
  t_three(40, 0); t_three(41, 0); t_three(42, 0); t_three(43, 0); t_three(44, 0); t_three(45, 0); t_three(46, 0); t_three(47, 0);
  t_three(48, 0); t_three(49, 0); t_three(50, 0); t_three(51, 0); t_three(52, 0); t_three(53, 0); t_three(54, 0); t_three(55, 0);
  t_three(56, 0); t_three(57, 0); t_three(58, 0); t_three(59, 0); t_three(60, 0); t_three(61, 0); t_three(62, 0); t_three(63, 0);
  t_three(64, 0); t_three(65, 0); t_three(66, 0); t_three(67, 0); t_three(68, 0); t_three(69, 0); t_three(70, 0); t_three(71, 0);
  t_three(72, 0); t_three(73, 0); t_three(74, 0); t_three(75, 0); t_three(76, 0); t_three(77, 0); t_three(78, 0); t_three(79, 0);
  t_three(80, 0); t_three(81, 0); t_three(82, 0); t_three(83, 0); t_three(84, 0); t_three(85, 0); t_three(86, 0); t_three(87, 0);
  t_three(88, 0); t_three(89, 0); t_three(90, 0); t_three(91, 0); t_three(92, 0); t_three(93, 0); t_three(94, 0); t_three(95, 0);
  t_three(96, 0); t_three(97, 0); t_three(98, 0); t_three(99, 0); t_three(100, 0); t_three(101, 0); t_three(102, 0); t_three(103, 0);
  t_three(104, 0); t_three(105, 0); t_three(106, 0); t_three(107, 0); t_three(108, 0); t_three(109, 0); t_three(110, 0); t_three(111, 0);
  t_three(112, 0); t_three(113, 0); t_three(114, 0); t_three(115, 0); t_three(116, 0); t_three(117, 0); t_three(118, 0); t_three(119, 0);
  t_three(120, 0); t_three(121, 0); t_three(122, 0); t_three(123, 0); t_three(124, 0); t_three(125, 0); t_three(126, 0); t_three(127, 0);
  t_three(128, 0); t_three(129, 0); t_three(130, 0); t_three(131, 0); t_three(132, 0); t_three(133, 0); t_three(134, 0); t_three(135, 0);
  t_three(136, 0); t_three(137, 0); t_three(138, 0); t_three(139, 0); t_three(140, 0); t_three(141, 0); t_three(142, 0); t_three(143, 0);
  t_three(144, 0); t_three(145, 0); t_three(146, 0); t_three(147, 0); t_three(148, 0); t_three(149, 0); t_three(150, 0); t_three(151, 0);
  t_three(152, 0); t_three(153, 0); t_three(154, 0); t_three(155, 0); t_three(156, 0); t_three(157, 0); t_three(158, 0); t_three(159, 0);
  t_three(160, 0); t_three(161, 0); t_three(162, 0); t_three(163, 0); t_three(164, 0); t_three(165, 0); t_three(166, 0); t_three(167, 0);
  t_three(168, 0); t_three(169, 0); t_three(170, 0); t_three(171, 0); t_three(172, 0); t_three(173, 0); t_three(174, 0); t_three(175, 0);
  t_three(176, 0); t_three(177, 0); t_three(178, 0); t_three(179, 0); t_three(180, 0); t_three(181, 0); t_three(182, 0); t_three(183, 0);
  t_three(184, 0); t_three(185, 0); t_three(186, 0); t_three(187, 0); t_three(188, 0); t_three(189, 0); t_three(190, 0); t_three(191, 0);
  t_three(192, 0); t_three(193, 0); t_three(194, 0); t_three(195, 0); t_three(196, 0); t_three(197, 0); t_three(198, 0); t_three(199, 0);
  t_three(200, 0); t_three(201, 0); t_three(202, 0); t_three(203, 0); t_three(204, 0); t_three(205, 0); t_three(206, 0); t_three(207, 0);
  t_three(208, 0); t_three(209, 0); t_three(210, 0); t_three(211, 0); t_three(212, 0); t_three(213, 0); t_three(214, 0); t_three(215, 0);
  t_three(216, 0); t_three(217, 0); t_three(218, 0); t_three(219, 0); t_three(220, 0); t_three(221, 0); t_three(222, 0); t_three(223, 0);
  t_three(224, 0); t_three(225, 0); t_three(226, 0); t_three(227, 0); t_three(228, 0); t_three(229, 0); t_three(230, 0); t_three(231, 0);
  t_three(232, 0); t_three(233, 0); t_three(234, 0); t_three(235, 0); t_three(236, 0); t_three(237, 0); t_three(238, 0); t_three(239, 0);
  t_three(240, 0); t_three(241, 0); t_three(242, 0); t_three(243, 0); t_three(244, 0); t_three(245, 0); t_three(246, 0); t_three(247, 0);
  t_three(248, 0); t_three(249, 0); t_three(250, 0); t_three(251, 0); t_three(252, 0); t_three(253, 0); t_three(254, 0); t_three(255, 0);
  t_six(0, 0); t_six(1, 1); t_six(2, 0); t_six(3, 1); t_six(4, 0); t_six(5, 1); t_six(6, 0); t_six(7, 1);
  t_six(8, 0); t_six(9, 1); t_six(10, 0); t_six(11, 0); t_six(12, 0); t_six(13, 0); t_six(14, 0); t_six(15, 0);
  t_six(16, 0); t_six(17, 0); t_six(18, 0); t_six(19, 0); t_six(20, 0); t_six(21, 0); t_six(22, 0); t_six(23, 0);
  t_six(24, 0); t_six(25, 0); t_six(26, 0); t_six(27, 0); t_six(28, 0); t_six(29, 0); t_six(30, 0); t_six(31, 0);
  t_six(32, 0); t_six(33, 0); t_six(34, 0); t_six(35, 0); t_six(36, 0); t_six(37, 0); t_six(38, 0); t_six(39, 0);
  t_six(40, 0); t_six(41, 0); t_six(42, 0); t_six(43, 0); t_six(44, 0); t_six(45, 0); t_six(46, 0); t_six(47, 0);
  t_six(48, 0); t_six(49, 0); t_six(50, 0); t_six(51, 0); t_six(52, 0); t_six(53, 0); t_six(54, 0); t_six(55, 0);
  t_six(56, 0); t_six(57, 0); t_six(58, 0); t_six(59, 0); t_six(60, 0); t_six(61, 0); t_six(62, 0); t_six(63, 0);
  t_six(64, 0); t_six(65, 0); t_six(66, 0); t_six(67, 0); t_six(68, 0); t_six(69, 0); t_six(70, 0); t_six(71, 0);
  t_six(72, 0); t_six(73, 0); t_six(74, 0); t_six(75, 0); t_six(76, 0); t_six(77, 0); t_six(78, 0); t_six(79, 0);
  t_six(80, 0); t_six(81, 0); t_six(82, 0); t_six(83, 0); t_six(84, 0); t_six(85, 0); t_six(86, 0); t_six(87, 0);
  t_six(88, 0); t_six(89, 0); t_six(90, 0); t_six(91, 0); t_six(92, 0); t_six(93, 0); t_six(94, 0); t_six(95, 0);
  t_six(96, 0); t_six(97, 0); t_six(98, 0); t_six(99, 0); t_six(100, 0); t_six(101, 0); t_six(102, 0); t_six(103, 0);
  t_six(104, 0); t_six(105, 0); t_six(106, 0); t_six(107, 0); t_six(108, 0); t_six(109, 0); t_six(110, 0); t_six(111, 0);
  t_six(112, 0); t_six(113, 0); t_six(114, 0); t_six(115, 0); t_six(116, 0); t_six(117, 0); t_six(118, 0); t_six(119, 0);
  t_six(120, 0); t_six(121, 0); t_six(122, 0); t_six(123, 0); t_six(124, 0); t_six(125, 0); t_six(126, 0); t_six(127, 0);
  t_six(128, 0); t_six(129, 0); t_six(130, 0); t_six(131, 0); t_six(132, 0); t_six(133, 0); t_six(134, 0); t_six(135, 0);
  t_six(136, 0); t_six(137, 0); t_six(138, 0); t_six(139, 0); t_six(140, 0); t_six(141, 0); t_six(142, 0); t_six(143, 0);
  t_six(144, 0); t_six(145, 0); t_six(146, 0); t_six(147, 0); t_six(148, 0); t_six(149, 0); t_six(150, 0); t_six(151, 0);
  t_six(152, 0); t_six(153, 0); t_six(154, 0); t_six(155, 0); t_six(156, 0); t_six(157, 0); t_six(158, 0); t_six(159, 0);
  t_six(160, 0); t_six(161, 0); t_six(162, 0); t_six(163, 0); t_six(164, 0); t_six(165, 0); t_six(166, 0); t_six(167, 0);
  t_six(168, 0); t_six(169, 0); t_six(170, 0); t_six(171, 0); t_six(172, 0); t_six(173, 0); t_six(174, 0); t_six(175, 0);
  t_six(176, 0); t_six(177, 0); t_six(178, 0); t_six(179, 0); t_six(180, 0); t_six(181, 0); t_six(182, 0); t_six(183, 0);
  t_six(184, 0); t_six(185, 0); t_six(186, 0); t_six(187, 0); t_six(188, 0); t_six(189, 0); t_six(190, 0); t_six(191, 0);
  t_six(192, 0); t_six(193, 0); t_six(194, 0); t_six(195, 0); t_six(196, 0); t_six(197, 0); t_six(198, 0); t_six(199, 0);
  t_six(200, 1); t_six(201, 0); t_six(202, 0); t_six(203, 0); t_six(204, 0); t_six(205, 0); t_six(206, 0); t_six(207, 0);
  t_six(208, 0); t_six(209, 0); t_six(210, 0); t_six(211, 0); t_six(212, 0); t_six(213, 0); t_six(214, 0); t_six(215, 0);
  t_six(216, 0); t_six(217, 0); t_six(218, 0); t_six(219, 0); t_six(220, 0); t_six(221, 0); t_six(222, 0); t_six(223, 0);
  t_six(224, 0); t_six(225, 0); t_six(226, 0); t_six(227, 0); t_six(228, 0); t_six(229, 0); t_six(230, 0); t_six(231, 0);
  t_six(232, 0); t_six(233, 0); t_six(234, 0); t_six(235, 0); t_six(236, 0); t_six(237, 0); t_six(238, 0); t_six(239, 0);
  t_six(240, 0); t_six(241, 0); t_six(242, 0); t_six(243, 0); t_six(244, 0); t_six(245, 0); t_six(246, 0); t_six(247, 0);
  t_six(248, 0); t_six(249, 0); t_six(250, 0); t_six(251, 0); t_six(252, 0); t_six(253, 0); t_six(254, 0); t_six(255, 0);
  t_full(0, 1); t_full(1, 1); t_full(2, 1); t_full(3, 1); t_full(4, 1); t_full(5, 1); t_full(6, 1); t_full(7, 1);
  t_full(8, 1); t_full(9, 1); t_full(10, 1); t_full(11, 1); t_full(12, 1); t_full(13, 1); t_full(14, 1); t_full(15, 1);
  t_full(16, 1); t_full(17, 1); t_full(18, 1); t_full(19, 1); t_full(20, 1); t_full(21, 1); t_full(22, 1); t_full(23, 1);
  t_full(24, 1); t_full(25, 1); t_full(26, 1); t_full(27, 1); t_full(28, 1); t_full(29, 1); t_full(30, 1); t_full(31, 1);
  t_full(32, 1); t_full(33, 1); t_full(34, 1); t_full(35, 1); t_full(36, 1); t_full(37, 1); t_full(38, 1); t_full(39, 1);
  t_full(40, 1); t_full(41, 1); t_full(42, 1); t_full(43, 1); t_full(44, 1); t_full(45, 1); t_full(46, 1); t_full(47, 1);
  t_full(48, 1); t_full(49, 1); t_full(50, 1); t_full(51, 1); t_full(52, 1); t_full(53, 1); t_full(54, 1); t_full(55, 1);
  t_full(56, 1); t_full(57, 1); t_full(58, 1); t_full(59, 1); t_full(60, 1); t_full(61, 1); t_full(62, 1); t_full(63, 1);
  t_full(64, 1); t_full(65, 1); t_full(66, 1); t_full(67, 1); t_full(68, 1); t_full(69, 1); t_full(70, 1); t_full(71, 1);
  t_full(72, 1); t_full(73, 1); t_full(74, 1); t_full(75, 1); t_full(76, 1); t_full(77, 1); t_full(78, 1); t_full(79, 1);
  t_full(80, 1); t_full(81, 1); t_full(82, 1); t_full(83, 1); t_full(84, 1); t_full(85, 1); t_full(86, 1); t_full(87, 1);
  t_full(88, 1); t_full(89, 1); t_full(90, 1); t_full(91, 1); t_full(92, 1); t_full(93, 1); t_full(94, 1); t_full(95, 1);
  t_full(96, 1); t_full(97, 1); t_full(98, 1); t_full(99, 1); t_full(100, 1); t_full(101, 1); t_full(102, 1); t_full(103, 1);
  t_full(104, 1); t_full(105, 1); t_full(106, 1); t_full(107, 1); t_full(108, 1); t_full(109, 1); t_full(110, 1); t_full(111, 1);
  t_full(112, 1); t_full(113, 1); t_full(114, 1); t_full(115, 1); t_full(116, 1); t_full(117, 1); t_full(118, 1); t_full(119, 1);
  t_full(120, 1); t_full(121, 1); t_full(122, 1); t_full(123, 1); t_full(124, 1); t_full(125, 1); t_full(126, 1); t_full(127, 1);
  t_full(128, 1); t_full(129, 1); t_full(130, 1); t_full(131, 1); t_full(132, 1); t_full(133, 1); t_full(134, 1); t_full(135, 1);
  t_full(136, 1); t_full(137, 1); t_full(138, 1); t_full(139, 1); t_full(140, 1); t_full(141, 1); t_full(142, 1); t_full(143, 1);
  t_full(144, 1); t_full(145, 1); t_full(146, 1); t_full(147, 1); t_full(148, 1); t_full(149, 1); t_full(150, 1); t_full(151, 1);
  t_full(152, 1); t_full(153, 1); t_full(154, 1); t_full(155, 1); t_full(156, 1); t_full(157, 1); t_full(158, 1); t_full(159, 1);
  t_full(160, 1); t_full(161, 1); t_full(162, 1); t_full(163, 1); t_full(164, 1); t_full(165, 1); t_full(166, 1); t_full(167, 1);
  t_full(168, 1); t_full(169, 1); t_full(170, 1); t_full(171, 1); t_full(172, 1); t_full(173, 1); t_full(174, 1); t_full(175, 1);
  t_full(176, 1); t_full(177, 1); t_full(178, 1); t_full(179, 1); t_full(180, 1); t_full(181, 1); t_full(182, 1); t_full(183, 1);
  t_full(184, 1); t_full(185, 1); t_full(186, 1); t_full(187, 1); t_full(188, 1); t_full(189, 1); t_full(190, 1); t_full(191, 1);
  t_full(192, 1); t_full(193, 1); t_full(194, 1); t_full(195, 1); t_full(196, 1); t_full(197, 1); t_full(198, 1); t_full(199, 1);
  t_full(200, 1); t_full(201, 1); t_full(202, 1); t_full(203, 1); t_full(204, 1); t_full(205, 1); t_full(206, 1); t_full(207, 1);
  t_full(208, 1); t_full(209, 1); t_full(210, 1); t_full(211, 1); t_full(212, 1); t_full(213, 1); t_full(214, 1); t_full(215, 1);
  t_full(216, 1); t_full(217, 1); t_full(218, 1); t_full(219, 1); t_full(220, 1); t_full(221, 1); t_full(222, 1); t_full(223, 1);
  t_full(224, 1); t_full(225, 1); t_full(226, 1); t_full(227, 1); t_full(228, 1); t_full(229, 1); t_full(230, 1); t_full(231, 1);
  t_full(232, 1); t_full(233, 1); t_full(234, 1); t_full(235, 1); t_full(236, 1); t_full(237, 1); t_full(238, 1); t_full(239, 1);
  t_full(240, 1); t_full(241, 1); t_full(242, 1); t_full(243, 1); t_full(244, 1); t_full(245, 1); t_full(246, 1); t_full(247, 1);
  t_full(248, 1); t_full(249, 1); t_full(250, 1); t_full(251, 1); t_full(252, 1); t_full(253, 1); t_full(254, 1); t_full(255, 1);
  t_evens(-128, 0); t_evens(-127, 0); t_evens(-126, 0); t_evens(-125, 0); t_evens(-124, 0); t_evens(-123, 0); t_evens(-122, 0); t_evens(-121, 0);
  t_evens(-120, 0); t_evens(-119, 0); t_evens(-118, 0); t_evens(-117, 0); t_evens(-116, 0); t_evens(-115, 0); t_evens(-114, 0); t_evens(-113, 0);
  t_evens(-112, 0); t_evens(-111, 0); t_evens(-110, 0); t_evens(-109, 0); t_evens(-108, 0); t_evens(-107, 0); t_evens(-106, 0); t_evens(-105, 0);
  t_evens(-104, 0); t_evens(-103, 0); t_evens(-102, 0); t_evens(-101, 0); t_evens(-100, 0); t_evens(-99, 0); t_evens(-98, 0); t_evens(-97, 0);
  t_evens(-96, 0); t_evens(-95, 0); t_evens(-94, 0); t_evens(-93, 0); t_evens(-92, 0); t_evens(-91, 0); t_evens(-90, 0); t_evens(-89, 0);
  t_evens(-88, 0); t_evens(-87, 0); t_evens(-86, 0); t_evens(-85, 0); t_evens(-84, 0); t_evens(-83, 0); t_evens(-82, 0); t_evens(-81, 0);
  t_evens(-80, 0); t_evens(-79, 0); t_evens(-78, 0); t_evens(-77, 0); t_evens(-76, 0); t_evens(-75, 0); t_evens(-74, 0); t_evens(-73, 0);
  t_evens(-72, 0); t_evens(-71, 0); t_evens(-70, 0); t_evens(-69, 0); t_evens(-68, 0); t_evens(-67, 0); t_evens(-66, 0); t_evens(-65, 0);
  t_evens(-64, 0); t_evens(-63, 0); t_evens(-62, 0); t_evens(-61, 0); t_evens(-60, 0); t_evens(-59, 0); t_evens(-58, 0); t_evens(-57, 0);
  t_evens(-56, 0); t_evens(-55, 0); t_evens(-54, 0); t_evens(-53, 0); t_evens(-52, 0); t_evens(-51, 0); t_evens(-50, 0); t_evens(-49, 0);
  t_evens(-48, 0); t_evens(-47, 0); t_evens(-46, 0); t_evens(-45, 0); t_evens(-44, 0); t_evens(-43, 0); t_evens(-42, 0); t_evens(-41, 0);
  t_evens(-40, 0); t_evens(-39, 0); t_evens(-38, 0); t_evens(-37, 0); t_evens(-36, 0); t_evens(-35, 0); t_evens(-34, 0); t_evens(-33, 0);
  t_evens(-32, 0); t_evens(-31, 0); t_evens(-30, 0); t_evens(-29, 0); t_evens(-28, 0); t_evens(-27, 0); t_evens(-26, 0); t_evens(-25, 0);
  t_evens(-24, 0); t_evens(-23, 0); t_evens(-22, 0); t_evens(-21, 0); t_evens(-20, 0); t_evens(-19, 0); t_evens(-18, 0); t_evens(-17, 0);
  t_evens(-16, 0); t_evens(-15, 0); t_evens(-14, 0); t_evens(-13, 0); t_evens(-12, 0); t_evens(-11, 0); t_evens(-10, 0); t_evens(-9, 0);
  t_evens(-8, 0); t_evens(-7, 0); t_evens(-6, 0); t_evens(-5, 0); t_evens(-4, 0); t_evens(-3, 0); t_evens(-2, 0); t_evens(-1, 0);
  t_evens(0, 1); t_evens(1, 0); t_evens(2, 1); t_evens(3, 0); t_evens(4, 1); t_evens(5, 0); t_evens(6, 1); t_evens(7, 0);
  t_evens(8, 1); t_evens(9, 0); t_evens(10, 1); t_evens(11, 0); t_evens(12, 0); t_evens(13, 0); t_evens(14, 0); t_evens(15, 0);
  t_evens(16, 0); t_evens(17, 0); t_evens(18, 0); t_evens(19, 0); t_evens(20, 0); t_evens(21, 0); t_evens(22, 0); t_evens(23, 0);
  t_evens(24, 0); t_evens(25, 0); t_evens(26, 0); t_evens(27, 0); t_evens(28, 0); t_evens(29, 0); t_evens(30, 0); t_evens(31, 0);
  t_evens(32, 0); t_evens(33, 0); t_evens(34, 0); t_evens(35, 0); t_evens(36, 0); t_evens(37, 0); t_evens(38, 0); t_evens(39, 0);
  t_evens(40, 0); t_evens(41, 0); t_evens(42, 0); t_evens(43, 0); t_evens(44, 0); t_evens(45, 0); t_evens(46, 0); t_evens(47, 0);
  t_evens(48, 0); t_evens(49, 0); t_evens(50, 0); t_evens(51, 0); t_evens(52, 0); t_evens(53, 0); t_evens(54, 0); t_evens(55, 0);
  t_evens(56, 0); t_evens(57, 0); t_evens(58, 0); t_evens(59, 0); t_evens(60, 0); t_evens(61, 0); t_evens(62, 0); t_evens(63, 0);
  t_evens(64, 0); t_evens(65, 0); t_evens(66, 0); t_evens(67, 0); t_evens(68, 0); t_evens(69, 0); t_evens(70, 0); t_evens(71, 0);
  t_evens(72, 0); t_evens(73, 0); t_evens(74, 0); t_evens(75, 0); t_evens(76, 0); t_evens(77, 0); t_evens(78, 0); t_evens(79, 0);
  t_evens(80, 0); t_evens(81, 0); t_evens(82, 0); t_evens(83, 0); t_evens(84, 0); t_evens(85, 0); t_evens(86, 0); t_evens(87, 0);
  t_evens(88, 0); t_evens(89, 0); t_evens(90, 0); t_evens(91, 0); t_evens(92, 0); t_evens(93, 0); t_evens(94, 0); t_evens(95, 0);
  t_evens(96, 0); t_evens(97, 0); t_evens(98, 0); t_evens(99, 0); t_evens(100, 0); t_evens(101, 0); t_evens(102, 0); t_evens(103, 0);
  t_evens(104, 0); t_evens(105, 0); t_evens(106, 0); t_evens(107, 0); t_evens(108, 0); t_evens(109, 0); t_evens(110, 0); t_evens(111, 0);
  t_evens(112, 0); t_evens(113, 0); t_evens(114, 0); t_evens(115, 0); t_evens(116, 0); t_evens(117, 0); t_evens(118, 0); t_evens(119, 0);
  t_evens(120, 0); t_evens(121, 0); t_evens(122, 0); t_evens(123, 0); t_evens(124, 0); t_evens(125, 0); t_evens(126, 0); t_evens(127, 0);
  t_small(0, 1); t_small(1, 0); t_small(2, 0); t_small(3, 0); t_small(4, 1); t_small(5, 0); t_small(6, 0); t_small(7, 0);
  t_small(8, 0); t_small(9, 0); t_small(10, 0); t_small(11, 0); t_small(12, 0); t_small(13, 0); t_small(14, 0); t_small(15, 0);
  t_small(16, 0); t_small(17, 0); t_small(18, 0); t_small(19, 0); t_small(20, 0); t_small(21, 0); t_small(22, 0); t_small(23, 0);
  t_small(24, 0); t_small(25, 0); t_small(26, 0); t_small(27, 0); t_small(28, 0); t_small(29, 0); t_small(30, 0); t_small(31, 1);
  print_int(failures);
  print_int(checks)
end.
