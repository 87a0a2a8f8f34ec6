// The PowerPC symbol and definition classes' installation, and the records
// of one floating-point type.
#include "cpu/powerpc64/symcpu.h"

#include "symbols/defcmp.h"
#include "symbols/defutil.h"

namespace qxc::powerpc64 {

// Points the symbol code's class variables at the PowerPC classes and decides, for parameter
// passing, whether a type consists of floating-point values of one kind.
// find_homogeneous_float_type strips arrays and hands a record to record_has_homogeneous_floats,
// which walks the fields and calls itself for nested records. Both report the common type through
// `element` and leave it nil when they return false.
void install_cpu_symbol_classes() { tprocessorsymbolrecords<tppcsymbolclasses>::install(); }

void symcpu_initialisation() {
  back_end_symbol_class_installer = &install_cpu_symbol_classes;
  install_cpu_symbol_classes();
}

namespace {

// The element type of (nested) arrays that are not special; nil when a
// special array stands in the way.
tdef* strip_plain_arrays(tdef* def) {
  while (def != nullptr && def->def_kind == arraydef) {
    // Tested again at each level, so a special array inside a plain one also gives nil, while
    // array of array of double comes out as double.
    if (is_special_array_type(def)) return nullptr;
    def = static_cast<tarraydef*>(def)->element_def;
  }
  return def;
}

}  // namespace

bool find_homogeneous_float_type(tdef* def, tdef*& element) {
  element = nullptr;
  def = strip_plain_arrays(def);
  if (def == nullptr) return false;
  if (def->def_kind == recorddef) return record_has_homogeneous_floats(static_cast<trecorddef*>(def), element);
  if (def->def_kind != floatdef) return false;
  element = def;
  return true;
}

bool record_has_homogeneous_floats(trecorddef* record, tdef*& element) {
  element = nullptr;
  TSymtable* table = record->member_table;
  if (table == nullptr || table->symbols == nullptr) return false;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    // The member table also holds symbols that take no space in an instance; these do not count.
    if (sym->sym_kind != fieldvarsym || sym->options.contains(sp_static)) continue;
    tdef* type = strip_plain_arrays(static_cast<tfieldvarsym*>(sym)->var_def);
    if (type == nullptr) {
      element = nullptr;
      return false;
    }
    if (type->def_kind == recorddef) {
      tdef* nested = nullptr;
      if (!record_has_homogeneous_floats(static_cast<trecorddef*>(type), nested)) {
        element = nullptr;
        return false;
      }
      type = nested;
    } else if (type->def_kind != floatdef) {
      element = nullptr;
      return false;
    }
    if (element == nullptr) {
      // The first field sets the type and later ones must equal it: double followed by array of
      // double passes, single followed by double fails.
      element = type;
    } else if (!types_are_equal(element, type)) {
      element = nullptr;
      return false;
    }
  }
  // A record without instance fields ends here with nil, hence false.
  return element != nullptr;
}

}  // namespace qxc::powerpc64
