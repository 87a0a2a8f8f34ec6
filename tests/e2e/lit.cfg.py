# Configuration of the end-to-end test suite, shared by the three compilers.
# Each build directory holds one site configuration per compiler
# (tests/e2e/<cpu>/lit.site.cfg.py) that names the compiler and loads this file.
import os
import re
import shutil
import sys

# The source tree stays free of compiled Python files.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from qxc_test_format import QxcShTest  # noqa: E402

for attr in ('qxc_compiler', 'qxc_exe', 'qxc_cpu', 'qxc_target_name', 'qxc_tools_dir', 'qxc_runtime_library'):
    if not hasattr(config, attr):
        lit_config.fatal('run the suite through a build directory\'s site configuration, '
                         'e.g. lit.py -sv <build>/tests/e2e/i386 (missing: %s)' % attr)


# HOME and QXC_CONFIG_PATH point at fresh empty directories, and the
# variables that would make the compiler read other files or write its
# messages elsewhere are unset, so that nothing of the user's own
# configuration reaches a test.
# A compiler whose build makes its run-time library compiles every test
# against the library beside it (the build directory), so that what the
# library lacks shows in the front-end tests too.  The others, which still
# compile against the in-memory system unit, get an empty directory as
# their own (QXC_EXEC_PATH): the library of another compiler in the shared
# build directory stays out of their tests.
# Every test starts in an empty directory of its own (%t.work), so that what
# a compilation writes into the current directory lands neither in the
# source tree nor beside another test's files.
exec_path = '' if config.qxc_runtime_library else ' QXC_EXEC_PATH=%t.config'
preamble = [
    'export HOME=%t.home QXC_CONFIG_PATH=%t.config' + exec_path,
    'unset QXC_ERROR_FILE KZRDIR' + ('' if exec_path else ' QXC_EXEC_PATH'),
    'rm -rf "$HOME" "$QXC_CONFIG_PATH" %t.work',
    'mkdir -p "$HOME" "$QXC_CONFIG_PATH" %t.work',
    'cd %t.work',
]

# `--param opt_level=-O2` (or -O1, -O3, optimiser switches such as
# `-OoTAILREC`, a floating-point unit and processor such as `-CfSSE2
# -CpCOREAVX2`, or the internal linker's -Xi, several separated by spaces)
# has every compilation of the
# suite made with those options and runs only the tests that run a program:
# what their programs print must be what they print at the default level.
# Commands that check generated text start with `%{unoptimised}` and run
# only in the default run.  Each set of options has its Output folders under
# a folder of its own, so that the runs with different options can go on
# side by side.
opt_level = ' '.join(lit_config.params.get('opt_level', '').split())
for option in opt_level.split():
    if not re.fullmatch(r'-O[123]|-Oo[A-Z]+|-C[fp][A-Z0-9]+|-Xi', option):
        lit_config.fatal('opt_level holds -O1, -O2, -O3, -Oo<switch>, -Cf<unit>, -Cp<processor> or -Xi, not %r'
                         % option)
if opt_level:
    config.test_exec_root = os.path.join(config.test_exec_root, 'level' + opt_level.replace(' ', '_'))
    os.makedirs(config.test_exec_root, exist_ok=True)
# `--param opt_levels="-O- -O1 -O2"` (levels separated by spaces) runs each
# test that runs a program once at each of the levels, one after the other
# within the test's own job, so that a level's different output shows as
# that test's failure without a suite run per level.  It does not combine
# with opt_level.
opt_levels = lit_config.params.get('opt_levels', '').split()
for option in opt_levels:
    if not re.fullmatch(r'-O[-1234s]', option):
        lit_config.fatal('opt_levels holds -O-, -O1 ... -O4 and -Os, not %r' % option)
if opt_levels and opt_level:
    lit_config.fatal('opt_level and opt_levels do not combine')
if opt_levels:
    config.test_exec_root = os.path.join(config.test_exec_root, 'levels')
    os.makedirs(config.test_exec_root, exist_ok=True)
# A run with a floating-point unit or processor of its own declares the
# feature "fpu-options": tests that compare each unit's results with that
# unit's own expectations choose the units themselves.
if re.search(r'-C[fp]', opt_level):
    config.available_features.add('fpu-options')
# A run at -O2 or -O3 declares "opt-level-2", and each optimiser switch
# -Oo<NAME> of the run the feature "Oo<NAME>".
if re.search(r'-O[23]', opt_level):
    config.available_features.add('opt-level-2')
for option in opt_level.split():
    if option.startswith('-Oo'):
        config.available_features.add(option[1:])
# A run with -Xi declares "internal-linker": its programs are linked by the
# compiler itself.
if '-Xi' in opt_level.split():
    config.available_features.add('internal-linker')

config.name = 'qxc-e2e-' + config.qxc_cpu + opt_level.replace(' ', '_')
config.test_format = QxcShTest(execute_external=True, preamble_commands=preamble,
                               optimised=bool(opt_level) or bool(opt_levels), levels=opt_levels)
config.substitutions.append(('%{unoptimised}', ''))
config.suffixes = ['.pas', '.pp', '.test']
# Files that tests read (configuration files, units, option files) live in
# Inputs/ folders and are not tests themselves.  A test reads them from a
# copy of its own, `%{inputs}` (its area's folder) or `%{inputs:AREA}`
# (another area's), which the test format makes (qxc_test_format.py).
config.excludes = ['Inputs']
config.test_source_root = os.path.dirname(os.path.abspath(__file__))

for name in ('QXC_ERROR_FILE', 'KZRDIR', 'HOME', 'QXC_CONFIG_PATH'):
    config.environment.pop(name, None)
config.environment['PATH'] = os.pathsep.join([config.qxc_tools_dir, config.environment.get('PATH', '')])
config.environment['LC_ALL'] = 'C'

qxc_command = config.qxc_compiler + (' ' + opt_level if opt_level else '')
if opt_levels:
    qxc_command += ' ' + QxcShTest.LEVEL_PLACEHOLDER
config.substitutions.append(('%qxc', qxc_command))
config.substitutions.append(('%exe', config.qxc_exe))
config.substitutions.append(('%cpu', config.qxc_cpu))
config.substitutions.append(('%target_name', config.qxc_target_name))
# The external tools each compiler runs by default carry the prefix of the
# target's GNU cross toolchain; fake tools in a test's -FD directory are
# named with it.
tool_prefixes = {'aarch64': 'aarch64-linux-gnu-', 'i386': '', 'powerpc64': 'powerpc64le-linux-gnu-'}
config.substitutions.append(('%{tool_prefix}', tool_prefixes[config.qxc_cpu]))
# What each compiler can do, one answer per feature.  The three compilers
# now have every one of them: the older tests still name them (and
# `%not_without_writer`, `%writer` below), new tests leave them out.
# "default-writer": the module's default assembler writes its objects (the
# AArch64 and PowerPC64 compilers through their GNU writers, qxc386 through
# its internal assembler, which writes ELF objects).  The code-generation features name the node kinds whose code
# generators the compiler has: "statement-codegen" loads, assignments,
# calls, loops and jumps; "conversion-codegen" the type conversions (a
# function's result variable, a routine made a routine value, and the
# arithmetic, comparisons, sets and case statements whose operands are
# widened); "memory-codegen" memory access, indexing and the intrinsics
# (the frame of an enclosing routine, fields, addresses, array elements and
# characters, Length, Inc and the other intrinsics).
compiler_features = {
    'aarch64': {'default-writer', 'statement-codegen', 'conversion-codegen', 'memory-codegen'},
    'i386': {'default-writer', 'statement-codegen', 'conversion-codegen', 'memory-codegen'},
    'powerpc64': {'default-writer', 'statement-codegen', 'conversion-codegen', 'memory-codegen'},
}
features = compiler_features[config.qxc_cpu]
has_writer = 'default-writer' in features
# The compilers whose default assembler is not there end every module that
# compiles with fatal 08001: `%not_without_writer` expects that exit code
# from them (and success from the others), and check lines of the prefix
# `<P>-%writer` hold for the one kind or the other ("none" or "gas").
config.substitutions.append(('%not_without_writer', '' if has_writer else 'not'))
config.substitutions.append(('%writer', 'gas' if has_writer else 'none'))

for feature in ('statement-codegen', 'conversion-codegen', 'memory-codegen'):
    if feature in features:
        config.available_features.add(feature)
# `--param extra_features=a,b` declares features the compiler does not
# have yet, to try the tests that wait for them.
for feature in lit_config.params.get('extra_features', '').split(','):
    if feature.strip():
        config.available_features.add(feature.strip())
# `%parsed_trees tree.log` keeps only the trees written after parsing.
config.substitutions.append(('%parsed_trees', 'python3 ' + os.path.join(config.test_source_root, 'parsed_trees.py')))

config.available_features.add('cpu-' + config.qxc_cpu)
# The run tests' start-up object and helper object, made in the current
# directory: `%{prt0_object}` and `%{helper_object}` (run/Inputs/: assembler
# sources for AArch64, a start-up in assembler and freestanding C helpers
# for PowerPC64, whose Linux programs take the start-up object through the
# unit si_prc of units/Inputs).  `%{aarch64_filecheck}` is FileCheck on
# AArch64 and a command that checks nothing elsewhere: it checks written
# assembler files against check lines that describe AArch64 code;
# `%{powerpc64_filecheck}` the same for PowerPC64 code.
run_inputs = os.path.join(config.test_source_root, 'run', 'Inputs')
run_prefix = tool_prefixes[config.qxc_cpu]
if config.qxc_cpu == 'powerpc64':
    prt0_object = '%sas -o prt0.o %s' % (run_prefix, os.path.join(run_inputs, 'prt0_powerpc64.s'))
    helper_object = ('%sgcc -O2 -ffreestanding -fno-builtin -fno-stack-protector -c -o helper.o %s' %
                     (run_prefix, os.path.join(run_inputs, 'helper_powerpc64.c')))
elif config.qxc_cpu == 'i386':
    # The host assembler and clang, for 32-bit code; the helpers follow the
    # default convention of helper.inc (see helper_i386.c).
    prt0_object = 'as --32 -o prt0.o %s' % os.path.join(run_inputs, 'prt0_i386.s')
    helper_object = ('clang-14 --target=i386-linux-gnu -O2 -ffreestanding -fno-builtin -fno-stack-protector '
                     '-fno-pic -mstackrealign -c -o helper.o %s' % os.path.join(run_inputs, 'helper_i386.c'))
else:
    prt0_object = '%sas -o prt0.o %s' % (run_prefix, os.path.join(run_inputs, 'prt0.s'))
    helper_object = '%sas -o helper.o %s' % (run_prefix, os.path.join(run_inputs, 'helper.s'))
config.substitutions.append(('%{prt0_object}', prt0_object))
config.substitutions.append(('%{helper_object}', helper_object))
# The relocation of a 64-bit address in data, as objdump names it:
# FileCheck -DABS64=%{abs64} lets check lines say [[ABS64]].
abs64_relocations = {'aarch64': 'R_AARCH64_ABS64', 'i386': 'R_386_32', 'powerpc64': 'R_PPC64_ADDR64'}
config.substitutions.append(('%{abs64}', abs64_relocations[config.qxc_cpu]))
# `%{ptr_hex}` is the number of hexadecimal digits of an address as the
# library prints it ("Runtime error 201 at $0804A1B2"): 8 on i386, 16 on the
# 64-bit processors.  RUN lines use it in patterns (grep "\$[0-9A-F]\{%{ptr_hex}\}");
# check lines that hold an address take a prefix of their own per width,
# chosen by it: FileCheck --check-prefix=REPORT%{ptr_hex} with the lines
# REPORT16: ...${{[0-9A-F]{16}$}} and REPORT8: ...${{[0-9A-F]{8}$}}.
# `%{best_real}` names the widest real type of the processor, the type of a
# real literal that single does not hold and of the folding of such
# literals: EXTENDED on i386, DOUBLE elsewhere.  Tests whose output follows
# it check with --check-prefixes=CHECK,%{best_real}.
best_reals = {'aarch64': 'DOUBLE', 'i386': 'EXTENDED', 'powerpc64': 'DOUBLE'}
config.substitutions.append(('%{best_real}', best_reals[config.qxc_cpu]))
pointer_hex_digits = {'aarch64': '16', 'i386': '8', 'powerpc64': '16'}
config.substitutions.append(('%{ptr_hex}', pointer_hex_digits[config.qxc_cpu]))
# Elsewhere the FileCheck after `true ||` never runs, so that the assembler
# file it reads, also through a redirection, need not exist (qxc386 writes
# none with -a unless its assembler is -Aas).
config.substitutions.append(('%{aarch64_filecheck}', 'FileCheck' if config.qxc_cpu == 'aarch64' else 'true || FileCheck'))
config.substitutions.append(('%{powerpc64_filecheck}',
                             'FileCheck' if config.qxc_cpu == 'powerpc64' else 'true || FileCheck'))
# `%{i386_same_code} a.o b.o` compares the code of an object written by
# qxc386's internal assembler with the one the GNU assembler made of the
# same module (-Aas): the same instructions, but for the forms of padding
# and the values that relocations fill in; it checks nothing elsewhere.
config.substitutions.append(('%{i386_same_code}', 'python3 ' + os.path.join(run_inputs, 'same_code.py')
                             if config.qxc_cpu == 'i386' else 'true'))
# `%run program` runs a linked test program: under the user-mode emulator of
# its processor, or directly where the machine runs it itself.
emulators = {'aarch64': 'qemu-aarch64-static', 'i386': '', 'powerpc64': 'qemu-ppc64le-static'}
config.substitutions.append(('%run', emulators[config.qxc_cpu]))
# Tests of what a written assembler file leads to with the default
# assembler (scripts, objects): the GNU writers of the AArch64 and PowerPC64
# compilers.
if has_writer and config.qxc_cpu != 'i386':
    config.available_features.add('gas-writer')
# Tests of programs that run on the library require the feature "rtl", and
# name the compiler `%rtl_qxc` (the same as `%qxc` where the library is
# there).  The AArch64 library lies in the compilers' directory, the
# PowerPC64 and i386 ones in their targets' folders there.  A compiler whose library is missing stops the suite: its tests
# would fail on the system unit not found.  `%{rtl_dir}` is the library's
# directory; `%{target_folder}` the name of the folder of the target in the
# compiler's directory.
config.substitutions.append(('%rtl_qxc', qxc_command))
target_folders = {'aarch64': 'aarch64-linux', 'i386': 'i386-linux', 'powerpc64': 'powerpc64-linux'}
config.substitutions.append(('%{target_folder}', target_folders[config.qxc_cpu]))
rtl_dirs = {'aarch64': '', 'powerpc64': target_folders['powerpc64'], 'i386': target_folders['i386']}
rtl_dir = os.path.join(os.path.dirname(config.qxc_compiler), rtl_dirs.get(config.qxc_cpu, ''))
config.substitutions.append(('%{rtl_dir}', rtl_dir.rstrip('/')))
if config.qxc_runtime_library:
    if not os.path.exists(os.path.join(rtl_dir, 'system.qxu')):
        lit_config.fatal('the run-time library of %s is not built (ninja qxc_rtl_%s)'
                         % (config.qxc_exe, config.qxc_cpu))
    config.available_features.add('rtl')
# Check lines of the prefix `<P>-%system_unit` hold for the tests compiled
# against the library ("rtl") or against the in-memory system unit
# ("builtin"), whose root class, for one, has none of the library's
# methods.
config.substitutions.append(('%system_unit', 'rtl' if config.qxc_runtime_library else 'builtin'))
# The debug-information tests: `llvm-dwarfdump` checks the objects, and a
# program is debugged under the emulator with `gdb-multiarch`; without the
# tool such a test is reported unsupported.
if shutil.which('llvm-dwarfdump-14'):
    config.available_features.add('llvm-dwarfdump')
if shutil.which('gdb-multiarch'):
    config.available_features.add('gdb-multiarch')
# A gdb that reads i386 programs (the host's, else gdb-multiarch): feature
# "gdb", run as `%{gdb}`.
native_gdb = shutil.which('gdb') or shutil.which('gdb-multiarch')
if native_gdb:
    config.available_features.add('gdb')
    config.substitutions.append(('%{gdb}', native_gdb))
# The dynamic linker of i386 programs and the C library beside it, which
# load the shared objects the internal linker writes; tests that need them
# say so ("i386-dynamic-linker").
if os.path.exists('/lib/ld-linux.so.2') and os.path.exists('/lib32/libc.so.6'):
    config.available_features.add('i386-dynamic-linker')
# The C library of the compiler's processor, to link programs against and
# to load shared objects with: the host's 32-bit one for i386, the cross
# sysroots of the Debian packages for the others.  Tests of programs that
# are linked dynamically require "c-library"; `%run_dynamic` runs such a
# program (under the emulator with the sysroot's dynamic linker; a run
# test as those of `%run`, and substituted before it),
# `%{sysroot_option}` gives a library's link the sysroot whose dynamic
# linker it names as its input, and `%{libc_option}` a program's link the
# folder of the host's 32-bit C library, which qxc386's own linker does not
# search by itself (GNU ld does).
c_sysroots = {'aarch64': '/usr/aarch64-linux-gnu', 'powerpc64': '/usr/powerpc64le-linux-gnu', 'i386': ''}
c_sysroot = c_sysroots[config.qxc_cpu]
c_library = os.path.join(c_sysroot, 'lib', 'libc.so') if c_sysroot else '/usr/lib32/libc.so'
if os.path.exists(c_library) and (c_sysroot or os.path.exists('/lib/ld-linux.so.2')):
    config.available_features.add('c-library')
config.substitutions.insert(0, ('%run_dynamic', 'env QEMU_LD_PREFIX=%s %s' % (c_sysroot, emulators[config.qxc_cpu])
                                if c_sysroot else ''))
config.substitutions.append(('%{sysroot_option}', '-XR' + c_sysroot if c_sysroot else ''))
config.substitutions.append(('%{libc_option}', '' if c_sysroot else '-Fl/usr/lib32'))
