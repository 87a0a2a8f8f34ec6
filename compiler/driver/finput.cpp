// Input files and the module base: buffered reading of source files and
// memory texts, line bookkeeping, the per-module file manager, and the
// derivation of a module's file names from its source name and the target.
#include "driver/finput.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "driver/cfileutl.h"
#include "driver/classes/cstreams.h"
#include "driver/comphook.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"

namespace qxc {

std::uint16_t module_counter = 0;

const char* const module_state_names[tmodulestate_count] = {
    "Unknown", "Registered", "Load", "Compile", "Second_Load", "Second_Compile", "Compiled",
};

const char* module_state_name(tmodulestate state) {
  int i = static_cast<int>(state);
  return i >= 0 && i < tmodulestate_count ? module_state_names[i] : module_state_names[ms_unknown];
}

void reset_finput_state() { module_counter = 0; }

namespace {

char* allocate_buffer(std::int32_t size) {
  char* block = static_cast<char*>(std::malloc(static_cast<std::size_t>(size > 0 ? size : 1)));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void free_buffer(char*& block) {
  std::free(block);
  block = nullptr;
}

// The exceptions that end the compilation are not failures of the file.
template <class F>
bool guarded(F&& action) {
  try {
    return action();
  } catch (const ECompilerAbort&) {
    throw;
  } catch (const ECompilerAbortSilent&) {
    throw;
  } catch (const EControlCAbort&) {
    throw;
  } catch (...) {
    return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// tinputfile

tinputfile::~tinputfile() {
  free_buffer(buffer);
  std::free(line_starts);
  line_starts = nullptr;
  line_starts_size = 0;
}

void tinputfile::before_destruction() {
  if (!closed) close_and_release();
}

bool tinputfile::open_for_reading() {
  if (is_memory_text) return true;
  if (!closed) close_and_release();
  if (!file_open(path + name)) return false;
  end_of_file_reached = false;
  closed = false;
  free_buffer(buffer);
  if (buffer_capacity < 1) buffer_capacity = input_buffer_capacity;
  buffer = allocate_buffer(buffer_capacity);
  buffer[0] = '\0';
  buffer_start = 0;
  buffer_size = 0;
  return true;
}

void tinputfile::close_and_release() {
  if (is_memory_text) {
    free_buffer(buffer);
    path.clear();
    name.clear();
    closed = true;
    return;
  }
  if (!closed) file_close();
  closed = true;
  free_buffer(buffer);
  buffer_start = 0;
  buffer_size = 0;
}

void tinputfile::suspend_file() {
  if (is_memory_text || closed) return;
  file_close();
  free_buffer(buffer);
  closed = true;
}

bool tinputfile::resume_file() {
  if (is_memory_text) {
    if (buffer != nullptr && buffer_start > 0) {
      if (buffer_start <= buffer_size)
        std::memmove(buffer, buffer + buffer_start, static_cast<std::size_t>(buffer_size - buffer_start) + 1);
      else
        buffer[0] = '\0';
      buffer_start = 0;
    }
    return true;
  }
  if (!closed) return false;
  if (!file_open(path + name)) return false;
  closed = false;
  free_buffer(buffer);
  if (buffer_capacity < 1) buffer_capacity = input_buffer_capacity;
  buffer = allocate_buffer(buffer_capacity);
  buffer[0] = '\0';
  file_seek(buffer_start);
  buffer_size = 0;
  read_next_buffer();
  return true;
}

void tinputfile::seek_buffer(std::int32_t position) {
  if (closed) return;
  file_seek(position);
  buffer_start = position;
  buffer_size = 0;
}

void tinputfile::set_buffer_start(std::int32_t position) { buffer_start = position; }

void tinputfile::read_next_buffer() {
  if (is_memory_text) {
    end_of_file_reached = true;
    return;
  }
  if (closed || buffer == nullptr) return;
  buffer_start += buffer_size;
  std::int32_t n = read_block(buffer, buffer_capacity - 1);
  if (n < 0) n = 0;
  buffer_size = n;
  buffer[n] = '\0';
  end_of_file_reached = stream_at_end();
}

void tinputfile::load_from_text(const char* text, std::int32_t length) {
  if (!closed && !is_memory_text) file_close();
  if (length < 0) length = 0;
  free_buffer(buffer);
  buffer = allocate_buffer(length + 1);
  if (length > 0) std::memcpy(buffer, text, static_cast<std::size_t>(length));
  buffer[length] = '\0';
  buffer_start = 0;
  buffer_size = length;
  buffer_capacity = length + 1;
  is_memory_text = true;
  end_of_file_reached = true;
  closed = true;
}

void tinputfile::record_line_start(std::int32_t line, std::int32_t position) {
  if (line < 1) return;
  if (line >= line_starts_size) {
    std::int64_t new_size = line_starts_size;
    while (line >= new_size) new_size += line_table_growth;
    void* grown = std::realloc(line_starts, static_cast<std::size_t>(new_size) * sizeof(std::int32_t));
    if (grown == nullptr) throw std::bad_alloc();
    line_starts = static_cast<std::int32_t*>(grown);
    std::memset(line_starts + line_starts_size, 0,
                static_cast<std::size_t>(new_size - line_starts_size) * sizeof(std::int32_t));
    line_starts_size = static_cast<std::int32_t>(new_size);
  }
  line_starts[line] = position;
}

shortstring tinputfile::line_text(std::int32_t line) {
  shortstring result;
  if (line < 0 || line >= line_starts_size) return result;
  std::int32_t p = line_starts[line];
  if (p < 0) p = 1 - p;
  if (closed && !is_memory_text && !open_for_reading()) return result;
  if (buffer == nullptr) return result;
  if (p < buffer_start || p > buffer_start + buffer_size) {
    seek_buffer(p);
    read_next_buffer();
    if (p < buffer_start || p > buffer_start + buffer_size) return result;
  }
  std::int32_t i = p - buffer_start;
  while (result.length() < 255) {
    if (i >= buffer_size) {
      // The zero byte that ends the buffer: the line goes on in the next one.
      if (end_of_file_reached || closed) break;
      read_next_buffer();
      i = 0;
      if (buffer_size == 0) break;
      continue;
    }
    char c = buffer[i];
    if (c == '\n' || c == '\r') break;
    result += c;
    ++i;
  }
  return result;
}

std::int32_t tinputfile::modification_time() {
  if (file_time == -1) load_file_time();
  return file_time;
}

// ---------------------------------------------------------------------------
// tdosinputfile

tdosinputfile::tdosinputfile(std::string_view full_name)
    : tinputfile() {
  path = extract_file_path(full_name);
  name = extract_file_name(full_name);
  file_time = -1;
  closed = true;
  buffer_capacity = input_buffer_capacity;
}

tdosinputfile::~tdosinputfile() {
  TObject* open_stream = stream;
  stream = nullptr;
  delete open_stream;
}

bool tdosinputfile::file_open(const std::string& full_name) {
  return guarded([&] {
    if (!file_exists_verbose(full_name, false)) return false;
    if (stream != nullptr) free_and_nil(stream);
    stream_error = 0;
    TCCustomFileStream* opened = file_stream_class->construct_for_file(full_name, stream_mode_open_read);
    if (stream_error != 0) {
      free_object(opened);
      return false;
    }
    stream = opened;
    return stream != nullptr;
  });
}

bool tdosinputfile::file_seek(std::int32_t position) {
  return guarded([&] {
    if (stream == nullptr) return false;
    stream->move_to_position(position);
    return true;
  });
}

std::int32_t tdosinputfile::read_block(void* target, std::int32_t count) {
  return stream != nullptr ? stream->read_into(target, count) : 0;
}

bool tdosinputfile::stream_at_end() { return stream == nullptr || stream->at_end_of_file(); }

bool tdosinputfile::file_close() {
  return guarded([&] {
    free_and_nil(stream);
    return true;
  });
}

void tdosinputfile::load_file_time() { file_time = file_time_via_hook(path + name); }

std::int32_t file_time_via_hook(const std::string& file_name) { return file_time_hook(file_name); }

// ---------------------------------------------------------------------------
// tinputfilemanager

tinputfilemanager::~tinputfilemanager() {
  tinputfile* file = first_file;
  first_file = nullptr;
  cached_file = nullptr;
  while (file != nullptr) {
    tinputfile* following = file->next;
    free_object(file);
    file = following;
  }
}

void tinputfilemanager::enlist_file(tinputfile* file) {
  if (file == nullptr || file->is_memory_text) return;
  ++file_count;
  file->file_index = file_count;
  file->next = first_file;
  first_file = file;
  cached_index = file_count;
  cached_file = file;
}

tinputfile* tinputfilemanager::file_by_index(std::int32_t index) {
  if (cached_file != nullptr && cached_index == index) return cached_file;
  for (tinputfile* file = first_file; file != nullptr; file = file->next) {
    if (file->file_index == index) {
      cached_index = index;
      cached_file = file;
      return file;
    }
  }
  return nullptr;
}

std::string tinputfilemanager::file_name_by_index(std::int32_t index) {
  tinputfile* file = file_by_index(index);
  return file != nullptr ? file->name : std::string();
}

std::string tinputfilemanager::file_path_by_index(std::int32_t index) {
  tinputfile* file = file_by_index(index);
  return file != nullptr ? file->path : std::string();
}

// ---------------------------------------------------------------------------
// tmodulebase

tmodulebase::tmodulebase(std::string_view name)
    : module_name(upcase_ansistring(name)), real_module_name(name) {
  state = ms_registered;
  module_counter = static_cast<std::uint16_t>(module_counter + 1);
  module_index = module_counter;
  source_files = new tinputfilemanager();
}

tmodulebase::~tmodulebase() {
  free_and_nil(source_files);
}

void tmodulebase::derive_file_names(std::string_view source_name_view, bool use_output_options_flag) {
  // A copy first: the name may be a view of main_source itself, which the
  // assignment replaces.
  const std::string source_name(source_name_view);
  main_source = source_name;
  use_output_options = use_output_options_flag;

  const std::string p = adapt_directory_path(extract_file_path(source_name), false);
  std::string n = adapt_file_name_to_host(change_file_ext(extract_file_name(source_name), ""));
  source_path = p;

  std::string out = p;
  if (use_output_options) {
    if (!output_unit_dir.empty())
      out = output_unit_dir;
    else if (!output_exe_dir.empty())
      out = output_exe_dir;
  }
  output_path = out;

  const tsysteminfo& t = target_system;
  assembler_file_name = out + n + t.asm_ext.str();
  object_file_name = out + n + t.obj_ext.str();
  unit_file_name = out + n + t.unit_ext.str();
  import_library_file_name = out + t.import_lib_prefix.str() + n + t.import_lib_ext.str();
  static_library_file_name = out + t.static_lib_prefix.str() + n + t.static_lib_ext.str();
  export_file_name = out + "exp" + n + t.obj_ext.str();

  const std::string e = use_output_options && !output_exe_dir.empty() ? output_exe_dir : source_path;

  if (use_output_options && compile_level == 1 && !output_file_name.empty()) {
    executable_file_name = e + output_file_name;
    shared_library_file_name = e + output_file_name;
    n = change_file_ext(output_file_name, "");
  } else {
    executable_file_name = e + n + t.exe_ext.str();
    const std::string prefix = !output_prefix.empty() ? output_prefix : t.shared_lib_prefix.str();
    shared_library_file_name = e + prefix + n + output_suffix + t.shared_lib_ext.str();
  }
  map_file_name = e + n + ".map";
  debug_file_name = e + n + ".dbg";
}

}  // namespace qxc
