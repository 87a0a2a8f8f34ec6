// The compiler directives of module, target and executable data: search
// paths, files and libraries to link, resources, executable headers and
// versions, and the switches that only some targets have.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "driver/cfileutl.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/pasbase.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "link/link.h"
#include "modules/qxu.h"
#include "scanner/directives.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "scanner/scannermodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Dereferences `active_scanner` without a check, so every reader and handler below may run only
// while a scanner is active.
tscannerfile& scanner() { return *active_scanner; }

bool mode_on(tmodeswitch m) { return current_settings.mode_switches.contains(m); }

// ---------------------------------------------------------------------------
// Target families.

bool target_is(std::initializer_list<tsystem> systems) {
  for (tsystem s : systems)
    if (target_system.system == s) return true;
  return false;
}

// Targets whose executables carry a version and a description.
bool has_version_resource() {
  // DESCRIPTION uses this list to warn and then stores the text all the same, while VERSION
  // refuses to go on for a target outside it. A target added here changes both.
  return target_is({system_i386_OS2, system_i386_Win32, system_i386_Netware, system_i386_wdosx, system_i386_EMX,
                    system_i386_netwlibc, system_x86_64_win64, system_arm_wince, system_i386_wince,
                    system_i8086_win16});
}

bool is_netware_target() { return target_is({system_i386_Netware, system_i386_netwlibc}); }

// Targets whose executable header takes an image base and stack sizes.
bool has_pe_image_header() {
  // Gates the warnings of IMAGEBASE, MAXSTACKSIZE and MINSTACKSIZE; their values are stored
  // whatever the answer.
  return target_is({system_i386_Win32, system_x86_64_win64, system_arm_wince, system_i386_wince});
}

bool is_windows_like_target() {
  // The targets of `has_pe_image_header` plus `system_i8086_win16`: on that one the SETPE
  // directives give no target warning, but IMAGEBASE and the stack sizes do.
  return target_is({system_i386_Win32, system_x86_64_win64, system_arm_wince, system_i386_wince, system_i8086_win16});
}

// Besides gating the far-call, huge-code and huge-pointer directives, this swaps the words APPTYPE
// takes: COM and EXE in place of GUI and CONSOLE.
bool is_i8086_dos_target() { return target_is({system_i8086_msdos, system_i8086_embedded}); }

// Targets whose run-time library checks pointers.
bool supports_pointer_checks() {
  // Consulted only after CHECKPOINTER has been applied, so a target missing here gets a warning
  // and not a refusal.
  return target_is({system_i386_GO32V2, system_i386_linux, system_i386_OS2, system_i386_Win32, system_m68k_linux,
                    system_powerpc_linux, system_i386_beos, system_sparc_linux, system_x86_64_linux,
                    system_arm_linux, system_powerpc_MorphOS, system_x86_6432_linux, system_powerpc64_linux,
                    system_i386_haiku, system_mipseb_linux, system_mipsel_linux, system_aarch64_linux,
                    system_sparc64_linux});
}

// Versions of executables and libraries are given only by the main module.
bool in_main_module() { return current_module_is_main == nullptr || current_module_is_main(); }

// ---------------------------------------------------------------------------
// Argument readers for texts that are not cut.

bool is_blank_char(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(std::string_view s) {
  // `b` and `e` bound a half-open range. A text of blanks alone moves `b` up to `e`, the second
  // loop then stops at once, and the result is empty. Line breaks do not count as blanks and stay.
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && is_blank_char(s[b])) ++b;
  while (e > b && is_blank_char(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// The rest of the directive's comment, of any length.
std::string read_long_comment_text() { return scanner().read_whole_comment_text(true); }

// A quoted string (a doubled quote stands for one) of any length; the
// current character is the opening quote.
std::string read_long_quoted_text() {
  tscannerfile& s = scanner();
  std::string text;
  s.read_char();
  // Each pass looks at `current_char` before anything is consumed, so an empty string ('') returns
  // at once with an empty text.
  for (;;) {
    switch (current_char) {
      // This character can mean the end of a buffer and not of the source, so the input is
      // advanced first and the end-of-file failure comes only when nothing is left. `continue`
      // goes back to look at the new character; falling out of the switch would add the marker to
      // the text.
      case end_of_input_char:
        s.advance_input();
        if (s.input_exhausted()) s.fail_at_end_of_file();
        continue;
      // A quoted text must close on its own line. The exception ends the compilation, so no caller
      // sees a half-read name.
      case 10:
      case 13:
        emit_message(scan_f_string_exceeds_line);
        throw ECompilerAbort();
      case '\'':
        // Steps past the quote to see what follows. For 'it''s' the next character is a quote
        // again, so one quote is added and reading goes on, giving it's. Anything else means the
        // text has ended, and `current_char` is already the character after the closing quote.
        s.read_char();
        if (current_char != '\'') return text;
        break;
      default:
        break;
    }
    text += current_char;
    s.read_char();
  }
}

// A file name: a quoted string, or the rest of the comment without the
// blanks around it.
std::string read_file_name_argument() {
  // Without the skip, a blank before the opening quote would send a quoted name down the unquoted
  // branch, quotes included. After a quoted name the rest of the comment is left unread, which
  // `directive_linklib` relies on in its own quoted branch.
  scanner().skip_spaces();
  if (current_char == '\'') return read_long_quoted_text();
  return trimmed(read_long_comment_text());
}

// A search-path text: the rest of the comment without the blanks around it.
std::string read_path_text() {
  scanner().skip_spaces();
  return trimmed(read_long_comment_text());
}

// A number as the scanner reads it ("$", "%" and "&" prefixes) of up to 64
// bits; false (and 0) when no number stands there or it does not fit.
bool read_unsigned_number(std::uint64_t& value) {
  tscannerfile& s = scanner();
  s.skip_spaces();
  s.read_number_text();
  // A view into the scanner's token buffer, not a copy: nothing may be read from the scanner until
  // the loop below is done with it.
  std::string_view text = token_upper_text.view();
  // Cleared first and set again only after the last digit, so a failure halfway leaves 0 and never
  // a partial number.
  value = 0;
  std::uint64_t base = 10;
  std::size_t i = 0;
  if (!text.empty() && (text[0] == '$' || text[0] == '%' || text[0] == '&')) {
    base = text[0] == '$' ? 16 : text[0] == '%' ? 2 : 8;
    i = 1;
  }
  // True for an empty text and also for a prefix with no digits: "$" has size 1 and `i` is already
  // 1.
  if (i == text.size()) return false;
  std::uint64_t result = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    // A character that is no digit is given the value `base`, so the one test `digit >= base`
    // rejects it together with digits too large for the base, such as "A" (10) in a decimal number
    // or "2" in a binary one.
    std::uint64_t digit = c >= '0' && c <= '9'   ? static_cast<std::uint64_t>(c - '0')
                          : c >= 'A' && c <= 'F' ? static_cast<std::uint64_t>(c - 'A' + 10)
                          : c >= 'a' && c <= 'f' ? static_cast<std::uint64_t>(c - 'a' + 10)
                                                 : base;
    // Tests for overflow before multiplying, since unsigned arithmetic would wrap silently. In
    // base 16 with `result` at $0FFFFFFFFFFFFFFF and digit 15, the limit is exactly that `result`,
    // so the step is allowed and gives UINT64_MAX; one more digit fails.
    if (digit >= base || result > (UINT64_MAX - digit) / base) return false;
    result = result * base + digit;
  }
  value = result;
  return true;
}

// A number for a 64-bit field; one that does not read counts as 0.
std::uint64_t read_number64() {
  std::uint64_t value = 0;
  // The return value can be ignored because a failed read has already left 0 in `value`.
  read_unsigned_number(value);
  return value;
}

// A number for a 32-bit field; one that does not read or does not fit in
// 32 bits counts as 0.
std::uint32_t read_number32() {
  std::uint64_t value = 0;
  // A number that is too large is not truncated: $100000001 gives 0 and not 1. Callers with a
  // lower limit, such as MEMORY, thus treat it like a missing number.
  if (!read_unsigned_number(value) || value > UINT32_MAX) return 0;
  return static_cast<std::uint32_t>(value);
}

// A name kept as a short string: longer ones are cut, and said so.
shortstring short_name(std::string_view text) {
  // Exactly 255 characters still pass without the message.
  if (text.size() > 255) emit_message(scan_e_constant_strings_cannot_longer);
  return shortstring(text);
}

// The rest of the comment for a module text (description, NetWare texts).
shortstring read_text_argument() {
  scanner().skip_spaces();
  return scanner().read_comment_text();
}

// ---------------------------------------------------------------------------
// Handlers.

void directive_apptype() {
  // On this return and on the one for an unsupported target, the argument has not been read and
  // the application type stays as it was.
  if (!in_global_position()) return;
  if (!target_is({system_i386_OS2, system_i386_Win32, system_m68k_Atari, system_powerpc_macosclassic, system_i386_EMX,
                  system_x86_64_win64, system_arm_wince, system_i386_wince, system_arm_nds, system_i386_nativent,
                  system_i8086_msdos, system_i8086_win16, system_i8086_embedded})) {
    // Delphi mode gets the note, every other mode the warning; either way the directive has no
    // further effect.
    emit_message(mode_on(m_delphi) ? scan_n_apptype_not_supported_target : scan_w_apptype_not_supported_target);
    return;
  }
  scanner().skip_spaces();
  shortstring word = scanner().read_identifier();
  bool dos = is_i8086_dos_target();
  // `app_none` stands for "no match". A known word on the wrong target, such as ARM9 on Win32,
  // fails its target test, falls through the whole chain and ends in the same error as an unknown
  // word.
  tapptype chosen = app_none;
  if (word == "GUI" && !dos)
    chosen = app_gui;
  else if (word == "CONSOLE" && !dos)
    chosen = app_cui;
  else if (word == "NATIVE" && target_is({system_i386_Win32, system_x86_64_win64, system_i386_nativent}))
    chosen = app_native;
  else if (word == "FS" && target_is({system_i386_OS2, system_i386_EMX}))
    chosen = app_fs;
  else if (word == "TOOL" && target_is({system_powerpc_macosclassic}))
    chosen = app_tool;
  else if (word == "ARM9" && target_is({system_arm_nds}))
    chosen = app_arm9;
  else if (word == "ARM7" && target_is({system_arm_nds}))
    chosen = app_arm7;
  else if (word == "COM" && dos)
    chosen = app_com;
  else if (word == "EXE" && dos)
    chosen = app_cui;
  // EXE on the DOS targets gives `app_cui`, the same type that CONSOLE gives elsewhere, so later
  // code cannot tell the two words apart.
  if (chosen == app_none) {
    emit_message1(scan_e_unsupported_application_type, word.view());
    return;
  }
  set_app_type(chosen);
}

void directive_checkpointer() {
  // The switch has already been applied when the target is looked at below, so the warning does
  // not take it back.
  char state = apply_local_switch_with_default(cs_checkpointer);
  // DEFAULT switches it on when the module started with it on.
  bool switched_on = state == '+' || (state == '*' && initial_settings.local_switches.contains(cs_checkpointer));
  if (switched_on && !supports_pointer_checks()) emit_message1(scan_w_directive_not_supported_target, "CHECKPOINTER+");
}

// COPYRIGHT, SCREENNAME, THREADNAME: texts of the NetWare module header,
// stored on every target.
void read_netware_text(shortstring& target_text, const char* warning) {
  // The warning does not end the directive: the argument is still read and replaces any earlier
  // text.
  if (!is_netware_target()) report_message_text(vl_warning, warning);
  target_text = read_text_argument();
}

void directive_copyright() {
  read_netware_text(netware_copyright_text, "Copyright only supported for target netware");
}

void directive_screenname() {
  read_netware_text(netware_screen_name, "Screenname only supported for target netware");
}

void directive_threadname() {
  read_netware_text(netware_thread_name, "Threadname only supported for target netware");
}

void directive_description() {
  // Unlike VERSION, a target without support only gets a warning here. `description_given` is set
  // even for an empty text, so it tells that the directive was seen, not that there is something
  // to write.
  if (!has_version_resource()) emit_message(scan_w_description_not_supported_target);
  description_text = read_text_argument();
  description_given = true;
}

void directive_denypackageunit() { apply_module_flag(mf_package_deny); }

void directive_weakpackageunit() { apply_module_flag(mf_package_weak); }

void directive_farcalls() {
  // On other targets the "+" or "-" is not read at all; the directive only gives its message.
  if (is_i8086_dos_target())
    apply_local_switch(cs_force_far_calls);
  else
    emit_message1(scan_n_ignored_compiler_switch, "$F");
}

void directive_hugecode() {
  // A module switch, so it takes effect in the current settings at once, whereas the far-call
  // switch of `directive_farcalls` first becomes pending.
  if (is_i8086_dos_target())
    apply_module_switch(cs_huge_code);
  else
    emit_message1(scan_n_ignored_compiler_switch, "$HUGECODE");
}

void directive_hugepointernormalization() {
  if (!is_i8086_dos_target()) {
    emit_message1(scan_w_directive_ignored_current_target, "HUGEPOINTERNORMALIZATION");
    return;
  }
  // One word sets two switches: BORLANDC turns both normalizations on, MICROSOFTC turns both off,
  // and WATCOMC normalizes for comparison but not for arithmetic. An unknown word returns before
  // either is recorded, so the pair never changes by halves.
  scanner().skip_spaces();
  shortstring word = scanner().read_identifier();
  char arithmetic = '\0';
  char comparison = '\0';
  if (word == "BORLANDC") {
    arithmetic = '+';
    comparison = '+';
  } else if (word == "MICROSOFTC") {
    arithmetic = '-';
    comparison = '-';
  } else if (word == "WATCOMC") {
    arithmetic = '-';
    comparison = '+';
  } else {
    emit_message(scan_e_illegal_argument_hugepointernormalization);
    return;
  }
  // These are the same two switches that HUGEPOINTERARITHMETICNORMALIZATION and
  // HUGEPOINTERCOMPARISONNORMALIZATION set one at a time, and like those they become pending
  // first.
  record_pending_local_switch(cs_hugeptr_arithmetic_normalization, arithmetic);
  record_pending_local_switch(cs_hugeptr_comparison_normalization, comparison);
}

void directive_hugepointerarithmeticnormalization() {
  if (is_i8086_dos_target())
    apply_local_switch(cs_hugeptr_arithmetic_normalization);
  else
    emit_message1(scan_w_directive_ignored_current_target, "HUGEPOINTERARITHMETICNORMALIZATION");
}

void directive_hugepointercomparisonnormalization() {
  if (is_i8086_dos_target())
    apply_local_switch(cs_hugeptr_comparison_normalization);
  else
    emit_message1(scan_w_directive_ignored_current_target, "HUGEPOINTERCOMPARISONNORMALIZATION");
}

void directive_imagebase() {
  // The target only decides about the warning; the number is read and stored everywhere. The field
  // takes 64 bits, unlike the stack sizes below, which go through `read_number32`.
  if (!has_pe_image_header()) emit_message(scan_w_imagebase_not_supported_target);
  image_base = read_number64();
  image_base_given = true;
}

void directive_maxstacksize() {
  if (!has_pe_image_header()) emit_message(scan_w_maxstacksize_not_supported_target);
  // A value above 4294967295 is stored as 0, and the flag below still records that a size was
  // given.
  max_stack_size = read_number32();
  max_stack_size_given = true;
}

void directive_minstacksize() {
  if (!has_pe_image_header()) emit_message(scan_w_minstacksize_not_supported_target);
  min_stack_size = read_number32();
  min_stack_size_given = true;
}

// INCLUDEPATH, LIBRARYPATH, OBJECTPATH: the directories go to the end of
// one of the module's search paths.
void extend_module_path(TSearchPathList* tscannermodule::*path) {
  // `path` is a pointer to a member of the module and selects which list grows, so the three
  // directives share the position check and the reading.
  if (!in_global_position()) return;
  std::string text = read_path_text();
  // The text has been read before this test, so the argument is consumed even when there is no
  // module to take it.
  if (scanner_module() != nullptr) (scanner_module()->*path)->extend_from_path_text(text, false);
}

void directive_includepath() { extend_module_path(&tscannermodule::local_include_path); }

void directive_librarypath() { extend_module_path(&tscannermodule::local_library_path); }

void directive_objectpath() { extend_module_path(&tscannermodule::local_object_path); }

// Relative unit directories are taken from the directory of the module's
// source file.
void directive_unitpath() {
  if (!in_global_position()) return;
  std::string text = read_path_text();
  // Must come before the join below: with an empty text the join would yield the source directory
  // itself and add that as a unit path.
  if (scanner_module() == nullptr || text.empty()) return;
  // The two parts are joined without a separator, so `source_path` has to end in one: "src/" and
  // "units" give "src/units". A rooted path is taken as written.
  if (!is_rooted_path(text) && !scanner_module()->source_path.empty()) text = scanner_module()->source_path + text;
  scanner_module()->local_unit_path->extend_from_path_text(text, false);
}

void directive_frameworkpath() {
  if (!in_global_position()) return;
  // The target is checked before the path is read, the reverse of LINKFRAMEWORK, which reads its
  // name first.
  if (!is_darwin_family(target_system.system)) {
    emit_message(scan_e_framework_related_options_only);
    return;
  }
  std::string text = read_path_text();
  if (scanner_module() != nullptr) scanner_module()->local_framework_path->extend_from_path_text(text, false);
}

// L, LINK, LINKFRAMEWORK and RESOURCE without a name add nothing.
// The object keeps the directive's place for the messages of its search.
void directive_link() {
  // Saved before the name is read, because reading moves the scanner on from the directive.
  const tfileposinfo position = current_file_position;
  std::string name = adapt_file_name_to_host(read_file_name_argument());
  if (name.empty()) return;
  // Only a name without an extension gets the target's: with ".o" as `obj_ext`, "startup" becomes
  // "startup.o" while "startup.obj" stays.
  if (extract_file_ext(name).empty()) name += target_system.obj_ext.view();
  if (scanner_module() != nullptr) scanner_module()->other_object_files->add_name(name, lf_always, position);
}

void directive_linkframework() {
  std::string name = adapt_file_name_to_host(read_file_name_argument());
  if (!is_darwin_family(target_system.system)) {
    emit_message(scan_e_framework_related_options_only);
    return;
  }
  if (!name.empty() && scanner_module() != nullptr) scanner_module()->other_frameworks->add_name(name, lf_always);
}

// LINKLIB name[, mode]: a library to link statically or dynamically.
void directive_linklib() {
  tscannerfile& s = scanner();
  s.skip_spaces();
  std::string name;
  std::string rest;
  // Both branches leave the name in `name` and a text in `rest` whose first comma, if there is
  // one, starts the mode. A quoted name ends at its closing quote, so it may contain commas; an
  // unquoted one ends at the first comma.
  if (current_char == '\'') {
    name = read_long_quoted_text();
    rest = read_long_comment_text();
  } else {
    rest = read_long_comment_text();
    std::size_t comma = rest.find(',');
    name = trimmed(rest.substr(0, comma));
    // The comma itself is kept, so that the search below works for both branches: "foo, static"
    // gives the name "foo" and the rest ", static", and from that the mode STATIC.
    rest = comma == std::string::npos ? std::string() : rest.substr(comma);
  }
  // Everything after this comma is the mode, further commas included: "foo, static, x" gives
  // "STATIC, X", which is reported as a wrong mode.
  std::size_t comma = rest.find(',');
  std::string mode = comma == std::string::npos ? std::string() : upcase_ansistring(trimmed(rest.substr(comma + 1)));

  if (name.empty() || name == "''" || name == "\"\"") return;
  // The quoted branch has already dropped its own quotes, so this is mainly for double quotes,
  // which come in through the unquoted branch. The closing quote is erased first, while its index
  // still holds: "foo".a in double quotes becomes foo.a.
  if (name[0] == '\'' || name[0] == '"') {
    std::size_t close = name.find(name[0], 1);
    if (close != std::string::npos) name.erase(close, 1);
    name.erase(0, 1);
  }
  // Tested again because a lone quote character is a name until the step above removes it.
  if (name.empty()) return;
  name = adapt_file_name_to_host(name);
  if (scanner_module() == nullptr) return;

  bool is_static = false;
  if (mode == "STATIC") {
    is_static = true;
  } else if (mode.empty()) {
    // Without a mode the extension decides: if `static_lib_ext` is ".a", "libfoo.a" is linked
    // statically and "foo" as shared. An explicit STATIC or SHARED overrides the extension.
    is_static = extract_file_ext(name) == target_system.static_lib_ext.view();
  } else if (mode != "SHARED") {
    // Reports the error and carries on with `is_static` false, so the library goes into the shared
    // list.
    report_message_text(vl_error, "Wrong link mode specified: \"" + mode + "\"");
  }
  if (is_static)
    scanner_module()->other_static_libraries->add_name(name, lf_always);
  else
    scanner_module()->other_shared_libraries->add_name(name, lf_always);
}

// MEMORY stack[, heap[, maximum heap]].
void directive_memory() {
  tscannerfile& s = scanner();
  std::uint32_t stack = read_number32();
  // The accepted range is 1024 to 67107839, both included. A number that does not read arrives as
  // 0 and gets the same message. `stack_size` then keeps its value, and the heap arguments are
  // still read.
  if (stack < 1024 || stack > 67107839)
    emit_message(scan_w_specified_stack_size_not);
  else
    stack_size = stack;
  s.skip_spaces();
  if (current_char != ',') return;
  s.read_char();
  std::uint32_t heap = read_number32();
  // A heap below 1024 is passed over without a message, and the earlier `heap_size` stays.
  if (heap >= 1024) heap_size = heap;
  s.skip_spaces();
  if (current_char != ',') return;
  s.read_char();
  std::uint32_t max_heap = read_number32();
  // Compared with the `heap_size` now in force, which is the one just given or, if that was passed
  // over, the earlier one. "65536,2097152,1048576" sets the heap to 2097152, so 1048576 is too
  // small: the message is given and `max_heap_size` stays.
  if (max_heap < heap_size)
    emit_message(scan_w_specified_heapmax_value_smaller);
  else
    max_heap_size = max_heap;
}

void directive_namespace() {
  if (!in_global_position()) return;
  tscannerfile& s = scanner();
  s.skip_spaces();
  s.read_identifier();
  // Takes the spelling as written in the source, not the identifier that `read_identifier`
  // returns. It is a copy, since each further part of the name is read into the same token.
  std::string text = token_original_text.str();
  // Each pass takes one point and the identifier after it: for "A.B.C" the text grows from "A" to
  // "A.B" to "A.B.C".
  while (current_char == '.') {
    s.read_char();
    s.read_identifier();
    text += '.';
    text += token_original_text.view();
  }
  if (scanner_module() != nullptr) scanner_module()->namespace_name = pshortstring(short_name(text).view());
}

void directive_pascalmainname() {
  scanner().skip_spaces();
  shortstring name = short_name(trimmed(read_long_comment_text()));
  tscannermodule* m = scanner_module();
  // The name is held in two places, the module's `entry_name` and the global `main_routine_name`.
  // A different name already in the module is reported and cleared; otherwise a global name that
  // is neither the default "main" nor the new one is reported. The `else` keeps it to one warning
  // per directive.
  if (m != nullptr && !m->entry_name.is_nil() && m->entry_name.view() != name.view()) {
    emit_message1(scan_w_overriding_name_main_procedure, m->entry_name.view());
    m->entry_name = pshortstring();
  } else if (main_routine_name != "main" && main_routine_name != name) {
    emit_message1(scan_w_overriding_name_main_procedure, main_routine_name.view());
  }
  main_routine_name = name;
  // "main" is the default and is never stored in the module. Going back from "foo" to "main"
  // therefore leaves `entry_name` nil, through the clearing above.
  if (m != nullptr && name != "main") m->entry_name = pshortstring(name.view());
}

void directive_pic() {
  // Returns before the state is read, so the switch keeps its value on targets that support no
  // such code.
  if (target_system.flags.contains(tf_no_pic_supported)) {
    emit_message(scan_w_pic_directive_switch_ignored);
    return;
  }
  apply_module_switch(cs_create_pic);
}

void directive_profile() {
  apply_module_switch(cs_profile);
  // Tests the switch itself and not the state just read, so the macro agrees with the setting even
  // when the state was missing or wrong and nothing changed.
  if (current_settings.module_switches.contains(cs_profile))
    define_predefined_macro("KZR_PROFILE");
  else
    undefine_predefined_macro("KZR_PROFILE");
}

// The file keeps the directive's place for the messages about it.
void directive_resource() {
  // Taken before the name is read, for the same reason as in `directive_link`.
  const tfileposinfo position = current_file_position;
  std::string name = read_file_name_argument();
  // A leading "*" stands for the name of the main source without directory and extension: with
  // "src/prog.pas", "*.res" becomes "prog.res". A lone "*" becomes "prog" and gets the target's
  // resource extension below.
  if (!name.empty() && name[0] == '*' && scanner_module() != nullptr)
    name = change_file_ext(extract_file_name(scanner_module()->main_source), "") + name.substr(1);
  if (!name.empty()) {
    name = adapt_file_name_to_host(name);
    if (extract_file_ext(name).empty()) name += target_system.res_ext.view();
  }
  // Checked after the argument has been read, so the name is consumed on targets without resources
  // too, and the error is given even when the name is empty.
  if (target_system.resource_compiler == res_none) {
    emit_message(scan_e_resource_files_not_supported);
    return;
  }
  if (name.empty() || scanner_module() == nullptr) return;
  scanner_module()->flags |= mf_has_resourcefiles;
  // With a resource compiler that takes a single file, the first file stays and a later one is
  // refused with the warning.
  if (target_resource_compiler.resource_flags.contains(res_single_file) && !scanner_module()->resource_files->is_empty())
    emit_message(scan_w_only_one_resource_file);
  else {
    TCmdStrList* files = scanner_module()->resource_files;
    // `resource_file_positions` runs parallel to `resource_files`. The list may not grow on an
    // append, for instance when it already holds the name, so a position is added only when the
    // count rose; otherwise the later entries would be paired with wrong places.
    const std::int32_t before = files->count;
    files->append_string(name);
    if (files->count > before) scanner_module()->resource_file_positions.push_back(position);
  }
}

// SETPEFLAGS, SETPEOPTFLAGS: 16 bits OR-ed into a flag word of the
// executable header, read on every target.
void or_into_pe_flags(std::string_view directive_name, tmsgnumber unsupported, tmsgnumber illegal,
                      std::uint32_t& flags, bool& given) {
  if (!is_windows_like_target()) emit_message(unsupported);
  std::int64_t value = 0;
  // An expression that does not read leaves both the flags and `given` untouched.
  if (!read_integer_expression(directive_name, value)) return;
  if (value > 65535) emit_message(illegal);
  // OR only adds bits: $0020 followed by $0100 leaves $0120, so a later directive cannot clear
  // what an earlier one set.
  flags |= static_cast<std::uint16_t>(value);
  given = true;
}

void directive_setpeflags() {
  or_into_pe_flags("SETPEFLAGS", scan_w_setpeflags_not_supported_target, scan_e_illegal_argument_setpeflags,
                   pe_flags, pe_flags_given);
}

void directive_setpeoptflags() {
  or_into_pe_flags("SETPEOPTFLAGS", scan_w_setpeoptflags_not_supported_target,
                   scan_e_illegal_argument_setpeoptflags, pe_opt_flags, pe_opt_flags_given);
}

// SETPEOSVERSION, SETPESUBSYSVERSION, SETPEUSERVERSION: major.minor of the
// executable header, read on every target but only in the main module.
void read_pe_version(tmsgnumber unsupported, std::uint16_t& major, std::uint16_t& minor, bool& given) {
  if (!is_windows_like_target()) emit_message(unsupported);
  // Comes after the target test, so a unit on an unsupported target gets both messages. The
  // version is not read in that case.
  if (!in_main_module()) {
    emit_message(scan_w_version_only_exes_dlls);
    return;
  }
  // Read into locals because `read_version_numbers` clears its results on failure; passing the
  // globals would wipe a version set by an earlier directive. The revision and the text are needed
  // for the call but not used here.
  std::uint16_t ma = 0;
  std::uint16_t mi = 0;
  std::uint16_t rev = 0;
  std::string text;
  if (!read_version_numbers(false, ma, mi, rev, text)) return;
  major = ma;
  minor = mi;
  given = true;
}

void directive_setpeosversion() {
  read_pe_version(scan_w_setpeosversion_not_supported_target, pe_os_version_major, pe_os_version_minor,
                  pe_os_version_given);
}

void directive_setpesubsysversion() {
  read_pe_version(scan_w_setpesubsysversion_not_supported_target, pe_subsys_version_major,
                  pe_subsys_version_minor, pe_subsys_version_given);
}

void directive_setpeuserversion() {
  read_pe_version(scan_w_setpeuserversion_not_supported_target, pe_user_version_major, pe_user_version_minor,
                  pe_user_version_given);
}

void directive_smartlink() {
  apply_module_switch(cs_create_smart);
  tsettings& s = current_settings;
  // With DWARF 2 or 3, on targets other than Darwin and the i8086 DOS ones, the module switch is
  // taken back unless the assembler writes its output itself (`af_outputbinary`). This must
  // precede the test below, which would otherwise force external linking for a switch that does
  // not stay on.
  if ((target_debug_format.id == dbg_dwarf2 || target_debug_format.id == dbg_dwarf3) &&
      !is_darwin_family(target_system.system) && !is_i8086_dos_target() &&
      s.module_switches.contains(cs_create_smart) && !target_assembler.flags.contains(af_outputbinary)) {
    emit_message(option_w_dwarf_debug_information_cannot_used);
    s.module_switches.exclude(cs_create_smart);
  }
  // Also reached after SMARTLINK-: `cs_link_smart` alone is enough. The last condition keeps the
  // linker from being made anew once external linking is on.
  if ((s.global_switches.contains(cs_link_smart) || s.module_switches.contains(cs_create_smart)) &&
      target_assembler.flags.contains(af_needar) && !target_assembler.flags.contains(af_smartlink_sections) &&
      !s.global_switches.contains(cs_link_extern)) {
    // The order matters: the old linker is freed while the settings it was made under still stand,
    // and the new one is created with `cs_link_extern` already on.
    free_target_linker();
    emit_message(option_w_smart_linking_requires_external);
    s.global_switches.include(cs_link_extern);
    create_target_linker();
  }
}

void directive_varparacopyoutcheck() {
  // On other targets only the message is given; the state is not read.
  if (is_jvm_target())
    apply_local_switch(cs_check_var_copyout);
  else
    emit_message1(scan_w_illegal_compiler_switch, "VARPARACOPYOUTCHECK");
}

// VERSION major[.minor[.revision]]: the version of the executable or
// library; the revision only on NetWare.
void directive_version() {
  // Each of the two checks ends the directive before the number is read, so an earlier version
  // stays in place.
  if (!has_version_resource()) {
    emit_message(scan_n_version_not_supported_target);
    return;
  }
  if (!in_main_module()) {
    emit_message(scan_w_version_only_exes_dlls);
    return;
  }
  // Locals again, so that a malformed version leaves the four global values as they were. They are
  // then replaced together, which keeps `library_version_text` in step with the numbers.
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t revision = 0;
  std::string text;
  // A third number is accepted only on the NetWare targets; elsewhere `revision` comes back as 0.
  if (!read_version_numbers(is_netware_target(), major, minor, revision, text)) return;
  version_major = major;
  version_minor = minor;
  version_revision = revision;
  library_version_text = text;
}

}  // namespace

void register_module_directive_handlers() {
  // Several names may share a handler, as D and DESCRIPTION, L and LINK, M and MEMORY, or R and
  // RESOURCE do. A handler gets no argument and so cannot tell which name was used.
  struct entry {
    const char* name;
    tdirectiveproc handler;
  };
  static const entry handlers[] = {
      {"APPTYPE", directive_apptype},
      {"CHECKPOINTER", directive_checkpointer},
      {"COPYRIGHT", directive_copyright},
      {"D", directive_description},
      {"DESCRIPTION", directive_description},
      {"DENYPACKAGEUNIT", directive_denypackageunit},
      {"F", directive_farcalls},
      {"FRAMEWORKPATH", directive_frameworkpath},
      {"HUGECODE", directive_hugecode},
      {"HUGEPOINTERNORMALIZATION", directive_hugepointernormalization},
      {"HUGEPOINTERARITHMETICNORMALIZATION", directive_hugepointerarithmeticnormalization},
      {"HUGEPOINTERCOMPARISONNORMALIZATION", directive_hugepointercomparisonnormalization},
      {"IMAGEBASE", directive_imagebase},
      {"INCLUDEPATH", directive_includepath},
      {"L", directive_link},
      {"LINK", directive_link},
      {"LIBRARYPATH", directive_librarypath},
      {"LINKFRAMEWORK", directive_linkframework},
      {"LINKLIB", directive_linklib},
      {"M", directive_memory},
      {"MEMORY", directive_memory},
      {"MAXSTACKSIZE", directive_maxstacksize},
      {"MINSTACKSIZE", directive_minstacksize},
      {"NAMESPACE", directive_namespace},
      {"OBJECTPATH", directive_objectpath},
      {"PASCALMAINNAME", directive_pascalmainname},
      {"PIC", directive_pic},
      {"PROFILE", directive_profile},
      {"R", directive_resource},
      {"RESOURCE", directive_resource},
      {"SCREENNAME", directive_screenname},
      {"SETPEFLAGS", directive_setpeflags},
      {"SETPEOPTFLAGS", directive_setpeoptflags},
      {"SETPEOSVERSION", directive_setpeosversion},
      {"SETPESUBSYSVERSION", directive_setpesubsysversion},
      {"SETPEUSERVERSION", directive_setpeuserversion},
      {"SMARTLINK", directive_smartlink},
      {"THREADNAME", directive_threadname},
      {"UNITPATH", directive_unitpath},
      {"VARPARACOPYOUTCHECK", directive_varparacopyoutcheck},
      {"VERSION", directive_version},
      {"WEAKPACKAGEUNIT", directive_weakpackageunit},
  };
  // Stops the build when an entry is added or lost without this count being changed to match.
  static_assert(sizeof(handlers) / sizeof(handlers[0]) == 42);
  // Every entry is registered with `directive_all`; handlers that depend on the mode or target
  // test that themselves.
  for (const entry& e : handlers) register_directive(e.name, directive_all, e.handler);
}

}  // namespace qxc
