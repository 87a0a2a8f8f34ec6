// Weak stand-ins for the mode setters that the option reader calls, for as
// long as the scanner unit brings only their declarations; its own
// definitions replace these, and this file goes when they are in.
#include <string>
#include <string_view>

#include "driver/globals.h"
#include "driver/utilroutines.h"
#include "scanner/scanner.h"

namespace qxc {

__attribute__((weak)) bool set_compile_mode(std::string_view mode_name, bool also_initial) {
  (void)also_initial;
  for (const char* name : {"DEFAULT", "KZR", "OBJKZR", "DELPHI", "DELPHIUNICODE", "TP", "MACPAS", "ISO",
                           "EXTENDEDPASCAL"})
    if (mode_name == name) return true;
  return false;
}

__attribute__((weak)) bool set_mode_switch(std::string_view switch_text, bool also_initial) {
  (void)switch_text;
  (void)also_initial;
  return false;
}

__attribute__((weak)) void set_app_type(tapptype new_type) { app_type = new_type; }

}  // namespace qxc
