// Building and writing the i386 lists of the peephole tests.
#include "x86_peephole_fixture.h"

#if defined(QXC_CPU_I386)

#include <cstring>
#include <sstream>
#include <vector>

#include "codegen/aasmbase.h"
#include "cpu/x86/cpupi.h"
#include "cpu/x86/itcpugas.h"
#include "optimise/aopt.h"

namespace qxc_test {

using namespace qxc;

namespace {

// Turns short AT&T-style texts into lists of assembler items and such lists back into text, so
// that a test can compare the optimiser's work as two strings. build cuts its text at "; ", drops
// empty pieces and appends one or more items for each remaining one; optimised then runs the
// optimiser, and written prints the list through item_text. Both directions share the maps of
// labels and symbols: build fills them by number or name, item_text searches them by pointer, so a
// label or symbol the maps don't hold prints as new.
std::vector<std::string> split_items(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find("; ", start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    if (!item.empty()) items.push_back(item);
    start = end + 2;
  }
  return items;
}

// The table name of these opcodes lacks the condition, which the instruction keeps in a field of
// its own. parse_mnemonic therefore cuts it out of the mnemonic and item_text adds it back.
bool is_condition_family(TAsmOp op) { return op == A_Jcc || op == A_SETcc || op == A_CMOVcc; }

// One suffix letter stands for different sizes in different classes: the l of movl is S_L, that of
// fldl is S_FL. A class without a case here uses the integer sizes.
tattsuffixtable suffix_table(TAsmOp op) {
  switch (att_opcode_suffix_classes[op]) {
    case AttSufFPU: return att_sizes_fpu;
    case AttSufFPUint: return att_sizes_fpu_integer;
    case AttSufMM: return att_sizes_vector;
    default: return att_sizes_integer;
  }
}

// The size of a suffix for the opcode; false when the opcode takes none of
// that text.
bool size_of_suffix(TAsmOp op, const std::string& suffix, topsize& size) {
  if (suffix.empty()) {
    size = S_NO;
    return true;
  }
  if (att_opcode_suffix_classes[op] == AttSufNONE) return false;
  std::string upper;
  for (char c : suffix) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The index of the matching text picks the size within the opcode's class. A text that is known
  // but has no size in that class gives S_NO and is refused; size has been overwritten by then, so
  // callers may use it only after a true result.
  for (int i = 1; i < att_suffix_count; ++i)
    if (upper == att_suffix_texts[i]) {
      size = att_suffix_sizes[suffix_table(op)][i];
      return size != S_NO;
    }
  return false;
}

// The opcode, condition and size of a mnemonic: the longest opcode name
// that the mnemonic starts with, then a condition for the families, then a
// size suffix.
bool parse_mnemonic(const std::string& text, TAsmOp& op, TAsmCond& cond, topsize& size) {
  // The outputs are written only once name, condition and suffix all fit, so a longer name that
  // fails late leaves the shorter find in place. Between names of equal length the first in the
  // table stays.
  int best_length = -1;
  for (std::size_t o = 1; o < TAsmOp_count; ++o) {
    const TAsmOp candidate = static_cast<TAsmOp>(o);
    const char* name = att_opcode_names[o];
    const std::size_t length = std::strlen(name);
    if (length == 0 || text.compare(0, length, name) != 0 || static_cast<int>(length) <= best_length) continue;
    std::string rest = text.substr(length);
    TAsmCond c = C_None;
    if (is_condition_family(candidate)) {
      bool found = false;
      // The longest condition name that fits.
      for (int k = TAsmCond_count - 1; k >= 1 && !found; --k) {
        // The outer loop counts lengths down and this one tries the names of that length, so jnbe
        // finds nbe before nb or n-less forms come up. A condition counts only if the rest is a
        // suffix the opcode takes: cmovnel gives ne and leaves l as the size.
        for (int m = 1; m < static_cast<int>(TAsmCond_count); ++m) {
          const std::string cn = x86_condition_names[m];
          if (static_cast<int>(cn.size()) != k) continue;
          topsize s{};
          if (rest.compare(0, cn.size(), cn) == 0 && size_of_suffix(candidate, rest.substr(cn.size()), s)) {
            c = static_cast<TAsmCond>(m);
            rest = rest.substr(cn.size());
            found = true;
            break;
          }
        }
      }
      // A family name without a condition is no match, so the candidate is dropped instead of
      // being kept with C_None.
      if (!found) continue;
    }
    topsize s{};
    if (!size_of_suffix(candidate, rest, s)) continue;
    best_length = static_cast<int>(length);
    op = candidate;
    cond = c;
    size = s;
  }
  return best_length >= 0;
}

TRegister parse_register(const std::string& text) {
  // An unknown name fails the test but doesn't end it; the zero result still goes into the item
  // being built.
  const TRegister r = find_att_register_by_name(shortstring(text));
  if (r == 0) ADD_FAILURE() << "register " << text;
  return r;
}

std::string register_text(TRegister r) { return att_register_name(r).str(); }

}  // namespace

void X86PeepholeFixture::SetUp() {
  AsmDataFixture::SetUp();
  // Saved after the base fixture's set-up and restored before its tear-down, so the base meets its
  // own state at both ends.
  saved_settings = current_settings;
  saved_procinfo = current_procinfo;
  // The whole set is replaced, not added to, so optimiser switches that were on before can't
  // change the outcome of a rule's case.
  current_settings.optimizer_switches = toptimizerswitches{cs_opt_level1, cs_opt_peephole};
  current_settings.module_switches.exclude(cs_create_pic);
  current_settings.cpu_type = cpu_Pentium2;
  current_settings.optimize_cpu_type = cpu_Pentium2;
  def = tprocdef::construct(2, false);
  routine = create<tcpuprocinfo>(nullptr);
  routine->procdef = def;
  routine->frame_pointer = NR_EBP;
  current_procinfo = routine;
  fresh_labels();
}

// Each call reserves the next thousand label numbers, and the counter is static, so it runs on
// across tests. In the first test SetUp takes base 1000 and the first build takes 2000, which
// makes "L3" the label 2003. Numbers in the notation must stay below 1000 to keep out of the next
// range.
void X86PeepholeFixture::fresh_labels() {
  static int next_base = 1000;
  label_base = next_base;
  next_base += 1000;
  labels.clear();
}

void X86PeepholeFixture::TearDown() {
  // The items go first, while the symbols and the routine they were made with still exist; the
  // routine goes before the definition its procdef points at.
  list.free_all_items();
  current_procinfo = saved_procinfo;
  free_object(routine);
  free_object(def);
  current_settings = saved_settings;
  AsmDataFixture::TearDown();
}

// The label is made at its first mention, whether that is a jump or the label itself, so a forward
// "jne L3" and the later "L3:" share one object and one reference count.
TAsmLabel* X86PeepholeFixture::label(int number) {
  auto found = labels.find(number);
  if (found != labels.end()) return found->second;
  TAsmLabel* l = TAsmLabel::create_local(data->symbol_dictionary, label_base + number, alt_jump);
  labels[number] = l;
  return l;
}

// Unlike the labels, these are kept when a new list starts, so a name stands for the same symbol
// throughout a test.
TAsmSymbol* X86PeepholeFixture::symbol(const std::string& name) {
  auto found = symbols.find(name);
  if (found != symbols.end()) return found->second;
  TAsmSymbol* s = data->reference_external_symbol(shortstring(name), AT_FUNCTION);
  symbols[name] = s;
  return s;
}

void X86PeepholeFixture::build(const std::string& text) {
  // Each list has labels of its own: the counts of an earlier list's
  // labels are still those of its jumps.
  if (list.first == nullptr) fresh_labels();
  for (std::string item : split_items(text)) {
    // A label, alone or before the item it labels ("L2: ret").
    const std::size_t colon = item.find(": ");
    if (item.size() > 1 && item[0] == 'L' && std::isdigit(static_cast<unsigned char>(item[1])) &&
        (item.back() == ':' || colon != std::string::npos)) {
      // stoi stops at the colon, so "L2: ret" gives 2. The text after the colon then goes through
      // the rest of the loop as an item of its own.
      list.append_item(tai_label::create_for_label(label(std::stoi(item.substr(1)))));
      if (item.back() == ':') continue;
      item = item.substr(colon + 2);
    }
    if (item == "align") {
      list.append_item(tai_align::create_with_alignment(16));
      continue;
    }
    if (item == "asm{" || item == "}asm") {
      list.append_item(tai_marker::create_of_kind(item == "asm{" ? mark_AsmBlockStart : mark_AsmBlockEnd));
      continue;
    }
    std::istringstream in(item);
    std::string word, rest;
    in >> word;
    std::getline(in, rest);
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    if (word == "alloc" || word == "dealloc") {
      const TRegister r = rest == "%flags" ? NR_EFLAGS : parse_register(rest);
      list.append_item(word == "alloc" ? static_cast<tai*>(tai_regalloc::create_allocation(r, nullptr))
                                       : static_cast<tai*>(tai_regalloc::create_release(r, nullptr)));
      continue;
    }
    TAsmOp op{};
    TAsmCond cond = C_None;
    topsize size = S_NO;
    // The SSE move shares its opcode with the string move's long form.
    if (word == "movsd") op = A_MOVSD;
    else if (!parse_mnemonic(word, op, cond, size)) {
      ADD_FAILURE() << "mnemonic " << word;
      continue;
    }
    taicpu* instruction = taicpu::create_without_operands(op, size);
    instruction->condition = cond;
    // Operands, split at the commas outside parentheses.
    std::vector<std::string> operands;
    // Commas inside parentheses belong to a reference: "(,%eax,4),%edx" is two operands, not four.
    // Spaces are not trimmed here, so the notation has none after a comma.
    int depth = 0;
    std::string current;
    for (char c : rest) {
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (c == ',' && depth == 0) {
        operands.push_back(current);
        current.clear();
      } else {
        current += c;
      }
    }
    if (!current.empty()) operands.push_back(current);
    for (std::size_t n = 0; n < operands.size(); ++n) {
      std::string o = operands[n];
      const int i = static_cast<int>(n);
      // A colon means a segment before a reference, and a parenthesis means a base or index,
      // except in x87 names such as "%st(1)".
      if (o[0] == '%' && o.find(':') == std::string::npos && (o.find('(') == std::string::npos || o.rfind("%st(", 0) == 0)) {
        instruction->set_register_operand(i, parse_register(o));
      } else if (o[0] == '$' && (std::isdigit(static_cast<unsigned char>(o[1])) || o[1] == '-')) {
        // Base 0 lets the text use hexadecimal, as in "$0x10"; a leading zero alone makes the
        // number octal.
        instruction->set_constant_operand(i, std::stoll(o.substr(1), nullptr, 0));
      } else if (o[0] == '$') {
        instruction->set_symbol_operand(i, symbol(o.substr(1)), 0);
      } else if (o[0] == 'L' && o.find('(') == std::string::npos && std::isdigit(static_cast<unsigned char>(o[1]))) {
        instruction->set_symbol_operand(i, label(std::stoi(o.substr(1))), 0);
        instruction->is_jump = true;
      } else if (o.find('(') == std::string::npos && o.find(':') == std::string::npos &&
                 (op == A_CALL || op == A_JMP)) {
        instruction->set_symbol_operand(i, symbol(o), 0);
      } else {
        // What is left is memory, cut into segment, displacement and the parenthesised part.
        // "%fs:8(%eax)" gives segment fs, offset 8 and base eax; parts that are not written keep
        // the zero they start with.
        treference ref{};
        std::string r = o;
        const std::size_t colon = r.find(':');
        if (colon != std::string::npos) {
          ref.segment = parse_register(r.substr(0, colon));
          r = r.substr(colon + 1);
        }
        const std::size_t open = r.find('(');
        const std::string displacement = r.substr(0, open);
        if (!displacement.empty()) {
          if (std::isdigit(static_cast<unsigned char>(displacement[0])) || displacement[0] == '-')
            ref.offset = std::stoll(displacement, nullptr, 0);
          else
            ref.symbol = symbol(displacement);
        }
        if (open != std::string::npos) {
          std::string inside = r.substr(open + 1, r.find(')') - open - 1);
          std::vector<std::string> parts;
          std::string part;
          // The added comma closes the last part. For ",%eax,4" the parts are "", "%eax" and "4",
          // so the base stays unset, the index is eax and the scale 4.
          for (char c : inside + ",") {
            if (c == ',') {
              parts.push_back(part);
              part.clear();
            } else {
              part += c;
            }
          }
          if (!parts.empty() && !parts[0].empty()) ref.base = parse_register(parts[0]);
          if (parts.size() > 1 && !parts[1].empty()) ref.index = parse_register(parts[1]);
          if (parts.size() > 2 && !parts[2].empty()) ref.scale_factor = static_cast<std::uint8_t>(std::stoi(parts[2]));
        }
        instruction->set_reference_operand(i, ref);
      }
    }
    // A conditional jump is marked as one even when its target is a name; for jmp the flag stays
    // as the operands left it.
    if (op == A_Jcc || op == A_JMP) instruction->is_jump = instruction->is_jump || op == A_Jcc;
    list.append_item(instruction);
  }
}

std::string X86PeepholeFixture::item_text(const tai* item) const {
  switch (item->item_kind) {
    case ait_label: {
      const TAsmLabel* l = static_cast<const tai_label*>(item)->label;
      // The search goes by object, not by number, so a label the optimiser made itself is told
      // apart from those of the text and printed as "new:".
      for (const auto& [number, made] : labels)
        if (made == l) return "L" + std::to_string(number) + ":";
      return "new:";
    }
    case ait_align: return "align";
    case ait_marker: {
      const TAsmMarker kind = static_cast<const tai_marker*>(item)->marker;
      return kind == mark_AsmBlockStart ? "asm{" : kind == mark_AsmBlockEnd ? "}asm" : "marker";
    }
    case ait_regalloc: {
      const auto* note = static_cast<const tai_regalloc*>(item);
      const std::string r = note->register_ == NR_EFLAGS ? "%flags" : register_text(note->register_);
      // Every allocation type other than ra_alloc is written as dealloc.
      return (note->allocation_type == ra_alloc ? "alloc " : "dealloc ") + r;
    }
    case ait_instruction: break;
    default: return "item";
  }
  const auto* instruction = static_cast<const taicpu*>(item);
  std::string text = instruction->opcode == A_MOVSD && instruction->operand_count > 0
                         ? "movsd"
                         : att_opcode_names[instruction->opcode];
  if (is_condition_family(instruction->opcode)) text += x86_condition_names[instruction->condition];
  text += att_size_suffix_texts[instruction->opsize];
  for (int i = 0; i < instruction->operand_count; ++i) {
    text += i == 0 ? " " : ",";
    const toper& o = *instruction->operands[i];
    switch (o.operand_type) {
      case top_reg: text += register_text(o.reg); break;
      case top_const: text += "$" + std::to_string(o.val); break;
      case top_ref: {
        const treference& ref = *o.ref;
        std::string symbol_text;
        if (ref.symbol != nullptr) {
          for (const auto& [number, made] : labels)
            if (made == ref.symbol) symbol_text = "L" + std::to_string(number);
          for (const auto& [name, made] : symbols)
            if (made == ref.symbol) symbol_text = name;
          if (symbol_text.empty()) symbol_text = "new";
        }
        // The address of a symbol used as a value is written with "$", as build reads it; targets
        // of jumps and calls are held the same way but are written bare.
        if (ref.address_kind == addr_full && ref.base == NR_NO && ref.index == NR_NO && !instruction->is_jump &&
            instruction->opcode != A_CALL && instruction->opcode != A_JMP) {
          text += "$" + symbol_text;
          break;
        }
        if (ref.segment != NR_NO) text += register_text(ref.segment) + ":";
        text += symbol_text;
        if (ref.offset != 0) text += std::to_string(ref.offset);
        // Without a base the comma still comes first, as in "(,%eax,4)". A scale of 0 was never
        // written in the text and is left out again.
        if (ref.base != NR_NO || ref.index != NR_NO) {
          text += "(";
          if (ref.base != NR_NO) text += register_text(ref.base);
          if (ref.index != NR_NO) {
            text += "," + register_text(ref.index);
            if (ref.scale_factor >= 1) text += "," + std::to_string(ref.scale_factor);
          }
          text += ")";
        }
        break;
      }
      default: text += "?";
    }
  }
  return text;
}

std::string X86PeepholeFixture::written(bool with_notes) const {
  std::string text;
  for (const tai* p = static_cast<const tai*>(list.first); p != nullptr; p = static_cast<const tai*>(p->next)) {
    if (p->item_kind == ait_regalloc && !with_notes) continue;
    // A label and the item it labels: "L2: ret".
    if (!text.empty()) text += text.back() == ':' ? " " : "; ";
    text += item_text(p);
  }
  return text;
}

std::string X86PeepholeFixture::optimised(const std::string& text, bool with_notes) {
  // build appends, so a second call in one test works on both texts unless the list was emptied in
  // between. The labels keep their numbers in that case too.
  build(text);
  optimize_assembler_list(&list);
  return written(with_notes);
}

}  // namespace qxc_test

#endif
