// Package support: the list of packages a compilation uses, their loading and
// libraries, and the library form of the compiled-unit files of a package.
#include "modules/packagesupport.h"

#include <algorithm>
#include <string>

#include "driver/cfileutl.h"
#include "driver/classes/cclasses.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "link/link.h"
#include "modules/fmodule.h"
#include "modules/kzrp.h"
#include "modules/qxu.h"

namespace qxc {

namespace {

// The entries of a compiled-unit file the rewrite looks at.
inline constexpr std::uint8_t rewrite_entry_unit_objects = 5;
inline constexpr std::uint8_t rewrite_entry_unit_static_libraries = 6;
inline constexpr std::uint8_t rewrite_entry_unit_shared_libraries = 7;
inline constexpr std::uint8_t rewrite_entry_other_shared_libraries = 10;
// Reaching this entry before the unit objects entry ends the search in
// rewrite_unit_file_for_library, which then reports that there is nothing to link.
inline constexpr std::uint8_t rewrite_entry_end_interface = 252;
inline constexpr std::int32_t rewrite_chunk_size = 8192;

tpackageentry* package_entry_at(std::int32_t i) { return static_cast<tpackageentry*>(package_list->item_at(i)); }

// The body of the input's current entry appended to the output under the
// same number.
void copy_entry_body(tqxufile& in, tqxufile& out, std::uint8_t number) {
  std::uint8_t chunk[rewrite_chunk_size];
  while (!in.error && in.entry_bytes_left() > 0) {
    // Each pass takes at most one buffer: a body of 20000 bytes goes over as 8192, 8192 and 3616.
    const std::int32_t n = std::min(in.entry_bytes_left(), rewrite_chunk_size);
    in.read_bytes(chunk, n);
    out.append_bytes(chunk, n);
  }
  // The entry is closed even when its body is empty or a read failed. A read failure stays in
  // in.error, which the caller tests before it reports success.
  out.complete_entry(number);
}

void rewrite_error(const char* text, const std::string& file_name) {
  report_message_text(vl_error, std::string(text) + file_name);
}

// Turns a library file name into the bare name kept in the link list: directory and extension go
// first, then a leading "lib", so "libfoo.so" becomes "foo". The prefix is fixed here, while
// add_package_libraries takes it from the target.
std::string library_base_name(const std::string& name) {
  std::string base = change_file_ext(extract_file_name(name), "");
  if (base.compare(0, 3, "lib") == 0) base.erase(0, 3);
  return base;
}

}  // namespace

TKZHashList* package_list = nullptr;

bool is_windows_like_package_target() {
  switch (target_system.system) {
    case system_i386_Win32:
    case system_x86_64_win64:
    case system_arm_wince:
    case system_i386_wince:
    case system_i386_nativent:
    case system_i8086_win16:
      return true;
    default:
      return false;
  }
}

tpackageentry* find_package_entry(std::string_view name) {
  // add_package_name refuses names above 255 characters, so a longer one cannot be listed.
  // Answering nil here keeps it from being cut down and matching another package.
  if (package_list == nullptr || name.size() > 255) return nullptr;
  return static_cast<tpackageentry*>(package_list->find_by_name(upcase_shortstring(shortstring(name))));
}

void add_package_name(std::string_view name, bool quiet, bool required_directly) {
  if (name.size() > 255) {
    // Package names are short strings: a longer one is never cut to another name.
    emit_message1(option_f_malformed_parameter, name);
    return;
  }
  // The list exists only once a name has been accepted, so the other functions take a nil list to
  // mean that there are no packages.
  if (package_list == nullptr) package_list = create<TKZHashList>();
  // A repeated name leaves the first entry as it is, including its required_directly flag; "Foo"
  // and "FOO" share one key and count as the same package.
  if (find_package_entry(name) != nullptr) {
    if (!quiet) emit_message1(package_e_duplicate_package, name);
    return;
  }
  auto* entry = new tpackageentry;
  entry->name = shortstring(name);
  entry->required_directly = required_directly;
  package_list->add_named(upcase_shortstring(shortstring(name)), entry);
}

void load_packages() {
  if (package_list == nullptr) return;
  if (!target_system.flags.contains(tf_supports_packages)) {
    // No unit comes from a package on such a target: the names are dropped
    // after the error (which a package has given for itself already), and
    // the units are searched as usual.
    if (package_list->count() == 0) return;
    if (active_module == nullptr || !active_module->is_package)
      emit_message(parser_e_dynamic_packages_not_supported);
    // This deletes the list and sets it to nil, so the later package steps find nothing to do.
    packagesupport_finalisation();
    return;
  }
  // Entries appended by a package file are loaded in the same loop.
  for (std::int32_t i = 0; i < package_list->count(); ++i) {
    tpackageentry* entry = package_entry_at(i);
    // A package object is created once per entry. One that is already set means that the list has
    // been through this loop before.
    if (entry->package != nullptr) report_internal_error(2013053104);
    report_message_text(vl_info, "Loading package: " + std::string(entry->name.view()));
    auto* package = create<tpcppackage>(entry->name);
    entry->package = package;
    package->load();
    for (const shortstring& name : package->required_names) {
      // The test against the list also ends circular requirements: if A requires B and B requires
      // A, B is appended while A loads, and A is found listed when B loads.
      const shortstring upper = upcase_shortstring(name);
      if (package_list->find_by_name(upper) != nullptr) continue;
      // required_directly keeps its default of false here, which is what
      // warn_indirect_package_units later looks for.
      auto* required = new tpackageentry;
      required->name = name;
      package_list->add_named(upper, required);
    }
  }
  // Linking needs a pass of its own, because a package may require one that stands later in the
  // list and has no package object until the first loop is done.
  for (std::int32_t i = 0; i < package_list->count(); ++i) {
    tpackage* package = package_entry_at(i)->package;
    if (package == nullptr) report_internal_error(2015111301);
    for (std::int32_t r = 0; r < package->required_packages->count(); ++r) {
      if (package->required_packages->item_at(r) != nullptr) report_internal_error(2015111303);
      // The name is looked up as the package stores it, without upcasing, so it has to be in the
      // upper-case form the list uses as key. Each slot must still be nil at this point and
      // receives a pointer to a package that the list entry owns.
      auto* required = static_cast<tpackageentry*>(package_list->find_by_name(package->required_packages->name_at(r)));
      if (required == nullptr) report_internal_error(2015111302);
      package->required_packages->set_item_at(r, required->package);
    }
  }
}

void mark_package_used(tpackage* package) {
  tpackageentry* entry =
      package_list != nullptr ? static_cast<tpackageentry*>(package_list->find_by_name(package->upper_case_name.value()))
                              : nullptr;
  if (entry == nullptr) report_internal_error(2015100301);
  // add_package_libraries only asks whether this count is above zero.
  entry->usage_count = wrap_add(entry->usage_count, 1);
}

void add_package_libraries(TLinker* linker) {
  if (package_list == nullptr || is_windows_like_package_target()) return;
  const std::string prefix(target_system.shared_lib_prefix.view());
  const std::string ext(target_system.shared_lib_ext.view());
  for (std::int32_t i = 0; i < package_list->count(); ++i) {
    const tpackageentry* entry = package_entry_at(i);
    // A package that was loaded but gave no unit to the compilation adds no library to the link.
    if (entry->usage_count <= 0 || entry->package == nullptr) continue;
    // The cast relies on load_packages, which creates each entry's package as a tpcppackage. The
    // name is a copy, so trimming it leaves the package's own file name whole.
    std::string name = static_cast<tpcppackage*>(entry->package)->library_file_name;
    if (!prefix.empty() && name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    // The length is compared first because the unsigned subtraction would wrap for a name shorter
    // than the extension. With prefix "lib" and extension ".so", "libfoo.so" reaches the linker as
    // "foo".
    if (!ext.empty() && name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
      name.erase(name.size() - ext.size());
    linker->add_shared_library(name);
  }
}

void warn_indirect_package_units(TLinkedList* used_units) {
  if (used_units == nullptr) return;
  for (auto* item = static_cast<tused_unit*>(used_units->first); item != nullptr;
       item = static_cast<tused_unit*>(item->next)) {
    tpackage* package = item->module->package;
    if (package == nullptr) continue;
    auto* entry = package_list != nullptr
                      ? static_cast<tpackageentry*>(package_list->find_by_name(package->upper_case_name.value()))
                      : nullptr;
    // A unit that belongs to a package can only have come from a listed one, so a missing entry is
    // an internal error and not a user's mistake.
    if (entry == nullptr) report_internal_error(2015112304);
    if (!entry->required_directly)
      emit_message2(package_w_unit_imported_indirectly_required, item->module->real_module_name.view(),
                    package->package_name.view());
  }
}

bool rewrite_unit_file_for_library(const std::string& unit_file_name, TCStream* output) {
  auto* in = create<tqxufile>(unit_file_name);
  tqxufile* out = nullptr;
  // Each early exit goes through this helper, so the error text, the release of both file objects
  // and the false result stay together.
  auto fail = [&](const char* text, const std::string& detail) {
    rewrite_error(text, detail);
    free_object(out);
    free_object(in);
    return false;
  };
  // The order of the checks matters: the version and flags mean something only after the file has
  // opened and its magic has been recognised.
  if (!in->open_for_reading()) return fail("Could not open : ", unit_file_name);
  if (!in->has_valid_magic()) return fail("Not a QXU File : ", unit_file_name);
  if (in->header_version() != qxu_version)
    return fail("Wrong QXU Version ", std::to_string(in->header_version()) + " in " + unit_file_name);
  const std::uint32_t flags = in->header.common.flags;
  // This flag is set on the output below, so a file that has been through the rewrite once is
  // turned away here.
  if ((flags & mf_in_library) != 0) return fail("QXU is already in a library : ", unit_file_name);
  if ((flags & (mf_static_linked | mf_no_link)) == 0) return fail("QXU is not static linked : ", unit_file_name);

  const bool static_mode = (in->header.common.target & 0xFF) == system_i386_GO32V2;
  // The message does not end the rewrite; from here on static_mode selects the flag and the kind
  // of library entry that are written.
  if (static_mode) report_message_text(vl_error, "Shared library not supported for qxu target, switching to static library");

  out = create<tqxufile>(unit_file_name);
  if (output == nullptr || !out->start_writing_on_stream(output)) return fail("Could not open : ", unit_file_name);
  // The input's header is taken over whole, and the new flags are added to those it already has.
  out->header = in->header;
  out->header.common.flags |= mf_in_library | (static_mode ? mf_static_linked : mf_shared_linked);

  std::uint8_t number = in->next_entry();
  // Entries ahead of the unit objects are copied unchanged. The loop has to stop on that entry
  // without copying it, since its contents are taken apart below.
  while (!in->error && number != rewrite_entry_unit_objects && number != rewrite_entry_end_interface &&
         number != end_entry_number && number != 0) {
    copy_entry_body(*in, *out, number);
    number = in->next_entry();
  }
  if (number != rewrite_entry_unit_objects) return fail("No files to be linked found : ", unit_file_name);

  tmodule* current = active_module;
  while (!in->error && !in->at_end_of_entry()) {
    const std::string name = in->read_ansistring();
    const std::uint32_t link_flags = in->read_uint32();
    if (in->error) break;
    // In shared mode the object list is kept in the output beside the new library entry; in static
    // mode the library entry takes its place.
    if (!static_mode) {
      out->write_ansistring(name);
      out->write_uint32(link_flags);
    }
    // The object now has to be linked into the library being built, so the current module gets it
    // with lf_always, whatever flags the unit stored.
    if (current != nullptr) current->other_object_files->add_name(name, lf_always);
  }
  if (!static_mode) out->complete_entry(rewrite_entry_unit_objects);
  // For a current module named Foo the unit refers to library "impFoo".
  const std::string library = "imp" + std::string(current != nullptr ? current->real_module_name.view() : "");
  out->write_ansistring(library);
  out->write_uint32(static_mode ? lf_static : lf_shared);
  out->complete_entry(static_mode ? rewrite_entry_unit_static_libraries : rewrite_entry_unit_shared_libraries);

  for (number = in->next_entry(); !in->error && number != end_entry_number && number != 0;
       number = in->next_entry()) {
    if (number != rewrite_entry_other_shared_libraries) {
      copy_entry_body(*in, *out, number);
      continue;
    }
    // This entry is decoded and written again instead of copied, because the current module also
    // needs the library names, in their base form.
    while (!in->error && !in->at_end_of_entry()) {
      const std::string name = in->read_ansistring();
      const std::uint32_t link_flags = in->read_uint32();
      if (in->error) break;
      out->write_ansistring(name);
      out->write_uint32(link_flags);
      if (current != nullptr) current->other_shared_libraries->add_name(library_base_name(name), lf_always);
    }
    out->complete_entry(number);
  }
  out->flush();
  out->store_header();
  // Both error states must be read before the objects are freed.
  const bool written = !out->error && !in->error;
  free_object(out);
  free_object(in);
  if (!written) {
    rewrite_error("Could not open : ", unit_file_name);
    return false;
  }
  return true;
}

void packagesupport_finalisation() {
  if (package_list == nullptr) return;
  for (std::int32_t i = 0; i < package_list->count(); ++i) {
    auto* entry = package_entry_at(i);
    // The package goes before the entry that holds its only owning pointer. Pointers to it kept
    // elsewhere, such as those in another package's required_packages, are not valid after this.
    free_object(entry->package);
    delete entry;
  }
  free_object(package_list);
  package_list = nullptr;
}

void reset_packagesupport_state() { packagesupport_finalisation(); }

}  // namespace qxc
