// Option processing: the interpreters of the option letters, one option text
// at a time, as the command line, option files and environment give them.
#include "scanner/options.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "driver/widechars.h"
#include "modules/packagesupport.h"
#include "scanner/scanner.h"
#include "scanner/switchlists.h"
#include "symbols/symtable.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Helpers of the letter interpreters.

namespace {

std::string upper(std::string_view s) { return upcase_ansistring(s); }

// A text shorter than the prefix gives a shorter piece and so compares unequal; no length test is
// needed.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A decimal number without sign that fits in 64 bits.
bool text_to_uint64(std::string_view s, std::uint64_t& value) {
  if (s.empty()) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so v never wraps. With v = 1844674407370955161 a following 5 still
    // gives the largest 64-bit value, while for a 6 the bound drops to 1844674407370955160 and the
    // text is refused.
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  value = v;
  return true;
}

// On failure `value` keeps what it held, as with the 64-bit forms, so callers can pass a variable
// that already has a default.
bool text_to_uint32(std::string_view s, std::uint32_t& value) {
  std::uint64_t v = 0;
  if (!text_to_uint64(s, v) || v > UINT32_MAX) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

// A hexadecimal number of at most 64 bits.
bool hex_text_to_uint64(std::string_view s, std::uint64_t& value) {
  // Sixteen digits fill the 64 bits exactly, so the shift below can't push a digit out.
  if (s.empty() || s.size() > 16) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    int d = digit_value(c, 16);
    if (d < 0) return false;
    v = (v << 4) | static_cast<std::uint64_t>(d);
  }
  value = v;
  return true;
}

// Includes the 16-bit Windows target, which the -a5 option has to take out again.
bool is_windows_like(tsystem s) {
  return s == system_i386_Win32 || s == system_x86_64_win64 || s == system_arm_wince || s == system_i386_wince ||
         s == system_i8086_win16;
}

// The targets whose identifier ends in "_linux".
bool is_linux_target(tsystem s) {
  // Android targets are not in the list, so options tested with it, such as -WX and -X9, are
  // illegal for them.
  switch (s) {
    case system_i386_linux:
    case system_m68k_linux:
    case system_powerpc_linux:
    case system_sparc_linux:
    case system_x86_64_linux:
    case system_arm_linux:
    case system_powerpc64_linux:
    case system_x86_6432_linux:
    case system_mipseb_linux:
    case system_mipsel_linux:
    case system_aarch64_linux:
    case system_sparc64_linux:
    case system_riscv32_linux:
    case system_riscv64_linux:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// One option.

namespace {

// The letter groups share a small context: the option text, the rest being
// read and the position in it.
struct group_reader {
  // The reader is used by a loop over `j` that each group writes itself. The loop reads one
  // sub-letter per round, and minus() and remainder() change `more` or `j` so that the next round
  // continues in the right place.
  TOption& o;
  // Stays unchanged while `more` loses its signs, so messages can name the option as it was given.
  const std::string& opt;  // the whole option text
  std::string& more;       // the rest after the option letter
  std::size_t j = 0;       // 0-based position of the current sub-letter

  // The sign after the current sub-letter: true for '-'.
  bool minus() { return o.unset_bool(more, static_cast<std::int32_t>(j + 1), opt, false); }
  // The text after the current sub-letter; the group ends.
  std::string remainder() {
    // Valid for the last sub-letter too: substr at the end of the text gives an empty string.
    // Moving `j` to the end makes the group's loop stop, so a sub-letter that takes the remainder
    // has to be the last one in its option.
    std::string r = more.substr(j + 1);
    j = more.size();
    return r;
  }
  [[noreturn]] void illegal() { o.illegal_parameter(opt); }
};

template <class Set, class E>
void set_switch(Set& set, E e, bool on) {
  if (on)
    set.include(e);
  else
    set.exclude(e);
}

// Texts stored in short strings: a longer value is refused, never cut.
void assign_short_text(TOption& o, shortstring& dst, const std::string& value, const std::string& opt) {
  // 255 is the capacity of a short string. A text of exactly 255 characters is still taken.
  if (value.size() > 255) o.illegal_parameter(opt);
  dst = value;
}

void interpret_d_option(TOption& o, const std::string& opt, const std::string& more) {
  (void)o;
  // The first ":=" separates name and value: "-dA:=1" gives A and "1", and a value may itself
  // contain ":=". A single '=' stays in the name and makes it malformed.
  const std::size_t assign = more.find(":=");
  const std::string name = assign == std::string::npos ? more : more.substr(0, assign);
  // An empty name also fails the test and gets the message for a missing argument instead of a
  // malformed one.
  if (!is_valid_macro_name(name) || name.size() > 255) {
    if (name.empty())
      emit_message1(option_f_argument_missing, "-d");
    else
      emit_message1(option_f_malformed_parameter, opt);
    stop_options();
  }
  if (assign == std::string::npos) {
    define_predefined_macro(name);
  } else {
    const std::string value = more.substr(assign + 2);
    // What "-dNAME:=value" creates depends on macro support at this moment: without it the name
    // becomes a compile-time variable, with it a macro. A -Sm therefore has to come before the -d
    // that relies on it.
    if (!initial_settings.module_switches.contains(cs_support_macro))
      set_predefined_compvar(name, value);
    else
      set_predefined_macro(name, value);
  }
}

void interpret_a_option(TOption& o, const std::string& opt, std::string& more) {
  tglobalswitches& g = initial_settings.global_switches;
  // Set for each -a option, before its letters are read; '-' and 'p' take it back. "-al" thus
  // keeps the assembler files and adds the source lines.
  g.include(cs_asm_leave);
  group_reader r{o, opt, more};
  for (r.j = 0; r.j < more.size(); ++r.j) {
    switch (more[r.j]) {
      case '-':
        g.exclude(cs_asm_leave);
        g.exclude(cs_asm_pipe);
        g.exclude(cs_asm_source);
        g.exclude(cs_asm_regalloc);
        g.exclude(cs_asm_tempalloc);
        g.exclude(cs_asm_nodes);
        break;
      // Accepted for the Windows-like targets except 16-bit Windows, and for the native NT target.
      case '5': {
        const tsystem s = target_system.system;
        if ((is_windows_like(s) && s != system_i8086_win16) || s == system_i386_nativent)
          set_switch(g, cs_asm_pre_binutils_2_25, !r.minus());
        else
          r.illegal();
        break;
      }
      case 'l': g.include(cs_asm_source); break;
      case 'n': g.include(cs_asm_nodes); break;
      // Replaces the text of an earlier -ao, unlike -k, which adds to the linker options.
      case 'o': assembler_extra_options = r.remainder(); break;
      case 'p':
        // A pipe leaves no assembler file to keep, so cs_asm_leave goes even for "-ap-". It
        // returns with the next -a option, not with a later letter of this one.
        g.exclude(cs_asm_leave);
        set_switch(g, cs_asm_pipe, !r.minus());
        break;
      case 'r': g.include(cs_asm_regalloc); break;
      case 't': g.include(cs_asm_tempalloc); break;
      default: r.illegal();
    }
  }
}

void interpret_cp_option(TOption& o, const std::string& opt, const std::string& text) {
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos) o.illegal_parameter(opt);
  // The name is compared without regard to case, the value exactly as written.
  const std::string name = upper(text.substr(0, eq));
  const std::string value = text.substr(eq + 1);
  const bool is_default = value == "0" || value == "DEFAULT" || value == "NORMAL";
  // Accepts the listed spellings only, so "04" is refused although its number would fit. The atoi
  // reads the listed constant and not the user's text, and the largest, 32, fits the 8-bit result.
  auto one_of = [&](std::initializer_list<const char*> values, std::int8_t& result) {
    for (const char* v : values) {
      if (value == v) {
        result = static_cast<std::int8_t>(std::atoi(v));
        return true;
      }
    }
    return false;
  };
  std::int8_t n = 0;
  // For "-CPPACKSET=4" the text is "PACKSET=4" and set_packing becomes 4. The default values
  // differ: 0 for sets, 4 for enumerations, and the record packing of default_settings for
  // records.
  if (name == "PACKSET") {
    if (is_default)
      initial_settings.set_packing = 0;
    else if (one_of({"1", "2", "4", "8"}, n))
      initial_settings.set_packing = n;
    else
      o.illegal_parameter(opt);
  } else if (name == "PACKENUM") {
    if (is_default)
      initial_settings.enum_packing = 4;
    else if (one_of({"1", "2", "4"}, n))
      initial_settings.enum_packing = n;
    else
      o.illegal_parameter(opt);
  } else if (name == "PACKRECORD") {
    if (is_default)
      initial_settings.record_packing = default_settings.record_packing;
    else if (one_of({"1", "2", "4", "8", "16", "32"}, n))
      initial_settings.record_packing = n;
    else
      o.illegal_parameter(opt);
  } else {
    o.illegal_parameter(opt);
  }
}

void interpret_ch_option(TOption& o, const std::string& opt, const std::string& text) {
  const std::size_t comma = text.find(',');
  std::uint32_t heap = 0;
  // Without a comma the substr takes the whole text. The heap needs at least 1024 bytes.
  if (!text_to_uint32(text.substr(0, comma), heap) || heap <= 1023) o.illegal_parameter(opt);
  heap_size = heap;
  // A comma with nothing after it is accepted and leaves max_heap_size alone.
  if (comma != std::string::npos && comma + 1 < text.size()) {
    std::uint32_t max_heap = 0;
    if (!text_to_uint32(text.substr(comma + 1), max_heap)) o.illegal_parameter(opt);
    // The maximum may not lie below the heap size: "-Ch4096,2048" gives a warning and a maximum of
    // 4096.
    if (max_heap < heap_size) {
      emit_message(scan_w_specified_heapmax_value_smaller);
      max_heap = heap_size;
    }
    max_heap_size = max_heap;
  }
}

void interpret_c_option(TOption& o, const std::string& opt, std::string& more) {
  tsettings& s = initial_settings;
  group_reader r{o, opt, more};
  // Several checks may share one option, as in "-Cior". The letters F, P, T, a, c, f, h, p and s
  // take the remaining text as their argument and so have to come last.
  for (r.j = 0; r.j < more.size(); ++r.j) {
    switch (more[r.j]) {
      case '3': set_switch(s.local_switches, cs_ieee_errors, !r.minus()); break;
      case 'D': set_switch(s.module_switches, cs_create_dynamic, !r.minus()); break;
      case 'E': set_switch(s.local_switches, cs_check_fpu_exceptions, !r.minus()); break;
      // The precision is read from the text straight into the settings; an unknown one ends the
      // run.
      case 'F':
        if (!float_constant_precision_from_text(r.remainder(), s.min_float_const_precision)) r.illegal();
        break;
      case 'N': set_switch(s.local_switches, cs_check_low_addr_load, !r.minus()); break;
      case 'O': set_switch(s.local_switches, cs_check_ordinal_size, !r.minus()); break;
      case 'P': interpret_cp_option(o, opt, r.remainder()); break;
      // Object checking goes along with range checking here; the small 'r' changes range checking
      // alone. The sign is read once and kept, because it is removed by the reading.
      case 'R': {
        const bool on = !r.minus();
        set_switch(s.local_switches, cs_check_range, on);
        set_switch(s.local_switches, cs_check_object, on);
        break;
      }
      case 'T':
        if (!parse_target_switches(r.remainder(), s.target_switches, true)) r.illegal();
        break;
      case 'X': set_switch(s.module_switches, cs_create_smart, !r.minus()); break;
      // The ABI goes into the description of the current target, and abi_given records that the
      // user chose it.
      case 'a': {
        tabi abi = abi_default;
        if (!abi_by_name(r.remainder(), abi)) r.illegal();
        target_system.abi = abi;
        o.abi_given = true;
        break;
      }
      // "-Cb" selects big endian and "-Cb-" little endian, whatever the target had before.
      case 'b': target_system.endian = r.minus() ? endian_little : endian_big; break;
      case 'c':
        if (!calling_convention_by_name(r.remainder(), s.default_calling_convention)) r.illegal();
        break;
      case 'f':
        if (!fpu_type_by_name(upper(r.remainder()), s.fpu_type)) r.illegal();
        o.fpu_given = true;
        break;
      case 'g': {
        // The sign has to be read before the target is tested. Were it left in place for a target
        // without PIC, the '-' of "-Cg-" would be the next sub-letter and illegal, where a warning
        // is all that is intended.
        const bool on = !r.minus();
        if (target_has_flag(tf_no_pic_supported))
          emit_message(scan_w_pic_directive_switch_ignored);
        else
          set_switch(s.module_switches, cs_create_pic, on);
        break;
      }
      case 'h': interpret_ch_option(o, opt, r.remainder()); break;
      case 'i': set_switch(s.local_switches, cs_check_io, !r.minus()); break;
      case 'n': set_switch(s.global_switches, cs_link_nolink, !r.minus()); break;
      case 'o': set_switch(s.local_switches, cs_check_overflow, !r.minus()); break;
      // The processor goes into the start-up settings, and cpu_given marks it as chosen by the
      // user.
      case 'p':
        if (!set_cpu_type_by_name(upper(r.remainder()), s)) r.illegal();
        o.cpu_given = true;
        break;
      case 'r': set_switch(s.local_switches, cs_check_range, !r.minus()); break;
      case 's': {
        std::uint32_t n = 0;
        // The stack size must be a plain decimal number from 1024 to 67107839, both included.
        if (!text_to_uint32(r.remainder(), n) || n < 1024 || n > 67107839) r.illegal();
        stack_size = n;
        break;
      }
      case 't': set_switch(s.local_switches, cs_check_stack, !r.minus()); break;
      // This check exists for the two JVM targets only; elsewhere the letter is illegal.
      case 'v':
        if (target_system.system == system_jvm_java32 || target_system.system == system_jvm_android32)
          set_switch(s.local_switches, cs_check_var_copyout, !r.minus());
        else
          r.illegal();
        break;
      default: r.illegal();
    }
  }
}

// "major[.minor]" of -Dv into the version numbers.
void parse_library_version(const std::string& text) {
  // `out` is written only after the range check, so a number above 65535 leaves the earlier value
  // in place instead of being cut to 16 bits.
  auto convert = [](const std::string& t, std::uint16_t& out) {
    std::uint32_t n = 0;
    if (!text_to_uint32(t, n) || n > 65535) return false;
    out = static_cast<std::uint16_t>(n);
    return true;
  };
  // Start values for a text that fails or has no minor part: "3" gives 3.0. The minor number is
  // converted first, so in "1.2.3" the part "2.3" fails and 1.0 remains, with an error message.
  version_minor = 0;
  version_major = 1;
  bool ok = true;
  const std::size_t point = text.find('.');
  if (point != std::string::npos) ok = convert(text.substr(point + 1), version_minor);
  if (ok) ok = convert(text.substr(0, point), version_major);
  if (!ok) emit_message1(scan_e_wrong_format_version_directive, text);
}

void interpret_capital_d_option(TOption& o, const std::string& opt, std::string& more) {
  // Each -D option asks for the definition file, whatever letters follow; a '-' among them takes
  // it back together with presentation_manager_app.
  initial_settings.global_switches.include(cs_link_deffile);
  group_reader r{o, opt, more};
  for (r.j = 0; r.j < more.size(); ++r.j) {
    switch (more[r.j]) {
      case '-':
        initial_settings.global_switches.exclude(cs_link_deffile);
        presentation_manager_app = false;
        break;
      case 'd': assign_short_text(o, description_text, r.remainder(), opt); break;
      // The text is kept as written for the library version and also split into numbers. It is
      // read into a variable first because remainder() moves the reader to the end and can't be
      // called again for the same text.
      case 'v': {
        const std::string text = r.remainder();
        assign_short_text(o, library_version_text, text, opt);
        parse_library_version(text);
        break;
      }
      case 'w': presentation_manager_app = true; break;
      default: r.illegal();
    }
  }
}

// A path option: from the command line into the option reader's list, from a
// file in front of the global list.
void add_path_option(TSearchPathList* cmdline_list, TSearchPathList* global_list, const std::string& text,
                     bool from_command_line) {
  if (from_command_line)
    cmdline_list->extend_from_path_text(text, false);
  else
    global_list->extend_from_path_text(text, true);
}

// The feedback-file name of -FW and -Fw.
std::string wpo_file_name(std::string text) {
  expand_path_macros(text);
  // Only the directory part is adapted. A plain file name is returned as it is, so it gets no
  // directory put in front.
  const std::string dir = extract_file_path(text);
  if (dir.empty()) return text;
  return adapt_directory_path(dir, false) + extract_file_name(text);
}


void interpret_fc_option(const std::string& name) {
  // Naming a code page turns off the mode switch that takes the system's own, since the two would
  // compete for the same source text.
  set_mode_switch("SYSTEMCODEPAGE-", true);
  const std::string u = upper(name);
  // 65001 is the number of the UTF-8 code page. It is handled apart, so it does not depend on the
  // available character sets. An unknown name gives an error and leaves the code page unchanged.
  if (u == "UTF8" || u == "UTF-8")
    initial_settings.source_code_page = 65001;
  else if (charset_name_available(name))
    initial_settings.source_code_page = code_page_by_name(name);
  else
    emit_message1(option_e_unknown_codepage, name);
  initial_settings.module_switches.include(cs_explicit_codepage);
}

// An output directory keeps "./": an empty one means "beside the source".
std::string output_directory_path(const std::string& text) { return adapt_directory_path(text, true); }

// Here one option has one sub-letter and the rest is its argument; letters can't be grouped as in
// -C. Path macros are expanded before the switch, so each argument below already has them
// replaced.
void interpret_f_option(TOption& o, const std::string& opt, const std::string& more, bool from_command_line) {
  if (more.empty()) o.illegal_parameter(opt);
  const char c = more[0];
  std::string text = more.substr(1);
  expand_path_macros(text);
  switch (c) {
    case 'C': resource_compiler_name = text; break;
    case 'D': utilities_directory = adapt_directory_path(text, false); break;
    // Output directories go through output_directory_path and not the plain adaptation, because
    // for them the current directory and no directory mean different things.
    case 'E': output_exe_dir = output_directory_path(text); break;
    case 'L':
      if (text.empty()) o.illegal_parameter(opt);
      dynamic_linker_name = text;
      break;
    case 'M': code_page_map_dir = adapt_directory_path(text, false); break;
    case 'N':
      if (text.empty()) o.illegal_parameter(opt);
      // Inserting at the front makes the latest -FN the first one in the list.
      o.namespace_texts->insert_string_first(text);
      break;
    case 'P':
      // Tested before the text becomes a short string, so two long names can't turn into the same
      // package.
      if (text.size() > 255) o.illegal_parameter(opt);
      // Package names from the command line are collected without duplicates for later; those from
      // a file are added at once.
      if (from_command_line) {
        if (o.packages_to_load->find_by_name(shortstring(text)) == nullptr)
          TKZHashObject::construct_in_list(o.packages_to_load, shortstring(text));
      } else {
        add_package_name(text, true, true);
      }
      break;
    case 'R': resource_linker_name = text; break;
    case 'U': output_unit_dir = output_directory_path(text); break;
    case 'W':
    // The capital letter names the feedback file to be written, the small one the file to be read.
    case 'w':
      if (text.empty()) o.illegal_parameter(opt);
      (c == 'W' ? wpo_feedback_output : wpo_feedback_input) = wpo_file_name(text);
      break;
    case 'a': autoload_units = text; break;
    case 'c': interpret_fc_option(text); break;
    case 'd': {
      // "-Fd" and "-Fd+" disable the directory cache and "-Fd-" enables it. Another character is
      // illegal, and so is text after the sign.
      const bool disable = !o.unset_bool(text, 0, opt, true);
      if (!text.empty()) o.illegal_parameter(opt);
      initial_settings.disable_directory_cache = disable;
      // Set in the current settings as well, so that the choice does not wait until the start-up
      // settings are taken over.
      current_settings.disable_directory_cache = disable;
      break;
    }
    case 'e': set_redirect_file(text); break;
    case 'f':
      // Framework directories are accepted for targets of the Darwin family only.
      if (!is_darwin_family(target_system.system)) o.illegal_parameter(opt);
      add_path_option(o.cmdline_framework_dirs, framework_search_path, text, from_command_line);
      break;
    // Accepted without effect: the message names the option to use instead, and the path is
    // dropped.
    case 'g': emit_message2(option_w_you_using_obsolete_switch_please, "-Fg", "-Fl"); break;
    case 'i': add_path_option(o.cmdline_include_dirs, include_search_path, text, from_command_line); break;
    case 'l':
      if (from_command_line)
        o.cmdline_library_dirs->extend_from_path_text_relative(system_root_directory, text, false);
      else
        library_search_path->extend_from_path_text_relative(system_root_directory, text, true);
      break;
    case 'm': {
      // The file-name part names the code page of the mapping table.
      std::uint32_t code_page = 0;
      if (!text_to_uint32(extract_file_name(text), code_page) || code_page > 65535) o.illegal_parameter(opt);
      if (!path_exists_uncached(text + ".txt", false)) o.illegal_parameter(opt);
      break;
    }
    case 'o': add_path_option(o.cmdline_object_dirs, object_search_path, text, from_command_line); break;
    case 'p': add_path_option(o.cmdline_package_dirs, package_search_path, text, from_command_line); break;
    case 'r': pending_message_file = text; break;
    case 'u': add_path_option(o.cmdline_unit_dirs, unit_search_path, text, from_command_line); break;
    default: o.illegal_parameter(opt);
  }
}

}  // namespace

const toptimizerswitches level2_optimizer_switches{cs_opt_level1,     cs_opt_level2,        cs_opt_regvar,
                                                   cs_opt_stackframe, cs_opt_peephole,      cs_opt_tailrecursion,
                                                   cs_opt_nodecse,    cs_opt_remove_emtpy_proc};

namespace {

void interpret_o_option(TOption& o, const std::string& opt, std::string& more) {
  tsettings& s = initial_settings;
  toptimizerswitches& sw = s.optimizer_switches;
  const toptimizerswitches& level2 = level2_optimizer_switches;
  // Each level contains the one below: 2 is the shared set, 3 adds its own switches to it, and 4
  // adds to 3.
  const toptimizerswitches level3 =
      level2 + toptimizerswitches{cs_opt_level3, cs_opt_loopunroll, cs_opt_nodedfa, cs_opt_constant_propagate};
  const toptimizerswitches level4 =
      level3 + toptimizerswitches{cs_opt_level4, cs_opt_reorder_fields, cs_opt_fastmath, cs_opt_dead_values};
  group_reader r{o, opt, more};
  for (r.j = 0; r.j < more.size(); ++r.j) {
    switch (more[r.j]) {
      case '-':
        // The levels below only add switches, so "-O3 -O1" keeps all of level 3. To go down, the
        // set has to be emptied first, as in "-O-1". Digits do not read a sign: in "-O2-" the '-'
        // is a sub-letter of its own and empties everything, alignments included.
        sw = toptimizerswitches();
        o.alignment = talignmentinfo{};
        break;
      case '1':
        sw.include(cs_opt_level1);
        sw.include(cs_opt_peephole);
        break;
      case '2': sw += level2; break;
      case '3': sw += level3; break;
      case '4':
        sw += level4;
        // The frame pointer as a free register is a matter of the i386 build alone, so the shared
        // level sets leave this switch out.
        if (build_cpu == tbuild_cpu::i386) sw.include(cs_useebp);
        break;
      case 'G': emit_message1(option_w_you_using_obsolete_switch, "-OG"); break;
      // -OW chooses the whole-program information to collect and -Ow the information to use; both
      // read the same switch names into separate sets.
      case 'W':
        if (!parse_wpo_switches(r.remainder(), s.wpo_generate_switches)) r.illegal();
        break;
      case 'a':
        // The alignments are held in the option reader and not in the settings; '-' sets them back
        // to their defaults.
        if (!parse_alignment_list(r.remainder(), o.alignment)) r.illegal();
        break;
      case 'g': emit_message2(option_w_you_using_obsolete_switch_please, "-Og", "-Os"); break;
      case 'o':
        if (!parse_optimizer_switches(r.remainder(), sw)) r.illegal();
        break;
      case 'p': {
        const std::string name = r.remainder();
        tcputype cpu = cpu_none;
        // The processor to optimise for is kept apart from the one chosen with -Cp, which limits
        // the instructions. A single digit from 1 to 5 only gets a warning and changes nothing;
        // other unknown names end the run.
        if (cpu_type_by_name(upper(name), cpu)) {
          s.optimize_cpu_type = cpu;
          o.optimize_cpu_given = true;
        } else if (name.size() == 1 && name[0] >= '1' && name[0] <= '5') {
          emit_message2(option_w_you_using_obsolete_switch_please, "-Op<nr>", "-Op<name>");
        } else {
          r.illegal();
        }
        break;
      }
      case 'r': emit_message2(option_w_you_using_obsolete_switch_please, "-Or", "-O2 or -Ooregvar"); break;
      case 's': sw.include(cs_opt_size); break;
      case 'u': emit_message2(option_w_you_using_obsolete_switch_please, "-Ou", "-Oouncertain"); break;
      case 'w':
        if (!parse_wpo_switches(r.remainder(), s.wpo_use_switches)) r.illegal();
        break;
      default: r.illegal();
    }
  }
}

void interpret_sf_option(TOption& o, const std::string& opt, const std::string& text) {
  // The feature list belongs to compiling the system unit, so -Us has to come before this option
  // to avoid the error.
  if (!initial_settings.module_switches.contains(cs_compilesystem)) emit_message(option_e_feature_switches_only_supported);
  // "-Sf-" empties the feature set; anything after the '-' is illegal.
  if (!text.empty() && text[0] == '-') {
    if (text.size() > 1) o.illegal_parameter(opt);
    features = tfeatures();
    return;
  }
  // A comma-separated list of feature names, each optionally preceded by NO.
  std::string list = upper(text);
  bool ok = true;
  std::size_t start = 0;
  // The bound includes the end of the text, so the piece after a final comma is read as an empty
  // item, and an empty item ends the list. "A,B" takes two rounds and "A," breaks off in the
  // second.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (item.empty()) break;
    // Names are applied as they are read. An unknown one doesn't stop the loop, but the option is
    // refused after the whole list.
    if (!set_feature_by_name(item)) ok = false;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (!ok) o.illegal_parameter(opt);
}

void interpret_s_option(TOption& o, const std::string& opt, std::string& more) {
  if (more.empty()) o.illegal_parameter(opt);
  tsettings& s = initial_settings;
  // The interface types are whole words and not groups, so 'I' is recognised as the first letter
  // only. "-SIcom" and "-SICOM" are the same.
  if (more[0] == 'I') {
    const std::string u = upper(more);
    if (u == "ICOM")
      s.interface_type = it_interfacecom;
    else if (u == "ICORBA")
      s.interface_type = it_interfacecorba;
    else
      o.illegal_parameter(opt);
    return;
  }
  group_reader r{o, opt, more};
  for (r.j = 0; r.j < more.size(); ++r.j) {
    switch (more[r.j]) {
      // Takes back a fixed group of language switches. Writable typed constants, transparent file
      // names and the compile mode are not among them and keep their state.
      case '-':
        s.global_switches.exclude(cs_constructor_name);
        s.global_switches.exclude(cs_support_exceptions);
        s.global_switches.exclude(cs_load_kzrylix_unit);
        s.global_switches.exclude(cs_support_vectors);
        s.local_switches.exclude(cs_do_assertion);
        s.local_switches.exclude(cs_do_inline);
        s.local_switches.exclude(cs_typed_addresses);
        s.local_switches.exclude(cs_refcountedstrings);
        s.module_switches.exclude(cs_support_goto);
        s.module_switches.exclude(cs_support_macro);
        s.module_switches.exclude(cs_support_c_operators);
        break;
      // The mode letters 2, d and o act at the place where they stand, so the order of letters
      // matters when a mode changes a switch that another letter sets too.
      case '2': set_compile_mode("OBJKZR", true); break;
      case 'a': set_switch(s.local_switches, cs_do_assertion, !r.minus()); break;
      case 'c': set_switch(s.module_switches, cs_support_c_operators, !r.minus()); break;
      case 'd': set_compile_mode("DELPHI", true); break;
      // The whole remainder is the error limit, so no further letter can follow 'e'; the same
      // holds for the feature list after 'f'.
      case 'e': apply_error_limit_option(r.remainder()); break;
      case 'f': interpret_sf_option(o, opt, r.remainder()); break;
      case 'g': set_switch(s.module_switches, cs_support_goto, !r.minus()); break;
      case 'h': set_switch(s.local_switches, cs_refcountedstrings, !r.minus()); break;
      case 'i': set_switch(s.local_switches, cs_do_inline, !r.minus()); break;
      case 'j': set_switch(s.local_switches, cs_typed_const_writable, !r.minus()); break;
      case 'k': set_switch(s.global_switches, cs_load_kzrylix_unit, !r.minus()); break;
      case 'm': set_switch(s.module_switches, cs_support_macro, !r.minus()); break;
      case 'o': set_compile_mode("TP", true); break;
      case 'r': set_switch(s.global_switches, cs_transparent_file_names, !r.minus()); break;
      case 's': set_switch(s.global_switches, cs_constructor_name, !r.minus()); break;
      case 't': emit_message1(option_w_you_using_obsolete_switch, "-St"); break;
      case 'v': set_switch(s.global_switches, cs_support_vectors, !r.minus()); break;
      // This one is a mode switch and not a set element: the sign goes into its name, a trailing
      // '-' turning it off.
      case 'x': set_mode_switch(r.minus() ? "EXCEPTIONS-" : "EXCEPTIONS", true); break;
      case 'y': set_switch(s.local_switches, cs_typed_addresses, !r.minus()); break;
      default: r.illegal();
    }
  }
}

void interpret_u_option(TOption& o, const std::string& opt, std::string& more) {
  tsettings& s = initial_settings;
  group_reader r{o, opt, more};
  for (r.j = 0; r.j < more.size(); ++r.j) {
    switch (more[r.j]) {
      case '-':
        s.module_switches.exclude(cs_compilesystem);
        s.global_switches.exclude(cs_check_unit_name);
        break;
      case 'n': s.global_switches.exclude(cs_check_unit_name); break;
      case 'p':
        emit_message2(option_w_you_using_obsolete_switch_please, "-Up", "-Fu");
        // The old option carried a path. Its text is passed over, as its characters would
        // otherwise be read as sub-letters and refused.
        r.j = more.size();
        break;
      case 'r':
        release_unit = true;
        // A release unit can't have pointer checking. It is removed here when -gc came first, and
        // -gc itself refuses it when release_unit is already set, so both orders end the same way.
        if (s.local_switches.contains(cs_checkpointer)) {
          emit_message(option_w_experimental_checkpointer_option_not);
          s.local_switches.exclude(cs_checkpointer);
        }
        break;
      // Marks the compilation as that of the system unit, which -Sf asks for.
      case 's': s.module_switches.include(cs_compilesystem); break;
      default: r.illegal();
    }
  }
}

void interpret_w_option(TOption& o, const std::string& opt, std::string& more) {
  const tsystem sys = target_system.system;
  const bool winlike = is_windows_like(sys);
  const bool os2_win = system_is_one_of(sys, {system_i386_OS2, system_i386_Win32, system_m68k_macosclassic,
                                        system_powerpc_macosclassic, system_i386_EMX, system_x86_64_win64,
                                        system_arm_wince, system_i386_wince, system_i8086_win16});
  const bool darwin = is_darwin_family(sys);
  group_reader r{o, opt, more};
  // Common form of the application-type letters. The target is tested first, then the sign chooses
  // between two types: "-WG" gives a graphical program and "-WG-" a console one, the reverse of
  // "-WC" and "-WC-".
  auto app = [&](bool allowed, tapptype on, tapptype off) {
    if (!allowed) r.illegal();
    set_app_type(r.minus() ? off : on);
  };
  for (r.j = 0; r.j < more.size(); ++r.j) {
    switch (more[r.j]) {
      case 'A': app(winlike, app_native, app_cui); break;
      case 'B': {
        if (!winlike && sys != system_i386_symbian && sys != system_arm_symbian) r.illegal();
        const std::string text = r.remainder();
        // With a number the option sets the image base, read as hexadecimal: "-WB400000" is
        // 0x400000. Without one it asks for a relocation section. A sign is taken as part of the
        // number, so "-WB-" is illegal.
        if (!text.empty()) {
          std::uint64_t base = 0;
          if (!hex_text_to_uint64(text, base)) r.illegal();
          image_base = base;
          image_base_given = true;
        } else {
          relocation_section = true;
          relocation_section_given = true;
        }
        break;
      }
      case 'C': app(os2_win, app_cui, app_gui); break;
      case 'D':
        if (!winlike) r.illegal();
        use_def_file_exports = !r.minus();
        // Such flags record that the user decided, so that a later default can be told apart from
        // a choice.
        use_def_file_exports_given = true;
        break;
      case 'F': app(sys == system_i386_OS2 || sys == system_i386_EMX, app_fs, app_cui); break;
      case 'G': app(os2_win, app_gui, app_cui); break;
      case 'I':
        if (!winlike) r.illegal();
        use_import_sections = !r.minus();
        use_import_sections_given = true;
        break;
      case 'M': {
        if (!system_is_one_of(sys, {system_powerpc_darwin, system_i386_darwin, system_powerpc64_darwin,
                              system_x86_64_darwin, system_aarch64_darwin}))
          r.illegal();
        const std::string text = r.remainder();
        // The macOS version is written and the iOS one cleared; -WP passes the same two variables
        // the other way round, so the later of the two options holds.
        if (!parse_deployment_version(macos_min_version, ios_min_version, "MAC_OS_X_VERSION_MIN_REQUIRED", text,
                                      false))
          r.illegal();
        break;
      }
      case 'N':
        if (!winlike) r.illegal();
        // The opposite of -WR: "-WN" turns the relocation section off and "-WN-" turns it on.
        relocation_section = r.minus();
        relocation_section_given = true;
        break;
      case 'P': {
        if (!system_is_one_of(sys, {system_arm_ios, system_i386_iphonesim, system_aarch64_ios, system_x86_64_iphonesim}))
          r.illegal();
        const std::string text = r.remainder();
        if (!parse_deployment_version(ios_min_version, macos_min_version, "IPHONE_OS_VERSION_MIN_REQUIRED", text,
                                      true))
          r.illegal();
        break;
      }
      case 'R':
        if (!winlike) r.illegal();
        relocation_section = !r.minus();
        // Also keeps a later -g from turning the relocation section off.
        relocation_section_given = true;
        break;
      case 'T': app(sys == system_m68k_macosclassic || sys == system_powerpc_macosclassic, app_tool, app_cui); break;
      case 'X':
        if (!is_linux_target(sys)) r.illegal();
        set_switch(initial_settings.module_switches, cs_executable_stack, !r.minus());
        break;
      case 'b': app(darwin, app_bundle, app_cui); break;
      case 'e':
        if (!darwin) r.illegal();
        select_resource_compiler_by_id(res_ext);
        target_system.res_ext = ".vivovi";
        break;
      case 'i':
        if (!darwin) r.illegal();
        select_resource_compiler_by_id(res_macho);
        // Brings back the resource extension of the target's description, which an earlier -We has
        // replaced. The registry may have no entry for the target, and then the extension stays as
        // it is.
        if (system_registry[sys] != nullptr) target_system.res_ext = system_registry[sys]->res_ext;
        break;
      default: r.illegal();
    }
  }
}

// The three link macros exclude each other, so defining one means undefining the others. The
// switches of the settings are not touched here; the caller sets them.
void link_smart() {
  define_predefined_macro("KZR_LINK_SMART");
  undefine_predefined_macro("KZR_LINK_STATIC");
  undefine_predefined_macro("KZR_LINK_DYNAMIC");
}

void interpret_x_option(TOption& o, const std::string& opt, std::string& more) {
  tglobalswitches& g = initial_settings.global_switches;
  const tsystem sys = target_system.system;
  group_reader r{o, opt, more};
  // All -X options are also interpreted when first_pass is set, so their work may be done twice
  // and should give the same state when repeated.
  for (r.j = 0; r.j < more.size(); ++r.j) {
    switch (more[r.j]) {
      // Takes back static flag, stripping and map file, then returns to the default link type,
      // which is static.
      case '-':
        g.exclude(cs_link_staticflag);
        g.exclude(cs_link_strip);
        g.exclude(cs_link_map);
        set_default_link_type();
        break;
      case '9':
        if (!is_linux_target(sys)) r.illegal();
        set_switch(g, cs_link_pre_binutils_2_19, !r.minus());
        break;
      // A link type consists of three things that have to agree: the macros, the three link
      // switches and link_type_given. The flag shows that the type was chosen and is not just the
      // default.
      case 'D':
        define_predefined_macro("KZR_LINK_DYNAMIC");
        undefine_predefined_macro("KZR_LINK_SMART");
        undefine_predefined_macro("KZR_LINK_STATIC");
        g.exclude(cs_link_static);
        g.exclude(cs_link_smart);
        g.include(cs_link_shared);
        o.link_type_given = true;
        break;
      case 'L': {
        const std::string text = r.remainder();
        // The first letter of the text says what follows: "-XLAx=y" enters the alias "x=y", "-XLO"
        // takes a library with its weight, and "-XLD" stands alone.
        if (starts_with(text, "A")) {
          if (!link_library_aliases->add_key_value_text(text.substr(1))) r.illegal();
        } else if (text == "D") {
          g.include(cs_link_no_default_lib_order);
        } else if (starts_with(text, "O")) {
          if (!link_library_order->add_key_weight_text(text.substr(1))) r.illegal();
        } else {
          r.illegal();
        }
        break;
      }
      case 'M': assign_short_text(o, main_routine_name, r.remainder(), opt); break;
      case 'P': {
        std::string text = r.remainder();
        // The prefix is a path text and may contain path macros; it replaces the one of an earlier
        // -XP.
        expand_path_macros(text);
        cross_tool_prefix = text;
        break;
      }
      case 'R': {
        std::string text = r.remainder();
        expand_path_macros(text);
        system_root_directory = text;
        break;
      }
      case 'S': force_static_linking(); break;
      case 'V': {
        const bool on = !r.minus();
        set_switch(g, cs_link_vlink, on);
        // Vlink is an external linker, so choosing it turns external linking on. "-XV-" does not
        // turn that off again, but still counts as given.
        if (on) g.include(cs_link_extern);
        o.vlink_given = true;
        break;
      }
      case 'X':
        link_smart();
        g.exclude(cs_link_static);
        g.include(cs_link_smart);
        g.exclude(cs_link_shared);
        o.link_type_given = true;
        break;
      case 'c': link_shared_dynamically = true; break;
      case 'd': no_default_library_path = true; break;
      case 'e':
        set_switch(g, cs_link_extern, !r.minus());
        if (!r.minus()) o.internal_linker_given = false;
        break;
      case 'f': g.include(cs_link_pthread); break;
      case 'g': set_switch(g, cs_link_separate_dbg_file, !r.minus()); break;
      case 'i':
        set_switch(g, cs_link_extern, r.minus());
        o.internal_linker_given = !r.minus();
        break;
      case 'm': set_switch(g, cs_link_map, !r.minus()); break;
      case 'n': set_switch(g, cs_link_native, !r.minus()); break;
      // Accepted without effect.
      case 'p': break;
      case 'r': {
        std::string text = r.remainder();
        // The run-time library path is known for these targets only. For others the option gets a
        // message and is skipped, not refused, so a configuration file shared by several targets
        // still works.
        if (system_is_one_of(sys, {system_i386_linux,      system_m68k_Amiga,     system_m68k_linux,
                             system_powerpc_linux,   system_i386_solaris,   system_i386_beos,
                             system_sparc_solaris,   system_sparc_linux,    system_x86_64_linux,
                             system_arm_linux,       system_x86_6432_linux, system_powerpc64_linux,
                             system_i386_haiku,      system_x86_64_solaris, system_mipseb_linux,
                             system_mipsel_linux,    system_arm_android,    system_i386_android,
                             system_mipsel_android,  system_aarch64_linux,  system_sparc64_linux,
                             system_aarch64_android, system_x86_64_android, system_x86_64_haiku})) {
          // Expanded only where the path is used; the remainder was already taken, so its
          // characters are not read as sub-letters on the other targets either.
          expand_path_macros(text);
          runtime_library_path = text;
        } else {
          o.ignored_option("-Xr");
        }
        break;
      }
      case 's': set_switch(g, cs_link_strip, !r.minus()); break;
      case 't': g.include(cs_link_staticflag); break;
      case 'v': set_switch(g, cs_link_opt_vtable, !r.minus()); break;
      default: r.illegal();
    }
  }
}

void interpret_g_option(TOption& o, const std::string& opt, std::string& more) {
  tsettings& s = initial_settings;
  group_reader r{o, opt, more};
  // A leading '-' turns debugging off and is then removed, so letters after it are still read:
  // "-g-l" drops the debug information and then asks for line information. Without it, any -g
  // option, even "-gl", also turns the debug information on.
  if (!more.empty() && more[0] == '-') {
    s.module_switches.exclude(cs_debuginfo);
    s.global_switches.exclude(cs_use_heaptrc);
    s.global_switches.exclude(cs_use_lineinfo);
    s.local_switches.exclude(cs_checkpointer);
    trash_value_index = -1;
    more.erase(0, 1);
  } else {
    s.module_switches.include(cs_debuginfo);
    // The target's format fills in only when none was chosen, so in "-gw3 -gl" the second option
    // keeps DWARF 3.
    if (o.chosen_debug_format == dbg_none) o.chosen_debug_format = target_system.debug_format;
  }
  // Debugging switches the relocation section off unless -WB, -WN or -WR has decided about it.
  if (!relocation_section_given) relocation_section = false;
  const tsystem sys = target_system.system;
  for (r.j = 0; r.j < more.size(); ++r.j) {
    switch (more[r.j]) {
      case 'c':
        if (r.minus()) {
          s.local_switches.exclude(cs_checkpointer);
        } else {
          // The target matters only for turning pointer checking on; "-gc-" is accepted
          // everywhere.
          if (!system_is_one_of(sys, {system_i386_GO32V2,     system_i386_linux,     system_i386_OS2,
                                system_i386_Win32,      system_m68k_linux,     system_powerpc_linux,
                                system_i386_beos,       system_sparc_linux,    system_x86_64_linux,
                                system_arm_linux,       system_powerpc_MorphOS, system_x86_6432_linux,
                                system_powerpc64_linux, system_i386_haiku,     system_mipseb_linux,
                                system_mipsel_linux,    system_aarch64_linux,  system_sparc64_linux}))
            o.unsupported_option("-gc");
          if (release_unit)
            emit_message(option_w_experimental_checkpointer_option_not);
          else
            s.local_switches.include(cs_checkpointer);
        }
        break;
      case 'h':
        if (r.minus()) {
          s.global_switches.exclude(cs_use_heaptrc);
        } else {
          // Heap tracing and Valgrind support exclude each other. The same test stands at 'v', so
          // the conflict is reported in either order.
          if (s.global_switches.contains(cs_gdb_valgrind)) emit_message2(option_e_you_cant_use_both, "-gh", "-gv");
          s.global_switches.include(cs_use_heaptrc);
        }
        break;
      case 'l': set_switch(s.global_switches, cs_use_lineinfo, !r.minus()); break;
      // The letters m, s and w each overwrite the format, so the last one given holds.
      case 'm': o.chosen_debug_format = dbg_codeview; break;
      case 'o':
        if (!parse_debug_switches(r.remainder(), s.debug_switches)) r.illegal();
        break;
      case 'p': set_switch(s.global_switches, cs_stabs_preservecase, !r.minus()); break;
      case 's': o.chosen_debug_format = dbg_stabs; break;
      case 't':
        // Each 't' moves on to the next of four values and the fourth is followed by the first.
        // Starting from -1, which means off, "-gt" gives 0, "-gttt" gives 2 and a fifth 't' is
        // back at 0.
        if (r.minus())
          trash_value_index = -1;
        else
          trash_value_index = (trash_value_index + 1) % 4;
        break;
      case 'v':
        if (r.minus()) {
          s.global_switches.exclude(cs_gdb_valgrind);
        } else {
          if (s.global_switches.contains(cs_use_heaptrc)) emit_message2(option_e_you_cant_use_both, "-gh", "-gv");
          s.global_switches.include(cs_gdb_valgrind);
        }
        break;
      case 'w':
        o.chosen_debug_format = dbg_dwarf2;
        // The version digit is optional: "-gw" alone means DWARF 2. A digit from 2 to 4 is stepped
        // over here, because it would be illegal as a sub-letter.
        if (r.j + 1 < more.size() && (more[r.j + 1] == '2' || more[r.j + 1] == '3' || more[r.j + 1] == '4')) {
          const char d = more[r.j + 1];
          o.chosen_debug_format = d == '2' ? dbg_dwarf2 : d == '3' ? dbg_dwarf3 : dbg_dwarf4;
          ++r.j;
        }
        break;
      default: r.illegal();
    }
  }
}

void interpret_t_option(TOption& o, const std::string& opt, const std::string& more) {
  const std::string name = upper(more);
  // The first target holds. Repeating the same name is silent, which lets an option pass through
  // both passes; another name only gets a warning.
  if (o.chosen_target == system_none) {
    // set_target_macros works on the current target description, so the old macros have to go
    // before set_target replaces it, and the new ones come after. When the name is unknown or the
    // change fails, the old ones are put back before the error.
    set_target_macros(false);
    const tsystem id = system_by_name(name);
    if (id == system_none || !set_target(id)) {
      set_target_macros(true);
      o.illegal_parameter(opt);
    }
    o.chosen_target = id;
    set_target_macros(true);
  } else if (name != upper(target_system.short_name.view())) {
    emit_message1(option_w_target_already_set, target_system.short_name.view());
  }
}

// The letters whose options the first pass interprets.
bool first_pass_option(const std::string& opt) {
  // Texts that don't start with '-', such as source file names and '@' files, give false at the
  // end. They are thus left to the second pass and the source file is noted once.
  if (opt.size() >= 2 && opt[0] == '-') {
    switch (opt[1]) {
      case 'T': case 'U': case 'X': case 'd': case 'i': case 'l': case 'n': case 'u': case 'v':
        return true;
      default: break;
    }
  }
  return opt.size() >= 4 &&
         (starts_with(opt, "-Fe") || starts_with(opt, "-Cp") || starts_with(opt, "-Wm") || starts_with(opt, "-Wp"));
}

// The letters whose whole work is a line or two.

[[noreturn]] void interpret_help_option(TOption& o, char letter, const std::string& more) {
  // -h and -? write the same pages; the difference is that -h does not pause.
  if (letter == 'h') o.help_no_pause = true;
  if (!more.empty() && more[0] == 'F') {
    o.help_for_driver = true;
    o.help_program_name = more.substr(1);
  }
  o.write_help_pages();
  // write_help_pages ends the run itself but isn't declared so; this call keeps the promise of
  // [[noreturn]], on which the switch over the letters relies.
  stop_options();
}

void interpret_capital_a_option(TOption& o, const std::string& opt, const std::string& more) {
  // The assembler is only noted here. The target may still change after this option, so applying
  // it has to wait.
  const tasm id = assembler_by_name(more);
  if (id == as_none) o.illegal_parameter(opt);
  o.chosen_assembler = id;
}

// An option of one boolean switch letter: "-B", "-B-"; nothing may follow.
bool boolean_letter_value(TOption& o, const std::string& opt, std::string& more) {
  // "-B" and "-B+" give true and "-B-" false. Any other text is illegal, either at the sign or as
  // something left over.
  const bool value = !o.unset_bool(more, 0, opt, true);
  if (!more.empty()) o.illegal_parameter(opt);
  return value;
}

void interpret_capital_i_option(TOption& o, const std::string& more, bool from_command_line) {
  // Does nearly the work of -Fi, but path macros in the text are not expanded here, and in a file
  // the directories are not put in front of the global list.
  if (from_command_line)
    o.cmdline_include_dirs->extend_from_path_text(more, false);
  else
    include_search_path->extend_from_path_text(more, false);
}

void interpret_capital_m_option(TOption& o, const std::string& opt, const std::string& more) {
  // The text is tried as a compile mode first and only then as a single mode switch, so a mode
  // name takes precedence.
  if (!set_compile_mode(upper(more), true) && !set_mode_switch(more, true)) o.illegal_parameter(opt);
}

void interpret_b_option(TOption& o, const std::string& opt, const std::string& more) {
  tmoduleswitches& m = initial_settings.module_switches;
  if (more == "-") {
    m.exclude(cs_browser);
    m.exclude(cs_local_browser);
    return;
  }
  // "-bl-" removes the local part but leaves the browser itself on; only "-b-" turns both off.
  m.include(cs_browser);
  if (more == "l" || more == "l+")
    m.include(cs_local_browser);
  else if (more == "l-")
    m.exclude(cs_local_browser);
  else if (!more.empty())
    o.illegal_parameter(opt);
}

void interpret_f_pic_option(TOption& o, const std::string& opt, const std::string& more) {
  // The letter has one accepted form, -fPIC, in exactly this spelling. It sets the same switch as
  // -Cg and gives the same warning for targets without PIC.
  if (more != "PIC") o.illegal_parameter(opt);
  if (target_has_flag(tf_no_pic_supported))
    emit_message(scan_w_pic_directive_switch_ignored);
  else
    initial_settings.module_switches.include(cs_create_pic);
}

void interpret_i_option(TOption& o, const std::string& more) {
  // The first letter decides: no letter or a small list letter writes the information and ends the
  // run here. Anything else is collected and checked later by write_quick_info. Case matters, as
  // 'w' is a list and 'W' the version.
  if (more.empty() || std::string_view("acfiortuw").find(more[0]) != std::string_view::npos) {
    o.write_info(more);
    stop_options();
  }
  o.quick_info_letters += more;
}

void interpret_k_option(TOption& o, const std::string& opt, const std::string& more) {
  if (more.empty()) o.illegal_parameter(opt);
  // Texts add up with a blank before each: "-k-x -k-y" gives " -x -y".
  linker_option_text += ' ';
  linker_option_text += more;
}

void interpret_o_name_option(TOption& o, const std::string& opt, const std::string& more) {
  if (more.empty()) o.illegal_parameter(opt);
  std::string name = more;
  expand_path_macros(name);
  const std::string dir = extract_file_path(name);
  // A name without a directory leaves the directory of an earlier -FE in force; with one,
  // "-obin/app" sets the directory from "bin" and the file name to "app".
  if (!dir.empty()) output_exe_dir = output_directory_path(dir);
  output_file_name = extract_file_name(name);
}

void interpret_p_option(TOption& o, const std::string& opt, const std::string& more) {
  tmoduleswitches& m = initial_settings.module_switches;
  // "-p-" and "-pg-" are the same. "-p" alone is illegal. Switch and macro are changed together,
  // so sources can test KZR_PROFILE for the state of the switch.
  if (more == "-" || more == "g-") {
    m.exclude(cs_profile);
    undefine_predefined_macro("KZR_PROFILE");
  } else if (more == "g") {
    if (system_is_one_of(target_system.system,
                         {system_i386_GO32V2, system_i386_linux, system_i386_Win32, system_i386_freebsd,
                          system_i386_netbsd, system_i386_wdosx, system_x86_64_linux, system_powerpc_darwin,
                          system_arm_linux, system_x86_64_darwin, system_mipseb_linux, system_mipsel_linux})) {
      m.include(cs_profile);
      define_predefined_macro("KZR_PROFILE");
    } else {
      o.unsupported_option("-pg");
    }
  } else {
    o.illegal_parameter(opt);
  }
}

void interpret_s_option_letter(TOption& o, const std::string& opt, const std::string& more) {
  tglobalswitches& g = initial_settings.global_switches;
  if (!more.empty() && more[0] == '-') {
    if (more.size() > 1) o.illegal_parameter(opt);
    // "-s-" clears the three switches outright, so it also undoes a skipped link from -E or -Cn
    // and an external linker from -Xe.
    g.exclude(cs_asm_extern);
    g.exclude(cs_link_nolink);
    g.exclude(cs_link_extern);
    return;
  }
  // -s leaves assembling and linking to scripts, so all three are needed. The letter after it adds
  // details: h and t choose where the linking is to happen, and r leaves out register allocation
  // and keeps the assembler files.
  g.include(cs_asm_extern);
  g.include(cs_link_nolink);
  g.include(cs_link_extern);
  if (more == "h") {
    g.exclude(cs_link_on_target);
  } else if (more == "t") {
    g.include(cs_link_on_target);
  } else if (more == "r") {
    g.include(cs_no_regalloc);
    g.include(cs_asm_leave);
  } else if (!more.empty()) {
    o.illegal_parameter(opt);
  }
}

void interpret_u_option_letter(const std::string& opt, const std::string& more) {
  // The same name test as for -d, so a name that can be defined can also be undefined. Here a ":="
  // makes the name malformed.
  if (!is_valid_macro_name(more) || more.size() > 255) {
    if (more.empty())
      emit_message1(option_f_argument_missing, "-u");
    else
      emit_message1(option_f_malformed_parameter, opt);
    stop_options();
  }
  undefine_predefined_macro(more);
}

// A parameter without "-": the source file; a second one replaces the
// first with a warning.
void note_source_file_name(const std::string& opt) {
  if (!main_source_name.empty()) emit_message2(option_w_only_one_source_file, main_source_name, opt);
  main_source_name = opt;
  emit_message1(option_d_found_source_file_name, opt);
}

}  // namespace

void TOption::interpret_option(const std::string& text, bool from_command_line) {
  if (text.empty()) return;
  // The filter comes before any message, so an option left to the second pass is not reported
  // twice.
  if (first_pass && !first_pass_option(text)) return;
  emit_message1(option_d_handling_option, text);
  const std::string& opt = text;
  // This includes '@' lines passed on by interpret_option_file: an option file includes another
  // with #INCLUDE and not with '@'.
  if (opt[0] == '@') {
    emit_message(option_f_nested_response_files_not);
    stop_options();
  }
  if (opt[0] != '-') {
    note_source_file_name(opt);
    return;
  }
  emit_message1(first_pass ? option_d_interpreting_firstpass_option : option_d_interpreting_option, opt);
  // A single "-" has no letter. The length test also guards the next step, where substr(2) throws
  // for a text of one character.
  if (opt.size() < 2) illegal_parameter(opt);
  interpret_option_letter(opt[1], opt, from_command_line);
}

// The work of the option's letter; `opt` is the whole option.
void TOption::interpret_option_letter(char letter, const std::string& opt, bool from_command_line) {
  // A copy, since the interpreters remove signs from it while messages still need the whole
  // option.
  std::string more = opt.substr(2);
  tsettings& s = initial_settings;
  switch (letter) {
    case '?':
    // Needs no break, as interpret_help_option does not return.
    case 'h': interpret_help_option(*this, letter, more);
    case 'A': interpret_capital_a_option(*this, opt, more); break;
    case 'B': build_all_modules = boolean_letter_value(*this, opt, more); break;
    case 'C': interpret_c_option(*this, opt, more); break;
    case 'D': interpret_capital_d_option(*this, opt, more); break;
    // "-E" sets the same switch as -Cn, so the later of the two holds.
    case 'E': set_switch(s.global_switches, cs_link_nolink, boolean_letter_value(*this, opt, more)); break;
    case 'F': interpret_f_option(*this, opt, more, from_command_line); break;
    case 'I': interpret_capital_i_option(*this, more, from_command_line); break;
    case 'M': interpret_capital_m_option(*this, opt, more); break;
    case 'O': interpret_o_option(*this, opt, more); break;
    // Only stored here; an unsuitable text is not refused at this point.
    case 'P': processor_parameter = more; break;
    case 'R':
      if (!select_asm_mode_by_name(more, s.asm_mode)) illegal_parameter(opt);
      break;
    case 'S': interpret_s_option(*this, opt, more); break;
    case 'T': interpret_t_option(*this, opt, more); break;
    case 'U': interpret_u_option(*this, opt, more); break;
    // Accepted without effect, whatever follows the letter.
    case 'V': break;
    case 'W': interpret_w_option(*this, opt, more); break;
    case 'X': interpret_x_option(*this, opt, more); break;
    case 'a': interpret_a_option(*this, opt, more); break;
    case 'b': interpret_b_option(*this, opt, more); break;
    case 'd': interpret_d_option(*this, opt, more); break;
    case 'e': compiler_exe_dir = adapt_directory_path(more, false); break;
    case 'f': interpret_f_pic_option(*this, opt, more); break;
    case 'g': interpret_g_option(*this, opt, more); break;
    case 'i': interpret_i_option(*this, more); break;
    case 'k': interpret_k_option(*this, opt, more); break;
    case 'l': logo_requested = boolean_letter_value(*this, opt, more); break;
    case 'n':
      if (!more.empty()) illegal_parameter(opt);
      // Noted in the first pass too, early enough for the search of the configuration file to be
      // left out.
      no_config_file = true;
      break;
    case 'o': interpret_o_name_option(*this, opt, more); break;
    case 'p': interpret_p_option(*this, opt, more); break;
    case 's': interpret_s_option_letter(*this, opt, more); break;
    case 'u': interpret_u_option_letter(opt, more); break;
    case 'v':
      if (!apply_verbosity_letters(more)) illegal_parameter(opt);
      break;
    default: illegal_parameter(opt);
  }
}

}  // namespace qxc
