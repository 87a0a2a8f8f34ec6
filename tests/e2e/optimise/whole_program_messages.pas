// The checks of the whole-program switches against the feedback files, and
// what reading a feedback file reports: every one ends the compilation
// before the program is read, but for the warnings.
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: echo '# empty' > %t/empty.wpo
// RUN: not %qxc -Fw%t/empty.wpo %s 2>&1 | FileCheck --check-prefix=NOPERFORM %s
// NOPERFORM: Error: Not performing any whole program optimizations, yet an input feedback file was specified (using -Fw)
// RUN: not %qxc -Owdevirtcalls %s 2>&1 | FileCheck --check-prefix=NOINPUT %s
// NOINPUT: Fatal: The selected whole program optimizations require a previously generated feedback file (use -Fw to specify)
// RUN: not %qxc -OWdevirtcalls %s 2>&1 | FileCheck --check-prefix=NOOUTPUT %s
// NOOUTPUT: Fatal: Specify a whole program optimization feedback file to store the generated info in (using -FW)
// RUN: not %qxc -FW%t/out.wpo %s 2>&1 | FileCheck --check-prefix=NOGATHER %s
// NOGATHER: Error: Not generating any whole program optimization information, yet a feedback file was specified (using -FW)
// RUN: not %qxc -Owdevirtcalls -Fw%t/missing.wpo %s 2>&1 | FileCheck --check-prefix=MISSING %s
// RUN: not %qxc -Owdevirtcalls -Fw%t %s 2>&1 | FileCheck --check-prefix=MISSING %s
// MISSING: Fatal: Cannot open whole program optimization feedback file "{{.*}}"
//
// A line outside every section stops the reading.
// RUN: printf '# comment\n\nstray line\n' > stray.wpo
// RUN: not %qxc -Owdevirtcalls -Fwstray.wpo %s 2>&1 | FileCheck --check-prefix=STRAY %s
// STRAY: Error: Expected section header, but got "stray line" at line 3 of wpo feedback file
//
// Sections no component reads are skipped with a warning; with nothing
// loaded the optimisation has no information.  A header is read with any
// number of blanks after the percent sign.
// RUN: printf '%%%%unknown\nx\n%%%%\ny\n%%%%   live_symbols\nmain\n' > unknown.wpo
// RUN: not %qxc -vw -Owdevirtcalls -Fwunknown.wpo %s 2>&1 | FileCheck --check-prefix=UNKNOWN %s
// UNKNOWN: Warning: No handler registered for whole program optimization section "unknown" at line 1 of wpo feedback file, ignoring
// UNKNOWN: Warning: No handler registered for whole program optimization section "" at line 3 of wpo feedback file, ignoring
// UNKNOWN-NOT: live_symbols
// UNKNOWN: Error: No collected information necessary to perform "devirtualization" whole program optimization found
//
// A later section of one kind replaces the earlier one (whatever becomes
// of the compilation after the start).
// RUN: printf '%%%% live_symbols\na\n%%%% live_symbols\nb\n' > twice.wpo
// RUN: %qxc -vw -CX -XX -Owsymbolliveness -Fwtwice.wpo -Cn -FE%t -FU%t %s > twice.txt 2>&1 || true
// RUN: FileCheck --check-prefix=TWICE %s < twice.txt
// TWICE: Warning: Overriding previously read information for "symbol liveness" from feedback input file using information in section "live_symbols"
//
// Symbol liveness comes from the linked program of a smart link only.
// RUN: not %qxc -OWsymbolliveness -FWlive.wpo %s 2>&1 | FileCheck --check-prefix=SMART %s
// SMART: Error: Collection of symbol liveness information can only help when using smart linking, use -CX -XX
// RUN: not %qxc -CX -XX -Xs -OWsymbolliveness -FWlive.wpo %s 2>&1 | FileCheck --check-prefix=STRIP %s
// STRIP: Error: Cannot extract symbol liveness information from program when stripping symbols, use -Xs-
// RUN: not %qxc -Cn -OWsymbolliveness -FWlive.wpo %s 2>&1 | FileCheck --check-prefix=NOLINK %s
// NOLINK: Error: Cannot extract symbol liveness information from program when when not linking
program whole_program_messages;
begin
end.
