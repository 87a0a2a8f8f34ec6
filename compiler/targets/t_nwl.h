// The NetWare target unit of the libc runtime: programs and NLM libraries
// made in the two steps of the clib target (ld, then nlmconv under a
// definition file) with the libc preludes and a module's XDC data.
//
// NetWare with libc: `timportlibnetwlibc`, `texportlibnetwlibc` (as those of
// `t_nwm`), `tlinkernetwlibc` (`ld_netwlibc`: the two steps of `t_nwm` with
// "~link~tmp.o", the preludes "nwplibc" and "nwl_main" or, for a library,
// "nwl_dlle", the libc entry points and "REENTRANT", "FLAG_ON 1024" for a
// library, the module's ".xdc" file or a new one of the 128-byte default
// block (`netwlibc_default_xdc`) named in "XDCDATA" and removed after a
// successful link; none when it cannot be made); the registration of the
// linker, the classes and NetWare libc.
#pragma once

#include <cstdint>

#include "link/export.h"
#include "link/import.h"
#include "link/link.h"

namespace qxc {

class TLinkRes;

// The import and export libraries behave as those of the clib target.
class timportlibnetwlibc : public timportlib {
  QXC_CLASS(timportlibnetwlibc, timportlib)

  void generate_import_data() override;
};
extern const timportlib_class timportlibnetwlibc_record;

class texportlibnetwlibc : public texportlib {
  QXC_CLASS(texportlibnetwlibc, texportlib)

  void export_routine(texported_item* item) override;
  void export_variable(texported_item* item) override;
  void generate_export_table() override;
};
extern const texportlib_class texportlibnetwlibc_record;

// The XDC data a module gets when it brings none: 128 bytes.
inline constexpr std::size_t netwlibc_default_xdc_size = 128;
extern const std::uint8_t netwlibc_default_xdc[netwlibc_default_xdc_size];

class tlinkernetwlibc : public TExternalLinker {
  QXC_CLASS(tlinkernetwlibc, TExternalLinker)

  // Filled by write_link_files and written when ld has succeeded; owned.
  TLinkRes* definition_file = nullptr;

  ~tlinkernetwlibc() override;

  void set_default_commands() override;
  bool make_executable() override;
  bool make_shared_library() override;
  bool write_link_files(bool is_library);

 private:
  bool link(bool is_library);
};
extern const TLinker_class tlinkernetwlibc_record;

// Registers the external linker, the import and export classes and the
// description of NetWare with libc.
void t_nwl_initialisation();

}  // namespace qxc
