// The NetWare target unit of the libc runtime: the link of programs and
// libraries with their XDC data, and the unit's initialisation.
#include "targets/t_nwl.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "driver/cfileutl.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "link/cscript.h"
#include "link/t_linux.h"
#include "targets/t_nwm.h"
#include "targets/targetdescnetwlibc.h"

namespace qxc {

namespace {

bool nwl_global_switch(tglobalswitch s) { return current_settings.global_switches.contains(s); }

// Called twice in a link, once for writing the files and once for running the steps. The result
// depends on is_library alone, so both calls describe the same link with the same temporary
// object.
tnetwarelinkfiles nwl_link_files(bool is_library) {
  tnetwarelinkfiles files;
  files.is_library = is_library;
  files.libc_runtime = true;
  files.temporary_object = "~link~tmp.o";
  return files;
}

std::string nwl_output_file_name(bool is_library) {
  tmodulebase* module = linker_current_module();
  // Without a current module the output name is empty.
  if (module == nullptr) return std::string();
  return is_library ? module->shared_library_file_name : module->executable_file_name;
}

// Writes the default XDC data into a new file; false (and no file left)
// when it cannot be created or written whole.
bool nwl_write_default_xdc(const std::string& name) {
  {
    // The inner block ends the stream's life before the removal below, since some hosts refuse to
    // delete an open file.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(netwlibc_default_xdc), netwlibc_default_xdc_size);
      // Closed explicitly before the last test, because buffered bytes may reach the disk only
      // here and a full disk would otherwise go unnoticed.
      out.close();
      if (out) return true;
    }
  }
  // Reached when the file could not be opened or was written in part; in both cases no partial XDC
  // data may stay behind for a later link to pick up.
  std::remove(name.c_str());
  return false;
}

}  // namespace

// "BAGF", 2, 1; at 32 the value 2, at 40 the value 16, at 44 "MPK_Bag" and
// at 60 "MT Safe NLM" as length-prefixed texts, at 112 the value 1.
const std::uint8_t netwlibc_default_xdc[netwlibc_default_xdc_size] = {
    'B', 'A', 'G', 'F', 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,                          // 0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                  // 16
    2, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 7, 'M', 'P', 'K',                           // 32
    '_', 'B', 'a', 'g', 0, 0, 0, 0, 0, 0, 0, 0, 11, 'M', 'T', ' ',                   // 48
    'S', 'a', 'f', 'e', ' ', 'N', 'L', 'M', 0, 0, 0, 0, 0, 0, 0, 0,                  // 64
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                  // 80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                  // 96
    1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                  // 112
};

void timportlibnetwlibc::generate_import_data() { link_imported_libraries_as_shared(); }

const timportlib_class timportlibnetwlibc_record{timportlibnetwlibc::static_class(),
                                                 []() -> timportlib* { return create<timportlibnetwlibc>(); }};

void texportlibnetwlibc::export_routine(texported_item* item) { netware_export_routine(*this, item); }

void texportlibnetwlibc::export_variable(texported_item* item) {
  // Set before the item is passed on, as export_routine serves variables and routines alike.
  item->is_variable = true;
  export_routine(item);
}

void texportlibnetwlibc::generate_export_table() { netware_generate_export_table(); }

const texportlib_class texportlibnetwlibc_record{texportlibnetwlibc::static_class(),
                                                 []() -> texportlib* { return create<texportlibnetwlibc>(); }};

// Covers an object destroyed with a definition file still held; link sets the pointer to nil after
// freeing it, so nothing is freed twice.
tlinkernetwlibc::~tlinkernetwlibc() { free_object(definition_file); }

void tlinkernetwlibc::set_default_commands() { set_netware_default_commands(*this); }

bool tlinkernetwlibc::write_link_files(bool is_library) {
  return write_netware_link_files(*this, definition_file, nwl_link_files(is_library));
}

bool tlinkernetwlibc::make_executable() { return link(false); }

bool tlinkernetwlibc::make_shared_library() { return link(true); }

// The order is fixed: the definition file is begun by write_link_files, gets its last lines here,
// and goes to run_netware_link_steps. Every way out frees it and clears the pointer, so the object
// can link again.
bool tlinkernetwlibc::link(bool is_library) {
  const std::string output_name = nwl_output_file_name(is_library);
  if (!nwl_global_switch(cs_link_nolink)) emit_message1(exec_i_linking_executable, output_name);
  if (!write_link_files(is_library)) {
    free_and_nil(definition_file);
    return false;
  }
  if (is_library) definition_file->add("FLAG_ON 1024");

  // The module's own XDC file, else one with the default data made for
  // this link.
  const std::string xdc_name = change_file_ext(output_name, ".xdc");
  // The overload with an error code does not throw; a path that cannot be examined counts as
  // having no XDC file.
  std::error_code ignored;
  bool use_xdc = std::filesystem::is_regular_file(xdc_name, ignored);
  // Remembers whether the file was made here, so that an XDC file the user supplied is never
  // deleted: for "app.nlm" an existing "app.xdc" is used and kept.
  bool xdc_created = false;
  // Both flags take the result of the write. When the default file cannot be made, the link goes
  // on without an XDCDATA line.
  if (!use_xdc) use_xdc = xdc_created = nwl_write_default_xdc(xdc_name);
  if (use_xdc) {
    // A name the definition file cannot hold ends the link before any step runs; the file made
    // above is removed first, while a supplied one stays.
    if (!netware_definition_word(xdc_name)) {
      emit_message1(exec_e_name_not_in_linker_script, xdc_name);
      if (xdc_created) std::remove(xdc_name.c_str());
      free_and_nil(definition_file);
      return false;
    }
    definition_file->add("XDCDATA " + xdc_name);
  }

  bool converted = false;
  // The description is built again with the same is_library, so the steps look for the files that
  // write_link_files produced. The variable converted starts as false and reports how far the
  // steps came.
  const bool success = run_netware_link_steps(*this, definition_file, nwl_link_files(is_library), converted);
  free_and_nil(definition_file);
  // Three conditions guard the removal: the conversion took place, the file was made here, and the
  // steps were really run. Under cs_link_nolink the file stays, since the definition file names it
  // for a link run later.
  if (converted && xdc_created && !nwl_global_switch(cs_link_nolink)) std::remove(xdc_name.c_str());
  return success;
}

const TLinker_class tlinkernetwlibc_record{tlinkernetwlibc::static_class(),
                                           []() -> TLinker* { return create<tlinkernetwlibc>(); }};

void t_nwl_initialisation() {
  // The linker goes by its own identifier, the import and export classes by the target system's.
  register_linker_class(ld_netwlibc, &tlinkernetwlibc_record);
  register_import_library_class(system_i386_netwlibc, &timportlibnetwlibc_record);
  register_export_library_class(system_i386_netwlibc, &texportlibnetwlibc_record);
  add_target_to_registry(system_i386_netwlibc_info);
}

}  // namespace qxc
