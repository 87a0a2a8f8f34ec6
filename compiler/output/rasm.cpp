// The inline-assembler readers' common base: local labels and their
// assembler labels, the end-of-block label check, field access through parameters.
#include "output/rasm.h"

#include "codegen/aasmdata.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/messageout.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {

// The jump label is made on the first request and kept in the entry, so uses before and after the
// definition of one name share the same TAsmLabel.
TAsmLabel* TLocalLabel::get_assembler_label() {
  if (assembler_label == nullptr) {
    current_asmdata->create_jump_label(assembler_label);
    // The block names it itself: it never counts as unused.
    assembler_label->count_reference();
  }
  return assembler_label;
}

// The reader owns the opcode table and whatever labels are still listed, as when a block is
// abandoned before check_local_labels has emptied the list.
tasmreader::~tasmreader() {
  delete opcode_table;
  for (TLocalLabel* label : local_label_order_) free_object(label);
}

bool tasmreader::find_or_create_local_label(const std::string& name, TAsmLabel*& label, bool defining) {
  // Looking up an unknown name inserts a null entry, which the reference then fills in place. The
  // vector keeps the order of first mention, which the unordered map would lose.
  TLocalLabel*& entry = local_labels_[name];
  if (entry == nullptr) {
    entry = create<TLocalLabel>(name);
    local_label_order_.push_back(entry);
  }
  bool ok = true;
  if (defining) {
    if (entry->defined) {
      emit_message1(asmr_e_duplicate_local_symbol, name);
      ok = false;
    }
    entry->defined = true;
  }
  // The label is handed out even for a repeated definition, so the caller can read on after the
  // message.
  label = entry->get_assembler_label();
  return ok;
}

void tasmreader::check_local_labels() {
  // The messages first: one of them may end the compilation, and then the
  // destructor frees every label, none of them twice.
  for (TLocalLabel* label : local_label_order_)
    if (!label->defined) emit_message1(asmr_e_unknown_label_identifier, label->name);
  for (TLocalLabel* label : local_label_order_) free_object(label);
  // Both containers must drop the freed pointers: the destructor walks the vector again, and a
  // later lookup would find a dead entry in the map.
  local_label_order_.clear();
  local_labels_.clear();
}

void tasmreader::check_parameter_field_access(tsym* symbol) {
  tprocdef* routine = current_procinfo != nullptr ? current_procinfo->procdef : nullptr;
  const bool assembler_routine = routine != nullptr && routine->routine_options.contains(po_assembler);
  auto* var = dynamic_cast<tabstractvarsym*>(symbol);
  if (var == nullptr) return;
  const bool implicit_reference = is_implicit_reference_type(var->var_def);
  if (symbol->sym_kind == paravarsym) {
    // What the parameter holds is an address if its type is an implicit reference or if the
    // calling convention passes it by address.
    const bool by_reference =
        implicit_reference || (paramanager != nullptr && routine != nullptr &&
                               paramanager->passes_by_address(var->var_spez, var->var_def, routine->calling_convention));
    auto* para = static_cast<tparavarsym*>(symbol);
    if (assembler_routine) {
      const TCGParaLocation* part = para->callee_loc->first_part;
      const bool one_register = part != nullptr && part->next == nullptr && part->loc == LOC_REGISTER;
      const bool in_memory = part != nullptr && (part->loc == LOC_REFERENCE || part->loc == LOC_CREFERENCE);
      // A field is a fixed distance from an address. That works when one register holds the whole
      // address, or when the value itself lies in memory; an address in memory would first have to
      // be loaded.
      if ((by_reference && one_register) || (!by_reference && in_memory)) return;
    } else {
      if (!by_reference) return;
      if (var->var_spez == vs_value && !implicit_reference) return;
    }
  } else if (symbol->sym_kind == localvarsym && !implicit_reference) {
    // A local of an implicit reference type holds only a pointer, so it goes on to the message;
    // other locals contain their fields.
    return;
  } else if (symbol->sym_kind != localvarsym) {
    return;
  }
  emit_message(asmr_e_cannot_directly_access_fields);
}

}  // namespace qxc
