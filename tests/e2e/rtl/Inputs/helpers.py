# Every name the compiler calls, or refers to, in the run-time library,
# against the symbols of the library built for one processor:
#
#   helpers.py --cpu CPU --nm NM --library DIR --sources COMPILER_DIR
#
# The table below lists the helpers of the node units (found by name in the
# system unit) and of the code generators (called by their assembler
# symbols), with the processors whose build can reach each.  The check
# fails, listing them,
#   - when the library of the processor lacks a name its build can reach,
#     unless the name is among the expected gaps (the issues that bring it);
#   - when an expected gap is filled (its mark must go, so that the list of
#     gaps only shrinks);
#   - when the compiler's node, code-generator and parser sources name a
#     helper the table does not list (so that the table follows them).
# A helper found by name is in the library when its object defines the
# name, the name in upper case (a helper declared external with the name
# of its assembler routine) or the symbol its row gives.
import argparse
import os
import re
import subprocess
import sys

CPUS = ('aarch64', 'i386', 'powerpc64')
ALL = frozenset(CPUS)
I386 = frozenset(['i386'])
NONE = frozenset()

# The gaps of the library that later work fills, by the work that fills it.
GAPS = {
}

# name -> (reach, gap or None, symbol or None)
TABLE = {}


def row(name, reach=ALL, gap=None, symbol=None):
    TABLE[name] = (reach, gap, symbol)


def rows(names, reach=ALL, gap=None):
    for name in names:
        row(name, reach, gap)


# String kinds of these targets: a WideString is a UnicodeString on Linux,
# and a long string is never declared.
SHORT, ANSI, UNICODE = 'shortstr', 'ansistr', 'unicodestr'

# The type SizeInt is on each processor, as mangled names spell it.
SIZEINT = {'aarch64': 'INT64', 'i386': 'LONGINT', 'powerpc64': 'INT64'}


def by_kind(pattern, kinds):
    for k in kinds:
        row(pattern % k)


# ---- strings ----
by_kind('kzr_%s_assign', [ANSI, UNICODE])
rows(['kzr_widestr_assign', 'kzr_widestr_to_shortstr', 'kzr_longstr_to_shortstr', 'kzr_widestr_incr_ref',
      'kzr_widestr_decr_ref', 'kzr_widestr_unique', 'kzr_widestr_rangecheck', 'kzr_widestr_copy',
      'kzr_widestr_insert', 'kzr_widestr_delete', 'kzr_setstring_widestr_pansichar',
      'kzr_setstring_widestr_pwidechar', 'kzr_char_to_shortstr',
      # Only for back ends that make append nodes of constant strings.
      'kzr_shortstr_append_shortstr'], NONE)
by_kind('kzr_%s_to_shortstr', [SHORT, ANSI, UNICODE])
for source in (SHORT, ANSI, UNICODE):
    for target in (ANSI, UNICODE):
        if source != target or target == ANSI:
            row('kzr_%s_to_%s' % (source, target))
for suffix in ('concat', 'concat_multi', 'compare', 'compare_equal', 'setlength', 'copy', 'insert', 'delete'):
    by_kind('kzr_%s_' + suffix, [SHORT, ANSI, UNICODE])
for suffix in ('unique', 'rangecheck', 'incr_ref', 'decr_ref'):
    by_kind('kzr_%s_' + suffix, [ANSI, UNICODE])
rows(['kzr_char_copy', 'kzr_shortstr_insert_char', 'kzr_pchar_length', 'kzr_setstring_shortstr',
      'kzr_setstring_ansistr_pansichar'])
rows(['kzr_pwidechar_length', 'kzr_setstring_ansistr_pwidechar', 'kzr_setstring_unicodestr_pansichar',
      'kzr_setstring_unicodestr_pwidechar', 'kzr_uchar_to_char', 'kzr_char_to_uchar'])
by_kind('kzr_char_to_%s', [ANSI, UNICODE])
for k in (SHORT, ANSI, UNICODE):
    rows(['kzr_uchar_to_' + k, 'kzr_pchar_to_' + k, 'kzr_pwidechar_to_' + k, 'kzr_chararray_to_' + k,
          'kzr_widechararray_to_' + k, 'kzr_%s_to_chararray' % k, 'kzr_%s_to_widechararray' % k])

# ---- text files, Str and Val ----
# The integer parts wider than the native integer: only on i386.
WIDE_INTEGERS = ('int64', 'qword')
for iso in ('', '_iso'):
    for part in ('pchar_as_array', 'uint', 'sint', 'boolean', 'char', 'enum', 'float', SHORT, ANSI, 'widechar',
                 UNICODE):
        row('kzr_write_text_%s%s' % (part, iso))
    row('kzr_write_text_pchar_as_pointer' + iso)
    row('kzr_write_text_variant' + iso)
    row('kzr_write_text_currency' + iso)
    for part in WIDE_INTEGERS:
        row('kzr_write_text_%s%s' % (part, iso), I386)
for part in (SHORT, ANSI, 'enum'):
    row('kzr_read_text_' + part)
rows(['kzr_read_text_pchar_as_array', 'kzr_read_text_check_range'])
for part in ('uint', 'sint', 'char', 'float'):
    rows(['kzr_read_text_' + part, 'kzr_read_text_%s_iso' % part])
for part in WIDE_INTEGERS:
    rows(['kzr_read_text_' + part, 'kzr_read_text_%s_iso' % part], I386)
rows(['kzr_read_text_widechar', 'kzr_read_text_widechar_iso', 'kzr_read_text_' + UNICODE])
rows(['kzr_read_text_currency', 'kzr_read_text_currency_iso'])
row('kzr_read_text_variant')
rows(['kzr_write_end', 'kzr_writeln_end', 'kzr_read_end', 'kzr_readln_end', 'kzr_readln_end_iso', 'kzr_get_input',
      'kzr_get_output', 'kzr_getbuf_text', 'kzr_textinit_iso', 'kzr_textclose_iso', 'kzr_iocheck'])
row('kzr_textinit_filename_iso')
for k in (SHORT, ANSI, UNICODE):
    rows(['kzr_setupwritestr_' + k, 'kzr_setupreadstr_' + k])
for destination in (SHORT, ANSI, UNICODE, 'chararray'):
    for part in ('float', 'enum', 'bool', 'uint', 'sint', 'currency'):
        row('kzr_%s_%s' % (destination, part))
    for part in WIDE_INTEGERS:
        row('kzr_%s_%s' % (destination, part), I386)
for source in (SHORT, ANSI, UNICODE):
    for part in ('uint', 'sint', 'real', 'enum', 'currency'):
        row('kzr_val_%s_%s' % (part, source))
    for part in WIDE_INTEGERS:
        row('kzr_val_%s_%s' % (part, source), I386)
# Found by name in the system unit and called by its mangled symbol, which
# spells the processor's SizeInt.
row('SETTEXTBUF', ALL, None, 'SYSTEM_$$_SETTEXTBUF$TEXT$formal$%(sizeint)s')

# ---- typed files ----
rows(['kzr_typed_write', 'kzr_typed_read', 'kzr_typed_read_iso', 'kzr_reset_typed', 'kzr_rewrite_typed',
      'kzr_reset_typed_name', 'kzr_rewrite_typed_name', 'kzr_reset_typed_iso', 'kzr_rewrite_typed_iso', 'kzr_reset_typed_name_iso', 'kzr_rewrite_typed_name_iso',
      'kzr_getbuf_typedfile', 'kzr_typedfile_init_iso', 'kzr_typedfile_init_filename_iso',
      'kzr_typedfile_close_iso'])

# ---- dynamic arrays ----
rows(['kzr_dynarray_assign', 'kzr_dynarray_clear', 'kzr_dynarray_incr_ref', 'kzr_dynarray_setlength',
      'kzr_dynarray_copy', 'kzr_dynarray_insert', 'kzr_dynarray_delete', 'kzr_dynarray_concat',
      'kzr_dynarray_concat_multi', 'kzr_dynarray_high', 'kzr_dynarray_rangecheck'])

# ---- sets ----
rows(['kzr_varset_create_element', 'kzr_varset_set', 'kzr_varset_set_range', 'kzr_varset_add_sets',
      'kzr_varset_mul_sets', 'kzr_varset_sub_sets', 'kzr_varset_symdif_sets', 'kzr_varset_contains_sets',
      'kzr_varset_comp_sets', 'kzr_varset_load'])

# ---- exceptions and frames ----
rows(['kzr_pushexceptaddr', 'kzr_setjmp', 'kzr_longjmp', 'kzr_popaddrstack', 'kzr_doneexception',
      'kzr_raise_nested', 'kzr_reraise', 'kzr_raiseexception', 'kzr_catches'])
# safecall helpers: only where safecall routines turn exceptions into results.
rows(['kzr_safecallhandler', 'KZR_SAFECALLHANDLER', 'kzr_safecallcheck', 'KZR_SAFECALLCHECK'], I386)
# Windows exception records.
rows(['KZR_DONEEXCEPTION', 'kzr_tls_add', 'KZR_TLS_ADD'], NONE)

# ---- managed values ----
rows(['kzr_initialize', 'kzr_finalize', 'kzr_addref', 'kzr_copy_proc', 'kzr_initialize_array',
      'kzr_finalize_array', 'kzr_addref_array'])

# ---- memory ----
rows(['kzr_getmem', 'kzr_freemem', 'kzr_zeromem', 'KZR_MOVE'])
row('MOVE', ALL, None, 'KZR_MOVE')
row('kzr_fillmem', ALL, None, 'KZR_FILLCHAR')
# Only the Objective-C for-in loop fills memory by this name.
row('FILLCHAR', NONE)

# ---- checks ----
rows(['kzr_rangeerror', 'kzr_overflow', 'KZR_OVERFLOW', 'kzr_divbyzero', 'kzr_handleerror', 'kzr_stackcheck',
      'kzr_objecterror', 'kzr_check_object', 'kzr_check_object_ext', 'kzr_assert'])
# The generic division's check, which every back end of these builds replaces.
row('KZR_HANDLEERROR', NONE)
row('KZR_DIVBYZERO', frozenset(['aarch64', 'powerpc64']))
row('KZR_THROWFPUEXCEPTION', frozenset(['aarch64']))
# The AIX check of addresses in the protected low page: no AIX library here.
row('KZR_INVALIDPOINTER', NONE)
row('KZR_CHECKPOINTER', ALL)
row('CHECKPOINTER', ALL, symbol='HEAPTRC_$$_CHECKPOINTER$POINTER')

# ---- 64-bit arithmetic of i386 ----
rows(['kzr_mul_int64', 'kzr_mul_qword', 'kzr_mul_int64_checkoverflow', 'kzr_mul_qword_checkoverflow',
      'kzr_mul_dword_to_qword', 'kzr_mul_longint_to_int64', 'kzr_div_int64', 'kzr_div_qword', 'kzr_mod_int64',
      'kzr_mod_qword'], I386)
for op in ('sar', 'shl', 'shr', 'rol', 'ror'):
    rows(['kzr_%s_assign_int64' % op, 'kzr_%s_assign_qword' % op], I386)
# The generic 64-bit shifts: i386 shifts inline.
rows(['kzr_shl_int64', 'kzr_shl_qword', 'kzr_shr_int64', 'kzr_shr_qword'], NONE)
rows(['kzr_geteipasebx', 'kzr_geteipasecx'], I386)

# ---- floating point ----
rows(['kzr_arctan_real', 'kzr_ln_real', 'kzr_cos_real', 'kzr_sin_real', 'kzr_exp_real', 'kzr_frac_real',
      'kzr_int_real'])
# AArch64 computes these inline, PowerPC64 its Abs.
row('kzr_abs_real', I386)
# The 16-byte sign masks of Abs of a real in an SSE or AVX register.
rows(['KZR_ABSMASK_SINGLE', 'KZR_ABSMASK_DOUBLE'], I386)
rows(['kzr_sqrt_real', 'kzr_round_real', 'kzr_trunc_real'], frozenset(['i386', 'powerpc64']))
# Soft floating point: no processor of these builds emulates its unit.
for op in ('add', 'sub', 'mul', 'div', 'lt', 'le', 'eq', 'sqrt'):
    rows(['float32_' + op, 'float64_' + op], NONE)
for source in ('int32', 'int64', 'qword'):
    rows(['%s_to_float32' % source, '%s_to_float64' % source], NONE)

# ---- variants ----
rows(['kzr_variant_copy', 'kzr_variant_copy_overwrite', 'kzr_variant_init', 'kzr_variant_clear',
      'kzr_variant_to_dynarray', 'kzr_dynarray_to_variant', 'kzr_dispinvoke_variant', 'kzr_vararray_get',
      'kzr_vararray_put', 'kzr_variant_to_interface', 'kzr_variant_to_idispatch', 'kzr_interface_to_variant',
      'kzr_idispatch_to_variant'])

# ---- interfaces ----
rows(['kzr_class_is_corbaintf', 'kzr_class_as_corbaintf'])
rows(['kzr_intf_assign', 'kzr_intf_assign_by_iid', 'kzr_intf_incr_ref', 'kzr_intf_decr_ref', 'kzr_class_is_intf',
      'kzr_intf_is_class', 'kzr_intf_is', 'kzr_class_as_intf', 'kzr_intf_as_class', 'kzr_intf_as',
      'kzr_dispatch_by_id'])

# ---- classes and objects ----
rows(['kzr_do_is', 'kzr_do_as', 'kzr_help_constructor', 'kzr_help_destructor', 'kzr_help_fail',
      'KZR_ABSTRACTERROR', 'KZR_EMPTYMETHOD'])
# The body of the table entries of abstract methods calls it by name.
row('ABSTRACTERROR', ALL, None, 'KZR_ABSTRACTERROR')

# ---- start and end, data ----
rows(['kzr_initializeunits', 'kzr_libinitializeunits', 'kzr_do_exit', '_start', 'KZR_EMPTYCHAR',
      'KZR_THREADVAR_RELOCATE'])
row('KZR_LIB_EXIT')
# The entries of other systems and the programs' own tables and symbols.
rows(['KZR_SYSTEMMAIN', 'KZR_LIBMAIN', 'KZR_RESOURCESTRINGTABLES', 'KZR_RESSTRINITTABLES', 'KZR_WIDEINITTABLES',
      'KZR_THREADVARTABLES', 'KZR_RESLOCATION', 'KZR_RESSYMBOL', 'KZR_BLOCK_SELF', 'KZR_BLOCK_LITERAL_BASE',
      'KZR_BLOCK_LITERAL_STATIC', 'KZR_BLOCK_LITERAL_COMPLEX_PROCVAR', 'KZR_BLOCK_DESCRIPTOR_SIMPLE'], NONE)

# ---- others ----
for size in ('byte', 'word', 'dword', 'qword'):
    row('kzr_popcnt_' + size)


# Literals in these folders of the compiler that name something other than
# a helper (conditional-compilation symbols and the like).
NOT_HELPERS = {'KZR_DELPHI', 'KZR_TP', 'KZR_OBJKZR', 'KZR_MACPAS', 'KZR_ISO', 'KZR_EXTENDEDPASCAL', 'KZR_PROFILE',
               'KZR_PIC', 'KZR_ENABLED_CLD', 'KZR_FAR_PROCS_PUSH_ODD_BP', 'KZR_UNICODESTRINGS', 'KZR_HAS_FEATURE_',
               'KZR_LINK_DYNAMIC', 'KZR_LINK_SMART', 'KZR_LINK_STATIC'}
# The folders whose units call helpers; the in-memory system unit only
# declares them for the tests.
SOURCE_FOLDERS = ('nodes', 'ncg', 'codegen', 'parser', 'cpu', 'metadata', 'modules')
SKIPPED_SOURCES = {'memsystem.cpp'}


# The calls that name a helper of any spelling; a helper called in a named
# unit names the unit first.
CALL = re.compile(r'(?:create_helper_call(?:_with_type|_with_funcret)?|find_runtime_helper_routine|'
                  r'call_compiler_helper_by_name|call_helper_with_arguments|call_routine_by_name(?:_static)?|'
                  r'call_helper_by_name)\(\s*(?:shortstring\()?"([A-Za-z0-9_$]+)"')


def source_literals(compiler_dir):
    names, prefixes = set(), set()
    pattern = re.compile(r'"((?:kzr|KZR)_[A-Za-z0-9_]*)"')
    for folder in SOURCE_FOLDERS:
        for root, _, files in os.walk(os.path.join(compiler_dir, folder)):
            for f in files:
                if not f.endswith('.cpp') or f in SKIPPED_SOURCES:
                    continue
                with open(os.path.join(root, f), encoding='utf-8') as text:
                    source = text.read()
                for name in pattern.findall(source) + CALL.findall(source):
                    if name in NOT_HELPERS:
                        continue
                    (prefixes if name.endswith('_') else names).add(name)
    return names, prefixes


def library_symbols(nm, library):
    symbols = set()
    for obj in ('system.o', 'kzrcpu.o', 'prt0.o', 'heaptrc.o'):
        path = os.path.join(library, obj)
        if not os.path.exists(path):
            continue
        out = subprocess.run([nm, '--defined-only', path], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            fields = line.split()
            if len(fields) == 3:
                symbols.add(fields[2])
    return symbols


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--cpu', required=True, choices=CPUS)
    parser.add_argument('--nm', required=True)
    parser.add_argument('--library', required=True)
    parser.add_argument('--sources', required=True)
    parser.add_argument('--gap', action='append', default=[],
                        help='mark a listed helper as a gap for this run (to check the check itself)')
    args = parser.parse_args()
    for name in args.gap:
        if name not in TABLE:
            sys.exit('--gap %s: not a row of the table' % name)
        reach, _, symbol = TABLE[name]
        TABLE[name] = (reach, 'command line', symbol)
        GAPS['command line'] = 'marked by --gap'

    failures = []
    names, prefixes = source_literals(args.sources)
    unlisted = sorted(n for n in names if n not in TABLE)
    if unlisted:
        failures.append('named in the compiler but not in the table: ' + ' '.join(unlisted))
    unmatched = sorted(p for p in prefixes if not any(n.startswith(p) for n in TABLE))
    if unmatched:
        failures.append('name prefixes of the compiler that no row of the table has: ' + ' '.join(unmatched))

    symbols = library_symbols(args.nm, args.library)
    if not symbols:
        sys.exit('no library objects in %s' % args.library)
    missing, filled, gaps = [], [], {}
    for name, (reach, gap, symbol) in sorted(TABLE.items()):
        if args.cpu not in reach:
            continue
        if symbol is not None:
            symbol = symbol % {'sizeint': SIZEINT[args.cpu]}
        present = name in symbols or name.upper() in symbols or (symbol is not None and symbol in symbols)
        if present and gap is not None:
            filled.append(name)
        elif not present and gap is None:
            missing.append(name)
        elif not present:
            gaps.setdefault(gap, []).append(name)
    if missing:
        failures.append('missing from the %s library: %s' % (args.cpu, ' '.join(missing)))
    if filled:
        failures.append('in the %s library now, so no longer a gap (drop their marks): %s' %
                        (args.cpu, ' '.join(filled)))

    for gap, gap_names in sorted(gaps.items()):
        print('gap (%s): %d: %s' % (GAPS[gap], len(gap_names), ' '.join(gap_names)))
    reachable = sum(1 for reach, _, _ in TABLE.values() if args.cpu in reach)
    print('%s: %d helpers reachable, %d in the library, %d in the gaps' %
          (args.cpu, reachable, reachable - len(missing) - sum(len(g) for g in gaps.values()),
           sum(len(g) for g in gaps.values())))
    if failures:
        for f in failures:
            print('error: ' + f, file=sys.stderr)
        sys.exit(1)


if __name__ == '__main__':
    main()
