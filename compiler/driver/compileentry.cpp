// The compile entry: start-up and shutdown around one compilation, the final
// message and exit code of every abort, the statistics line, and the exit
// procedure that reports run-time errors.
#include "driver/compileentry.h"

#include <fenv.h>
#include <sys/time.h>

#include <cstdio>
#include <new>

#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/pasbase.h"
#include "driver/sigintguard.h"
#include "driver/systems.h"
#include "driver/widechars.h"
#include "link/export.h"
#include "link/import.h"
#include "link/link.h"
#include "modules/fmodule.h"
#include "optimise/wposetup.h"
#include "parser/parsestart.h"
#include "scanner/options.h"
#include "scanner/tokens.h"
#include "symbols/symtable.h"

#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/aasmcpu.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/aasmcpu.h"
#elif defined(QXC_CPU_POWERPC64)
#include "cpu/powerpc64/aasmcpu.h"
#endif

namespace qxc {

bool compiler_initialised = false;
bool compiler_ready_after_options = false;
std::tm start_local_time{};
texitprocedure previous_exit_procedure = nullptr;
tcompilemainmodule compile_main_module = &compile_module_from_file;

namespace {

constexpr double seconds_per_day = 86400.0;

// The local time of day and its seconds since midnight.
double read_local_time(std::tm& local) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  std::time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  return seconds_of_day(local.tm_hour, local.tm_min, local.tm_sec, static_cast<std::int32_t>(now.tv_usec / 1000));
}

// Masks every floating-point exception, the denormal-operand exception of
// x86 included (it is not part of FE_ALL_EXCEPT), for as long as it lives;
// the environment found at its creation comes back when it goes.
class fpu_exception_mask_guard {
 public:
  fpu_exception_mask_guard() {
    fegetenv(&saved_);
    fedisableexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
    unsigned short control_word;
    __asm__ volatile("fnstcw %0" : "=m"(control_word));
    control_word |= 0x02;
    __asm__ volatile("fldcw %0" : : "m"(control_word));
#if defined(__SSE__)
    unsigned int mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr |= 0x100;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
#endif
#endif
  }
  ~fpu_exception_mask_guard() { fesetenv(&saved_); }
  fpu_exception_mask_guard(const fpu_exception_mask_guard&) = delete;
  fpu_exception_mask_guard& operator=(const fpu_exception_mask_guard&) = delete;

 private:
  fenv_t saved_;
};

// The final messages of run_compiler: a message that aborts the compilation
// itself (they are all fatal or errors) must not end the reporting.
void emit_final_message(tmsgnumber number) {
  try {
    emit_message(number);
  } catch (const ECompilerAbort&) {
  }
}

void emit_final_message1(tmsgnumber number, std::string_view argument) {
  try {
    emit_message1(number, argument);
  } catch (const ECompilerAbort&) {
  }
}

// The module and input file of a source position, for the file names and
// positions of messages.  Besides the main module and the module being
// compiled, a position may name any loaded module: the tokens of a generic
// replayed in another module keep the generic's.
bool status_of_module(std::int32_t module_index, std::int32_t file_index, tstatusmoduleinfo& info) {
  tmodule* module = nullptr;
  for (tmodule* candidate : {active_module, main_source_module})
    if (candidate != nullptr && candidate->module_index == module_index) {
      module = candidate;
      break;
    }
  if (module == nullptr) module = module_by_number(module_index);
  if (module == nullptr || module->source_files == nullptr) return false;
  info.module_name = module->module_name.view();
  info.unit_file_name = module->unit_file_name;
  info.state_name = module_state_name(module->state);
  info.source_name = module->source_files->file_name_by_index(file_index);
  info.source_path = module->source_files->file_path_by_index(file_index);
  info.sources_available = module->sources_available;
  return true;
}

void write_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

// ---------------------------------------------------------------------------
// Exit procedure.

void report_runtime_error_on_exit() {
  exit_procedure = previous_exit_procedure;
  if (error_address == nullptr) return;
  const char* text = nullptr;
  switch (exit_code) {
    case rte_file_read_error: text = "Error while reading file"; break;
    case rte_file_write_error: text = "Error while writing file"; break;
    case rte_stack_overflow: text = "Error: Stack Overflow"; break;
    case rte_heap_overflow: text = "Error: Out of memory"; break;
    default: break;
  }
  if (text != nullptr) {
    write_line(text);
    // When standard output is what failed, the runtime's report on standard
    // error is the one that can still be seen.
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) error_address = nullptr;
  }
  // Written without building a string: after memory ran out nothing here may allocate.
  std::fputs("Compilation aborted ", stdout);
  std::fwrite(current_source_file_name.data(), 1, current_source_file_name.size(), stdout);
  std::fprintf(stdout, ":%d\n", static_cast<int>(current_file_position.line));
  std::fflush(stdout);
}

// ---------------------------------------------------------------------------
// Time.

double seconds_of_day(std::int32_t hour, std::int32_t minute, std::int32_t second, std::int32_t millisecond) {
  float seconds = static_cast<float>(hour) * 3600.0f + static_cast<float>(minute) * 60.0f +
                  static_cast<float>(second) + static_cast<float>(millisecond) / 1000.0f;
  return static_cast<double>(seconds);
}

double real_time_seconds() {
  std::tm local;
  return read_local_time(local);
}

// ---------------------------------------------------------------------------
// Start-up and shutdown.

void init_compiler(const std::string& command) {
  if (compiler_initialised) done_compiler();
  set_default_system_code_page_from_locale();
  select_host_as_target();
  init_file_utilities();
  init_globals();
  init_messages();
  // Messages name the file and position of real modules, and texts of a
  // message file come out in the console's code page.
  status_module_lookup = &status_of_module;
  message_code_page_conversion = &convert_to_default_system_code_page;
  create_keyword_index();
  symtable_init();
  symbol_info_start_hook();
  compiler_initialised = true;

  make_module_current(nullptr);
  read_arguments(command);
  start_parser_support();
  create_import_library();
  create_export_library();
  create_target_linker();
  init_processor_assembler();
  wpo_init();
  compiler_ready_after_options = true;
}

void done_compiler() {
  if (!compiler_initialised) return;
  if (compiler_ready_after_options) {
    compiler_ready_after_options = false;
    stop_parser_support();
    free_import_library();
    free_export_library();
    free_target_linker();
    done_processor_assembler();
    wpo_done();
  }
  compiler_initialised = false;
  symbol_info_end_hook();
  symtable_done();
  done_globals();
  done_file_utilities();
  free_keyword_index();
}

// ---------------------------------------------------------------------------
// The compilation.

void write_path_list(tmsgnumber message_number, const TCmdStrList& list) {
  for (TCmdStrListItem* item = list.first_item(); item != nullptr;
       item = static_cast<TCmdStrListItem*>(item->next))
    emit_message1(message_number, item->str);
}

sstring<20> elapsed_time_text(double elapsed) {
  if (elapsed < 0.0) elapsed += seconds_per_day;
  if (round_to_int64(frac_part(elapsed) * 10.0) >= 10) elapsed = static_cast<double>(trunc_to_int64(elapsed) + 1);
  sstring<20> text(std::to_string(trunc_to_int64(elapsed)));
  text += '.';
  text += std::to_string(round_to_int64(frac_part(elapsed) * 10.0));
  return text;
}

sstring<64> code_size_text(std::int64_t code_size, std::int64_t data_size) {
  sstring<64> text;
  if (code_size == -1) return text;
  text += ", ";
  text += std::to_string(code_size);
  text += ' ';
  text += message_text(general_x_bytes_code);
  text += ", ";
  text += std::to_string(data_size);
  text += ' ';
  text += message_text(general_x_bytes_data);
  return text;
}

void emit_compile_statistics(double elapsed) {
  const TCompilerStatus& s = compiler_status;
  emit_message3(general_i_lines_compiled, std::to_string(s.compiled_lines), elapsed_time_text(elapsed),
                code_size_text(s.code_size, s.data_size));
  if ((s.verbosity & vl_warning) != 0 && s.warning_count != 0)
    emit_message1(general_i_warnings_issued, std::to_string(s.warning_count));
  if ((s.verbosity & vl_hint) != 0 && s.hint_count != 0)
    emit_message1(general_i_hints_issued, std::to_string(s.hint_count));
  if ((s.verbosity & vl_note) != 0 && s.note_count != 0)
    emit_message1(general_i_notes_issued, std::to_string(s.note_count));
}

namespace {

// From the start-up to the statistics; the caller shuts down.
void compile_main_source(const std::string& command) {
  start_time = read_local_time(start_local_time);
  init_compiler(command);
  check_control_c_abort();

  emit_message1(general_t_compiler, adapt_file_name_to_host(param_str(0)));
  emit_message1(general_d_compiler_os, host_system.full_name);
  emit_message1(general_i_target_os, target_system.full_name);
  emit_message1(general_t_using_executable_path, compiler_exe_dir);
  write_path_list(general_t_using_unit_path, *unit_search_path);
  write_path_list(general_t_using_include_path, *include_search_path);
  write_path_list(general_t_using_library_path, *library_search_path);
  write_path_list(general_t_using_object_path, *object_search_path);
  write_path_list(general_t_using_unit_scope, *unit_scopes);

  // The full name: a name from the command line is never cut.
  compile_main_module(main_source_dir + main_source_name);
  check_control_c_abort();
  raise_abort_after_clean_up_fault();

  if (compiler_status.error_count == 0) emit_compile_statistics(real_time_seconds() - start_time);
}

}  // namespace

std::int32_t run_compiler(const std::string& command) {
  // Where an exception left the compilation.  The shutdown clears the
  // position; an exception that is raised again ends the process with a line
  // that names this place.
  tfileposinfo position_at_abort;
  std::string file_at_abort;
  try {
    {
      fpu_exception_mask_guard masked_fpu;
      try {
        compile_main_source(command);
      } catch (...) {
        position_at_abort = current_file_position;
        file_at_abort = current_source_file_name;
        done_compiler();
        throw;
      }
      done_compiler();
    }
    done_messages();
  } catch (const EControlCAbort&) {
    emit_final_message(general_f_compilation_aborted);
    done_messages();
  } catch (const ECompilerAbort&) {
    emit_final_message(general_f_compilation_aborted);
    done_messages();
  } catch (const ECompilerAbortSilent&) {
    done_messages();
  } catch (const EOutOfMemory&) {
    emit_final_message(general_f_no_memory_left);
    done_messages();
  } catch (const std::bad_alloc&) {
    emit_final_message(general_f_no_memory_left);
    done_messages();
  } catch (const EInOutError& e) {
    emit_final_message1(general_f_io_error, e.message());
    done_messages();
  } catch (const EOSError& e) {
    emit_final_message1(general_f_operating_system_error, e.message());
    done_messages();
  } catch (...) {
    if (!general_exception_reported) {
      general_exception_reported = true;
      emit_final_message(general_e_compilation_raised_exception_internally);
    } else {
      emit_final_message(general_f_compilation_aborted);
    }
    done_messages();
    current_file_position = position_at_abort;
    current_source_file_name = file_at_abort;
    throw;
  }
  return compiler_status.error_count != 0 ? 1 : 0;
}

void reset_compileentry_state() {
  compiler_initialised = false;
  compiler_ready_after_options = false;
  start_local_time = std::tm{};
  previous_exit_procedure = nullptr;
  compile_main_module = &compile_module_from_file;
}

}  // namespace qxc
