// Symbol utilities: function results, constant equality, routine option
// and kind names and the hidden type symbols of anonymous JVM records.
#include "symbols/symhelpers.h"

#include <cstring>

#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/widechars.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The texts of the routine options, by option; quoted words are directives
// a user writes.
const char* const routine_option_texts[tprocoption_count] = {
    "po_none",
    "\"CLASS\"",
    "\"VIRTUAL\"",
    "\"ABSTRACT\"",
    "\"FINAL\"",
    "\"STATIC\"",
    "\"OVERRIDE\"",
    "method pointers",
    "\"INTERRUPT\"",
    "po_iocheck",
    "\"ASSEMBLER\"",
    "\"MESSAGE\"",
    "\"MESSAGE\"",
    "\"EXPORT\"",
    "\"EXTERNAL\"",
    "\"OVERLOAD\"",
    "variable argument lists",
    "po_internconst",
    "po_addressonly",
    "\"PUBLIC\"",
    "po_hascallingconvention",
    "\"REINTRODUCE\"",
    "po_explicitparaloc",
    "\"NOSTACKFRAME\"",
    "po_has_mangledname",
    "po_has_public_name",
    "\"FORWARD\"",
    "global routines",
    "\"SYSCALL\"",
    "\"SYSCALL\"",
    "\"SYSCALL\"",
    "\"SYSCALL\"",
    "\"SYSCALL\"",
    "\"SYSCALL\"",
    "\"SYSCALL\"",
    "\"SYSCALL\"",
    "\"INLINE\"",
    "\"COMPILERPROC\"",
    "po_has_importdll",
    "po_has_importname",
    "po_kylixlocal",
    "\"DISPID\"",
    "po_weakexternal",
    "po_objc",
    "po_enumerator_movenext",
    "po_optional",
    "po_delphi_nested_cc",
    "RTL procedures",
    "non-virtual Java methods",
    "po_ignore_for_overload_resolution",
    "po_auto_raised_visibility",
    "\"FAR\"",
    "po_hasnearfarcallmodel",
    "\"NORETURN\"",
    "po_is_function_ref",
    "C-style blocks",
    "po_is_auto_getter",
    "po_is_auto_setter",
    "objc-related-result-type",
};

// The routine kinds as messages show them (03128).
const char* const routine_kind_texts[tproctypeoption_count] = {
    "potype_none",         "program initialization", "\"INITIALIZATION\"",      "\"FINALIZATION\"",
    "\"CONSTRUCTOR\"",     "\"DESTRUCTOR\"",         "\"OPERATOR\"",            "\"PROCEDURE\"",
    "\"FUNCTION\"",        "\"CLASS CONSTRUCTOR\"",  "\"CLASS DESTRUCTOR\"",    "property getters",
    "property setters",    "exception filters",      "\"main\" stub",            "package stub",
};

// A length of zero is equal before the pointers are looked at, so two empty strings whose data is
// null still match. With n above zero a null on either side gives false, even when both are null.
bool same_bytes(const void* a, const void* b, std::size_t n) {
  if (n == 0) return true;
  return a != nullptr && b != nullptr && std::memcmp(a, b, n) == 0;
}

}  // namespace

// The symbol kind is checked before the cast, because only these three kinds are read as
// tabstractvarsym here. A null symbol or one of another kind, such as a field, gives false.
bool is_function_result_symbol(const tsym* sym) {
  if (sym == nullptr) return false;
  switch (sym->sym_kind) {
    case localvarsym:
    case paravarsym:
    case absolutevarsym:
      return static_cast<const tabstractvarsym*>(sym)->var_options.contains(vo_is_funcret);
    default:
      return false;
  }
}

bool const_symbols_equal(const tconstsym* a, const tconstsym* b, bool compare_floats_bitwise) {
  // The kind of the first constant decides how both values are read below, so the kinds have to
  // agree before anything else is looked at.
  if (a->const_kind != b->const_kind) return false;
  switch (a->const_kind) {
    case constord:
      return constexprint_equal(a->value.ordinal, b->value.ordinal);
    case conststring:
    case constresourcestring:
      // The lengths are compared first, so the byte comparison reads no further than either text
      // reaches. It is exact: case matters, and a zero byte inside the text counts like any other.
      return a->value.length == b->value.length &&
             same_bytes(a->value.data, b->value.data, static_cast<std::size_t>(a->value.length));
    case constreal: {
      const auto* x = static_cast<const bestreal*>(a->value.data);
      const auto* y = static_cast<const bestreal*>(b->value.data);
      // The stored bytes: 8, or the 10 significant bytes of an extended.
      if (compare_floats_bitwise) return same_bytes(x, y, build_bestreal_size);
      // Compared as numbers, a NaN is not equal to anything, not even to the same constant passed
      // twice, whereas the comparison by bytes calls it equal to itself.
      return *x == *y;
    }
    case constset:
      // Sets are compared over a fixed 32 bytes and value.length is not consulted, so the data of
      // both constants must be at least that long.
      return same_bytes(a->value.data, b->value.data, 32);
    case constpointer:
      return a->value.pointer_ordinal == b->value.pointer_ordinal;
    case constnil:
      return true;
    case constwstring:
      // The length check is the cheap way out; for texts of one length an order of 0 between the
      // two wide strings means equality.
      return a->value.length == b->value.length &&
             widestring_order(static_cast<const _tcompilerwidestring*>(a->value.data),
                              static_cast<const _tcompilerwidestring*>(b->value.data)) == 0;
    default:
      return false;
  }
}

// Counts up from option 0 and stops at the first one in the set, using its number as the index
// into the texts. A set of options 2 and 3 therefore gives "VIRTUAL" and leaves "ABSTRACT"
// unnamed. The texts have to stay in the order of the option enumeration.
shortstring routine_option_text(const tprocoptions& options) {
  for (std::size_t i = 0; i < tprocoption_count; ++i)
    if (options.contains(static_cast<tprocoption>(i))) return routine_option_texts[i];
  report_internal_error(2018051700);
}

// The kind is the index into the texts with no check of its range, so it must be a real member of
// the enumeration. A kind added there needs its text at the same position in the table.
shortstring routine_kind_text(tproctypeoption kind) { return routine_kind_texts[kind]; }

void add_jvm_anonymous_record_type(tdef* def, TSymtable* table) {
  if (target_system.system != system_jvm_java32 && target_system.system != system_jvm_android32) return;
  // A record that already has a type symbol keeps it, so named records pass through here
  // unchanged.
  if (def == nullptr || def->def_kind != recorddef || def->type_sym != nullptr) return;
  TSymtable* members = def->symtable_of_kind(gs_record);
  // The member table supplies the name of the new symbol; without one there is nothing to call it
  // and the record stays without a symbol.
  if (members == nullptr || members->source_name.is_nil()) return;
  ttypesym* sym = ttypesymclass->construct(members->source_name.value(), def);
  // Visibility and options are set before the insertion, so the table receives the symbol already
  // marked as internal. From the insertion on the table owns it.
  sym->visibility = vis_strictprivate;
  sym->options.include(sp_internal);
  table->insert_symbol(sym, true);
}

}  // namespace qxc
