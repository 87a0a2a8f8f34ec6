// The base of the inline-assembler readers: a block's local labels, the
// reader's opcode table, and the check of field accesses through
// parameters that every syntax shares.
//
// `tasmreader`, the base of the inline-assembler readers: the block's local
// labels (`TLocalLabel`, `find_or_create_local_label` with 07060,
// `check_local_labels` with 07062 at the block's end; each label's jump label
// made on first use and counted as used), the reader's opcode table,
// `check_parameter_field_access` (07081).
//
// The inline-assembler readers (rasm, rautils, raatt) include, beyond the
// rule of output/, symbols/ (the Pascal names operands refer to) and
// scanner/scanner.h (the characters of the block).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "codegen/aasmbase.h"
#include "driver/shortstr.h"
#include "driver/systems.h"

namespace qxc {

class tsym;

// One local label of a block; its assembler label is made when it is first
// asked for.
class TLocalLabel : public TObject {
  QXC_CLASS(TLocalLabel, TObject)

  explicit TLocalLabel(std::string label_name) : name(std::move(label_name)) {}

  std::string name;
  bool defined = false;
  TAsmLabel* assembler_label = nullptr;

  TAsmLabel* get_assembler_label();
};

class tasmreader : public tbaseasmreader {
  QXC_CLASS(tasmreader, tbaseasmreader)

  tasmreader() = default;
  ~tasmreader() override;

  // Used where a local label is defined and where an operand names one;
  // false when a definition repeats an earlier one (07060).
  bool find_or_create_local_label(const std::string& name, TAsmLabel*& label, bool defining);
  // At the block's end: 07062 for every label never defined; empties the list.
  void check_local_labels();
  // 07081 unless the variable's fields can be reached directly.
  virtual void check_parameter_field_access(tsym* symbol);

  bool statement_start = true;
  // Upper-case opcode names to opcode numbers, built on first use.
  std::unordered_map<std::string, int>* opcode_table = nullptr;

 private:
  std::unordered_map<std::string, TLocalLabel*> local_labels_;
  std::vector<TLocalLabel*> local_label_order_;
};

}  // namespace qxc
