// Tests of the x86 peephole optimiser's base: which registers and flags an
// instruction reads and loads, the register and result helpers, and the
// integer, move and extension rules as tables of list in, list out, with
// the registers live after the window given.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/procinfo.h"
#include "codegen_fixture.h"
#include "cpu/x86/aoptx86.h"
#include "cpu/x86/cpubase.h"
#include "cpu/x86/cpupi.h"
#include "cpu/x86/itcpugas.h"
#include "driver/constint.h"
#include "driver/globals.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {
namespace x86_peephole_test {

// ---------------------------------------------------------------------------
// A small AT&T reader and writer for lists of instructions, labels and
// allocation notes, separated by ";".

std::string trimmed(const std::string& s) {
  // Only blanks are stripped, and blank text gives an empty string. The readers below look at the
  // first character of a trimmed piece to choose its kind, so leading spaces must be gone before
  // that.
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Cuts at a separator only while no parenthesis is open, so "(%ebx,%ecx,4),%eax" split at commas
// gives two operands, not four. An empty piece between two separators is kept, so list texts must
// not double a separator.
std::vector<std::string> split_outside_parentheses(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == separator && depth == 0) {
      parts.push_back(trimmed(part));
      part.clear();
    } else {
      part += c;
    }
  }
  // A blank tail is dropped, so empty text gives no parts and a closing ";" adds none.
  if (!trimmed(part).empty()) parts.push_back(trimmed(part));
  return parts;
}

// The single flags are sub-registers of one special register and differ only in the sub-register
// part. That lets the tables name ZF or CF by itself beside %flags.
constexpr TRegister flag(TSubRegister sub) { return make_register(R_SPECIALREGISTER, 6, sub); }

// Flag names are looked up first because CF, ZF and the rest are names of these tests, while the
// other names go to the AT&T register table. An unknown name fails the test but still returns
// NR_NO, so reading goes on.
TRegister register_named(const std::string& name) {
  static const std::map<std::string, TRegister> flags = {
      {"%flags", NR_EFLAGS}, {"CF", flag(R_SUBFLAGCARRY)},    {"PF", flag(R_SUBFLAGPARITY)},
      {"AF", flag(R_SUBFLAGAUXILIARY)}, {"ZF", flag(R_SUBFLAGZERO)}, {"SF", flag(R_SUBFLAGSIGN)},
      {"OF", flag(R_SUBFLAGOVERFLOW)}, {"IF", flag(R_SUBFLAGINTERRUPT)}, {"DF", flag(R_SUBFLAGDIRECTION)}};
  if (auto f = flags.find(name); f != flags.end()) return f->second;
  const TRegister r = find_att_register_by_name(shortstring(name.c_str()));
  EXPECT_NE(r, NR_NO) << "no register " << name;
  return r;
}

struct mnemonic {
  TAsmOp op;
  topsize size;
  TAsmCond condition;
};

// Maps each spelling to opcode, size and condition by joining the writer's own tables: "movl" is
// A_MOV with S_L, "sete" is A_SETcc with the condition e. The table is built at the first call and
// shared from then on. emplace keeps the first entry, so where two opcodes yield one spelling, the
// lower opcode number wins.
const std::map<std::string, mnemonic>& mnemonics() {
  static const std::map<std::string, mnemonic> table = [] {
    std::map<std::string, mnemonic> m;
    for (std::size_t n = 1; n < TAsmOp_count; ++n) {
      const auto op = static_cast<TAsmOp>(n);
      const std::string name = att_opcode_names[op];
      if (op == A_Jcc || op == A_SETcc || op == A_CMOVcc) {
        // Conditions that are synonyms, such as e and z, are separate entries, so "jz" keeps its
        // own condition value. This is why an expected output must use the exact spelling the rule
        // produces, "jnl" and not "jge".
        for (std::size_t c = 1; c < TAsmCond_count; ++c)
          m.emplace(name + x86_condition_names[c], mnemonic{op, op == A_SETcc ? S_B : S_NO, static_cast<TAsmCond>(c)});
        continue;
      }
      if (op == A_MOVZX || op == A_MOVSX)
        for (topsize s : {S_BW, S_BL, S_WL}) m.emplace(name + att_size_suffix_texts[s], mnemonic{op, s, C_None});
      else if (att_opcode_suffix_classes[op] == AttSufINT)
        for (topsize s : {S_B, S_W, S_L, S_Q}) m.emplace(name + att_size_suffix_texts[s], mnemonic{op, s, C_None});
      // The bare name is entered as well, without a size. Mnemonics that take no suffix, such as
      // "leave" and "ret", are found this way.
      m.emplace(name, mnemonic{op, S_NO, C_None});
    }
    return m;
  }();
  return table;
}

// The sign is taken off first and applied by multiplication, and base 0 accepts both decimal and
// 0x forms. So 0x80000000 reads as 2147483648 and -2147483648 as a negative number: two different
// values with the same 32 bits, and the compare rules are tried with both. Empty text makes stoull
// throw.
std::int64_t number_of(const std::string& text) {
  return static_cast<std::int64_t>(std::stoull(text[0] == '-' ? text.substr(1) : text, nullptr, 0)) *
         (text[0] == '-' ? -1 : 1);
}

// Turns text into list items and list items back into text. Both directions share the label maps,
// so a label keeps its written name through a pass. The maps last as long as the reader, so ".L1"
// in a later row of a table is the same label object again.
class list_reader {
 public:
  explicit list_reader(TAsmData* data) : data_(data) {}

  // Creates the label at its first mention, whether that is a jump or the definition. A forward
  // jump to .L2 and the later line ".L2:" therefore meet in one object.
  TAsmLabel* label(const std::string& name) {
    auto found = labels_.find(name);
    if (found != labels_.end()) return found->second;
    TAsmLabel* l = nullptr;
    data_->create_jump_label(l);
    labels_[name] = l;
    names_[l] = name;
    return l;
  }

  // For a memory operand the result holds a treference made with new, which belongs to the caller;
  // read() deletes it after handing the operand to the instruction.
  toper operand(const std::string& text, bool jump) {
    toper o{};
    if (text[0] == '$') {
      o.operand_type = top_const;
      o.val = number_of(text.substr(1));
      return o;
    }
    // A leading % is not enough to make a register operand: "%fs:4(%eax)" starts the same way but
    // is memory, hence the test for a colon or parenthesis.
    if (text[0] == '%' && text.find(':') == std::string::npos && text.find('(') == std::string::npos) {
      o.operand_type = top_reg;
      o.reg = register_named(text);
      return o;
    }
    treference ref{};
    std::string rest = text;
    if (const auto colon = rest.find(':'); colon != std::string::npos) {
      ref.segment = register_named(rest.substr(0, colon));
      rest = rest.substr(colon + 1);
    }
    // Only a name that starts with a dot counts as a jump target here, so labels in these tables
    // must be written .L1. The reference is counted so that the label has as many users as the
    // text has jumps to it.
    if (jump && rest[0] == '.') {
      ref.symbol = label(rest);
      ref.symbol->count_reference();
      ref.address_kind = addr_full;
      ref.scale_factor = 1;
    } else {
      // Without a parenthesis the whole rest is the displacement. In "(,%eax,4)" the first part is
      // empty, so the base stays NR_NO, eax becomes the index and 4 the scale. An omitted scale
      // stays 0, which operand_text() leaves out again, so "(%ebx,%ecx)" survives reading and
      // writing unchanged.
      const auto open = rest.find('(');
      const std::string displacement = rest.substr(0, open);
      if (!displacement.empty()) ref.offset = static_cast<aint>(number_of(displacement));
      if (open != std::string::npos) {
        const std::string inside = rest.substr(open + 1, rest.find(')') - open - 1);
        std::vector<std::string> parts;
        std::stringstream s(inside);
        for (std::string part; std::getline(s, part, ',');) parts.push_back(trimmed(part));
        if (!parts.empty() && !parts[0].empty()) ref.base = register_named(parts[0]);
        if (parts.size() > 1) ref.index = register_named(parts[1]);
        if (parts.size() > 2) ref.scale_factor = static_cast<std::uint8_t>(number_of(parts[2]));
      }
    }
    o.operand_type = top_ref;
    o.ref = new treference(ref);
    return o;
  }

  // Reads the lines into the list.  Every integer register the lines name
  // is allocated before the first item and released after the last
  // instruction that uses it, unless it is in `live`, the registers live
  // after the window (which may also name %flags: allocated throughout).
  void read(const std::string& text, const std::string& live, TAsmList& list, const TAoptBase& queries) {
    std::vector<TRegister> mentioned;
    std::vector<TRegister> live_registers;
    std::stringstream live_words(live);
    for (std::string word; live_words >> word;) live_registers.push_back(register_named(word));
    // Folds each integer register to its 32-bit form, so %al, %ax and %eax share one entry and get
    // one allocation and one release. Registers of other kinds are ignored, which is why live
    // flags are handled separately further down.
    auto note_register = [&](TRegister r) {
      if (register_type_of(r) != R_INTREGISTER) return;
      set_subregister(r, R_SUBD);
      for (TRegister m : mentioned)
        if (m == r) return;
      mentioned.push_back(r);
    };
    // Live registers are entered before the text is read, so one that is named only as live still
    // gets an allocation note.
    for (TRegister r : live_registers) note_register(r);
    for (const std::string& line : split_outside_parentheses(text, ';')) {
      if (line.back() == ':') {
        list.append_item(tai_label::create_for_label(label(line.substr(0, line.size() - 1))));
        continue;
      }
      const auto space = line.find(' ');
      const std::string name = line.substr(0, space);
      // Notes written in the text are added as they stand and do not enter the register into
      // `mentioned`. A test that wants only its own releases must name the register as live, or a
      // second release follows its last use.
      if (name == "alloc" || name == "dealloc") {
        const TRegister r = register_named(trimmed(line.substr(space)));
        list.append_item(name == "alloc" ? tai_regalloc::create_allocation(r, nullptr)
                                         : tai_regalloc::create_release(r, nullptr));
        continue;
      }
      const auto found = mnemonics().find(name);
      if (found == mnemonics().end()) {
        ADD_FAILURE() << "unknown mnemonic " << name;
        continue;
      }
      taicpu* i = taicpu::create_without_operands(found->second.op, found->second.size);
      i->condition = found->second.condition;
      // Must be set before the operands are read, since operand() takes ".L1" as a label only for
      // a jump or call.
      i->is_jump = is_x86_jump_or_call_opcode(found->second.op);
      if (space != std::string::npos) {
        int n = 0;
        for (const std::string& text_operand : split_outside_parentheses(line.substr(space + 1), ',')) {
          toper o = operand(text_operand, i->is_jump);
          i->set_operand_from(n++, o);
          if (o.operand_type == top_reg) note_register(o.reg);
          if (o.operand_type == top_ref) {
            if (o.ref->base != NR_NO) note_register(o.ref->base);
            if (o.ref->index != NR_NO) note_register(o.ref->index);
            delete o.ref;
          }
        }
      }
      list.append_item(i);
    }
    // Prepending puts the allocations ahead of everything, whatever order the registers were met
    // in. The stack and frame pointer get the same notes as other integer registers when the text
    // names them.
    for (TRegister r : mentioned) list.prepend_item(tai_regalloc::create_allocation(r, nullptr));
    for (TRegister r : live_registers)
      if (register_type_of(r) == R_SPECIALREGISTER) list.prepend_item(tai_regalloc::create_allocation(r, nullptr));
    // The release goes right behind the last instruction using the register. For "movl %eax,%ebx;
    // movl %ebx,%ecx" with ecx live, eax is released after the first move, ebx after the second
    // and ecx not at all. That is how the `live` column decides whether a rule may discard a
    // value.
    for (TRegister r : mentioned) {
      bool live_after = false;
      for (TRegister l : live_registers) live_after = live_after || TAoptBase::is_same_super_register(l, r);
      if (live_after) continue;
      tai* last_use = nullptr;
      // Asking the optimiser's own query instead of comparing operand text lets implicit uses
      // count, such as a call reading a register it does not name. A register without any use gets
      // no release.
      for (auto* p = static_cast<tai*>(list.first); p != nullptr; p = next_list_item(p))
        if (p->item_kind == ait_instruction && queries.instruction_uses_register(r, p)) last_use = p;
      if (last_use != nullptr) list.link_after(tai_regalloc::create_release(r, nullptr), last_use);
    }
  }

  std::string operand_text(const toper& o) const {
    char buffer[64];
    switch (o.operand_type) {
      case top_reg: return att_register_name(o.reg).str();
      case top_const:
        // Values above 4096 are written in hexadecimal, smaller and negative ones in decimal.
        // Expected outputs must follow this: a mask read as $0x180 comes back as $384, while
        // $0xfffffffc stays as it is.
        if (o.val > 4096) std::snprintf(buffer, sizeof buffer, "$0x%llx", static_cast<unsigned long long>(o.val));
        else std::snprintf(buffer, sizeof buffer, "$%lld", static_cast<long long>(o.val));
        return buffer;
      case top_ref: {
        const treference& ref = *o.ref;
        std::string text;
        if (ref.segment != NR_NO) text += att_register_name(ref.segment).str() + ":";
        if (ref.symbol != nullptr) {
          // The cast holds because the reader gives only labels as symbols. A label that did not
          // come from the text has no name here and is written as "?".
          auto name = names_.find(static_cast<TAsmLabel*>(ref.symbol));
          return text + (name != names_.end() ? name->second : std::string("?"));
        }
        // A zero offset is left out when a register follows, but an address without registers must
        // still print a number, so address 0 is written as "0".
        if (ref.offset != 0 || (ref.base == NR_NO && ref.index == NR_NO)) text += std::to_string(ref.offset);
        if (ref.base != NR_NO || ref.index != NR_NO) {
          text += "(";
          if (ref.base != NR_NO) text += att_register_name(ref.base).str();
          if (ref.index != NR_NO) {
            text += "," + att_register_name(ref.index).str();
            if (ref.scale_factor != 0) text += "," + std::to_string(ref.scale_factor);
          }
          text += ")";
        }
        return text;
      }
      default: return "?";
    }
  }

  // The instructions and labels of the list, as the reader reads them.
  std::string text_of(const TAsmList& list) const {
    std::string text;
    for (auto* p = static_cast<tai*>(list.first); p != nullptr; p = next_list_item(p)) {
      std::string line;
      if (p->item_kind == ait_label) {
        auto name = names_.find(static_cast<tai_label*>(p)->label);
        line = (name != names_.end() ? name->second : std::string("?")) + ":";
      } else if (p->item_kind == ait_instruction) {
        const auto* i = static_cast<const taicpu*>(p);
        line = att_opcode_names[i->opcode];
        // Conditional instructions take the condition as suffix and the others their size,
        // mirroring how mnemonics() builds its keys; without this the output could not be compared
        // with the spellings the reader accepts.
        if (i->opcode == A_Jcc || i->opcode == A_SETcc || i->opcode == A_CMOVcc)
          line += x86_condition_names[i->condition];
        else if (att_opcode_suffix_classes[i->opcode] == AttSufINT || i->opcode == A_MOVZX ||
                 i->opcode == A_MOVSX)
          line += att_size_suffix_texts[i->opsize];
        for (int n = 0; n < i->operand_count; ++n) line += (n == 0 ? " " : ",") + operand_text(*i->operands[n]);
      } else {
        // Allocation notes and other items are skipped, so an expected output shows the code
        // alone. Whether a rule also moved or removed a note must be tested by walking the list.
        continue;
      }
      text += (text.empty() ? "" : "; ") + line;
    }
    return text;
  }

 private:
  TAsmData* data_;
  std::map<std::string, TAsmLabel*> labels_;
  std::map<TAsmLabel*, std::string> names_;
};

// ---------------------------------------------------------------------------
// The fixture: settings, a routine with an ebp frame, and an optimiser.

class X86Peephole : public qxc_test::AsmDataFixture {
 protected:
  void SetUp() override {
    AsmDataFixture::SetUp();
    // The settings and the current routine are globals, so both are saved before the changes below
    // and put back in TearDown. The tests start with Pentium 2 for both processor settings, no
    // optimising for size and a frame based on ebp.
    saved_settings_ = current_settings;
    saved_procinfo_ = current_procinfo;
    current_settings.optimizer_switches.exclude(cs_opt_size);
    current_settings.cpu_type = cpu_Pentium2;
    current_settings.optimize_cpu_type = cpu_Pentium2;
    routine_ = create<tcpuprocinfo>(nullptr);
    routine_->frame_pointer = NR_EBP;
    current_procinfo = routine_;
    reader_ = new list_reader(data);
  }
  void TearDown() override {
    // The optimiser works on list_, so it goes before the items do.
    free_object(optimiser_);
    list_.free_all_items();
    delete reader_;
    if (routine_->procdef != nullptr) {
      // The result symbol and type belong to owned_, which frees them below. The procdef lets go
      // of both first, so it holds no pointer to them when it is freed itself.
      routine_->procdef->result_symbol = nullptr;
      routine_->procdef->result_def = nullptr;
      free_object(routine_->procdef);
    }
    for (TObject* o : owned_) free_object(o);
    // Restored before the routine is freed, so the global does not point at a dead object.
    current_procinfo = saved_procinfo_;
    free_object(routine_);
    current_settings = saved_settings_;
    AsmDataFixture::TearDown();
  }

  TX86AsmOptimizer* optimiser() {
    // Created at first use, on the one list all reads fill. check() frees it and resets the
    // pointer after each row, and the next read() then makes a new one.
    if (optimiser_ == nullptr) optimiser_ = create<TX86AsmOptimizer>(&list_);
    return optimiser_;
  }

  void read(const std::string& text, const std::string& live = "") {
    reader_->read(text, live, list_, *optimiser());
  }
  std::string text() const { return reader_->text_of(list_); }
  taicpu* instruction(int n) {
    // Counts from zero and passes over labels and notes; the counter drops only at an instruction.
    // Gives null when the list has fewer instructions.
    for (auto* p = static_cast<tai*>(list_.first); p != nullptr; p = next_list_item(p))
      if (p->item_kind == ait_instruction && n-- == 0) return static_cast<taicpu*>(p);
    return nullptr;
  }

  // The routine returns a value of this type; its result variable, when
  // `result_offset` is given, lives at that offset of the frame.
  void routine_returns(tdef* def, bool with_result_variable = false, aint result_offset = 0) {
    // The type and the result variable go to owned_, since they outlive the procdef that points at
    // them. The new procdef replaces the pointer in the routine without freeing an old one, so a
    // caller that calls this twice must free the first itself.
    owned_.push_back(def);
    auto* pd = create<tprocdef>(2, false);
    pd->result_def = def;
    if (with_result_variable) {
      auto* result = create<tlocalvarsym>(shortstring("result"), vs_value, def, tvaroptions{vo_is_funcret});
      owned_.push_back(result);
      result->local_loc.kind = LOC_REFERENCE;
      result->local_loc.reference = x86_plain_reference(NR_EBP, NR_NO, 0, result_offset);
      pd->result_symbol = result;
    }
    routine_->procdef = pd;
  }

  // The passes as the i386 optimiser runs them: each instruction goes to
  // the rules of its opcode; a rule that answers true has the item looked
  // at again.  The main pass keeps the used-register sets up to date.
  bool apply_rule(tai*& p, bool pre_pass) {
    // A rule gets the position by reference and may move it to another item or leave it null, so
    // the caller must not rely on the old pointer afterwards. An instruction with a segment
    // override is refused before either pass looks at it.
    TX86AsmOptimizer& o = *optimiser();
    auto* i = static_cast<taicpu*>(p);
    if (has_segment_override_reference(i)) return false;
    if (pre_pass) {
      switch (i->opcode) {
        case A_IMUL: return o.pre_pass_imul(p);
        case A_SAR: case A_SHR: return o.pre_pass_shift_right(p);
        case A_XOR: return o.pre_pass_xor(p);
        default: return false;
      }
    }
    switch (i->opcode) {
      case A_AND: return o.main_pass_and(p);
      case A_CMP: return o.main_pass_cmp(p);
      case A_LEA: return o.main_pass_lea(p);
      case A_SUB: return o.main_pass_sub(p);
      case A_SAL: case A_SHL: return o.main_pass_shift_left(p);
      case A_SETcc: return o.main_pass_setcc(p);
      case A_PUSH: return o.main_pass_push(p);
      case A_MOV: return o.main_pass_mov(p);
      case A_MOVZX: case A_MOVSX: return o.main_pass_extension(p);
      default: return false;
    }
  }
  void run_pass(bool pre_pass) {
    TX86AsmOptimizer& o = *optimiser();
    o.block_start = static_cast<tai*>(list_.first);
    // The block is prepared and the register sets are emptied before the walk, so the sets are
    // built only from the notes in this list.
    o.prepare_block();
    o.clear_used_register_sets();
    auto* p = static_cast<tai*>(list_.first);
    // Two rules that undo each other would loop for ever, since an answer of true does not
    // advance. The step limit ends the walk and the assertion below reports it.
    int steps = 0;
    while (p != nullptr && ++steps < 1000) {
      // The sets are brought up to date before the rule runs, because a rule decides by them
      // whether a register is still needed behind the window.
      if (!pre_pass) update_used_register_sets(o.used_regs, next_list_item(p));
      if (p->item_kind == ait_instruction && apply_rule(p, pre_pass)) continue;
      // A rule can answer false and still have removed the last item, leaving no position to
      // update from or to step past.
      if (p == nullptr) break;
      if (!pre_pass) update_used_register_sets(o.used_regs, p);
      p = next_list_item(p);
    }
    ASSERT_LT(steps, 1000) << "the rules keep changing the list";
  }

  TAsmList list_;
  TX86AsmOptimizer* optimiser_ = nullptr;
  tcpuprocinfo* routine_ = nullptr;
  list_reader* reader_ = nullptr;
  std::vector<TObject*> owned_;
  tsettings saved_settings_{};
  tprocinfo* saved_procinfo_ = nullptr;
};

// ---------------------------------------------------------------------------
// The queries

struct query_row {
  const char* instruction;
  const char* reg;
  bool reads;
  bool loads_new_value;
};

// Reading and loading are answered separately. A register is loaded anew when its whole old value
// is replaced: "movw $0,%ax" does this for ax but not for eax, whose upper half remains. "xorl
// %eax,%eax" counts as no read, because the result is 0 whatever eax held. Registers and flags
// that are not written as operands are covered too.
TEST_F(X86Peephole, QueriesKnowWhatAnInstructionReadsAndLoads) {
  // "sbbl %eax,%eax" depends on the carry alone, so CF is read and eax is not. A byte division
  // takes its dividend from ax, so edx is left out, unlike with divl. "incl" leaves the carry as
  // it was, so it does not load %flags as a whole, while cmp does. "jl" compares SF with OF and
  // needs both. "leal" only computes an address, so the segment in front of it is not read. A call
  // counts as reading ebx.
  const query_row rows[] = {
      {"xorl %eax,%eax", "%eax", false, true},
      {"xorl %eax,%eax", "%ax", false, true},
      {"xorl %ecx,%eax", "%eax", true, false},
      {"xorl %ecx,%eax", "%ecx", true, false},
      {"subl %edx,%edx", "%edx", false, true},
      {"sbbl %eax,%eax", "%eax", false, true},
      {"sbbl %eax,%eax", "CF", true, false},
      {"divl %ecx", "%eax", true, false},
      {"divl %ecx", "%edx", true, false},
      {"divl %ecx", "%ecx", true, false},
      {"divb %cl", "%eax", true, false},
      {"divb %cl", "%edx", false, false},
      {"idivl 8(%ebp)", "%ebp", true, false},
      {"imulb %cl", "%ah", false, true},
      {"imulb %cl", "%al", true, false},
      {"imull %ecx", "%edx", false, true},
      {"imull %ecx", "%eax", true, false},
      {"imulw %cx", "%dx", false, true},
      {"imull %edx", "%edx", true, false},
      {"imull $3,%ecx,%eax", "%eax", false, true},
      {"imull $3,%eax,%eax", "%eax", true, false},
      {"mulb %cl", "%ah", false, true},
      // A read of the source counts for every part of its register.
      {"movb %al,%ah", "%ah", true, true},
      {"movb %al,%ah", "%al", true, false},
      {"movb %cl,%ah", "%ah", false, true},
      {"movw %ax,%ax", "%ax", false, false},
      {"movl (%eax),%eax", "%eax", true, false},
      {"movl 4(%esi),%eax", "%esi", true, false},
      {"movl 4(%esi),%eax", "%eax", false, true},
      {"movl $0,%eax", "%al", false, true},
      {"movw $0,%ax", "%eax", false, false},
      {"popw %bx", "%bx", false, true},
      {"popw %bx", "%ebx", false, false},
      {"popl %ebx", "%esp", true, false},
      {"pushl %eax", "%esp", true, false},
      {"cltd", "%edx", false, true},
      {"cltd", "%eax", true, false},
      {"sete %al", "%al", false, true},
      {"sete %al", "ZF", true, false},
      {"sete %al", "CF", false, false},
      {"je .L1", "ZF", true, false},
      {"je .L1", "CF", false, false},
      {"ja .L1", "CF", true, false},
      {"ja .L1", "ZF", true, false},
      {"jl .L1", "SF", true, false},
      {"jl .L1", "OF", true, false},
      {"jl .L1", "ZF", false, false},
      {"jp .L1", "PF", true, false},
      {"je .L1", "%flags", true, false},
      {"adcl $0,%eax", "CF", true, false},
      {"cmpl %eax,%ebx", "%flags", false, true},
      {"cmpl %eax,%ebx", "ZF", false, true},
      {"incl %eax", "CF", false, false},
      {"incl %eax", "%flags", false, false},
      {"leal %fs:4(%eax),%ebx", "%fs", false, false},
      {"leal %fs:4(%eax),%ebx", "%eax", true, false},
      {"call .L1", "%ebx", true, false},
  };
  for (const query_row& row : rows) {
    read(row.instruction);
    const TRegister r = register_named(row.reg);
    taicpu* i = instruction(0);
    ASSERT_NE(i, nullptr) << row.instruction;
    EXPECT_EQ(optimiser()->instruction_reads_register(r, i), row.reads) << row.instruction << " reads " << row.reg;
    EXPECT_EQ(optimiser()->instruction_loads_new_value(r, i), row.loads_new_value)
        << row.instruction << " loads " << row.reg;
    list_.free_all_items();
  }
  // A note names a register but neither reads nor loads it; the queries must answer false for
  // items that are not instructions.
  read("alloc %eax");
  EXPECT_FALSE(optimiser()->instruction_reads_register(NR_EAX, static_cast<tai*>(list_.first))) << "a note";
  EXPECT_FALSE(optimiser()->instruction_loads_new_value(NR_EAX, static_cast<tai*>(list_.first)));
}

// Covering is one-sided: ax contains ah, but ax does not contain eax. Overlap is the same in both
// directions, so al and ah are tried both ways: they share a super-register but no bits.
TEST_F(X86Peephole, RegisterCoverageAndOverlapFollowTheSubRegisters) {
  EXPECT_TRUE(register_covers_register(NR_EAX, NR_AH));
  EXPECT_TRUE(register_covers_register(NR_AX, NR_AH));
  EXPECT_FALSE(register_covers_register(NR_AL, NR_AH));
  EXPECT_FALSE(register_covers_register(NR_AX, NR_EAX));
  EXPECT_FALSE(register_covers_register(NR_EAX, NR_ECX));
  EXPECT_FALSE(registers_overlap(NR_AL, NR_AH));
  EXPECT_FALSE(registers_overlap(NR_AH, NR_AL));
  EXPECT_TRUE(registers_overlap(NR_AH, NR_AX));
  EXPECT_TRUE(registers_overlap(NR_AL, NR_EAX));
  EXPECT_FALSE(registers_overlap(NR_AL, NR_CL));
  // An integer register number paired with a sub-register kind outside the integer set. Both
  // helpers must stop with an internal error instead of answering, and the two numbers tell which
  // helper did.
  const TRegister odd = make_register(R_INTREGISTER, 0, R_SUBMMX);
  EXPECT_EQ(qxc_test::internal_error_of([&] { register_covers_register(odd, NR_EAX); }), 2017042801);
  EXPECT_EQ(qxc_test::internal_error_of([&] { registers_overlap(NR_EAX, odd); }), 2017042802);
  EXPECT_EQ(qxc_test::internal_error_of([&] {
              toper a{};
              a.operand_type = top_none;
              operands_match(a, a);
            }),
            2013102801);
}

// When a store of the result just before the return is dropped, the value exists only in its
// registers, so their releases must go as well. A 64-bit integer comes back in edx:eax and keeps
// both, a 32-bit one keeps eax, and a double returns on the x87 stack and keeps neither.
TEST_F(X86Peephole, ResultRegistersStayAllocatedPastTheRemovedStore) {
  struct result_row {
    tdef* def;
    bool eax_kept, edx_kept;
  };
  const result_row rows[] = {
      {create<torddef>(s64bit, constexprint_from_int64(INT64_MIN), constexprint_from_int64(INT64_MAX), false), true,
       true},
      {create<torddef>(s32bit, constexprint_from_int64(INT32_MIN), constexprint_from_int64(INT32_MAX), false), true,
       false},
      {create<tfloatdef>(s64real, false), false, false},
  };
  for (const result_row& row : rows) {
    routine_returns(row.def);
    // All three registers are named live, so read() adds no releases and the two written in the
    // text are the only ones the loop below can find.
    read("movl %eax,%ecx; dealloc %eax; dealloc %edx; leave; ret", "%eax %ecx %edx");
    remove_result_register_deallocations(*optimiser(), instruction(0));
    bool eax_released = false, edx_released = false;
    for (auto* p = static_cast<tai*>(list_.first); p != nullptr; p = next_list_item(p))
      if (p->item_kind == ait_regalloc && static_cast<tai_regalloc*>(p)->allocation_type == ra_dealloc) {
        eax_released = eax_released || static_cast<tai_regalloc*>(p)->register_ == NR_EAX;
        edx_released = edx_released || static_cast<tai_regalloc*>(p)->register_ == NR_EDX;
      }
    EXPECT_EQ(!eax_released, row.eax_kept);
    EXPECT_EQ(!edx_released, row.edx_kept);
    list_.free_all_items();
    // The type stays in owned_ until TearDown, so the procdef is detached from it before being
    // freed. The null pointer tells TearDown that nothing is left to free here.
    routine_->procdef->result_def = nullptr;
    free_object(routine_->procdef);
    routine_->procdef = nullptr;
  }
}

// An exit is a ret, possibly behind nops, or a full undoing of the frame first: leave, or esp
// reloaded from ebp by mov or lea and then ebp popped. Reloading esp from ebx or popping into ebx
// does not count, and leave without a ret behind it is no exit either.
TEST_F(X86Peephole, RoutineExitSequences) {
  const std::pair<const char*, bool> rows[] = {
      {"ret", true},
      {"nop; ret", true},
      {"leave; ret", true},
      {"movl %ebp,%esp; popl %ebp; ret", true},
      {"leal -8(%ebp),%esp; popl %ebp; ret", true},
      {"movl %ebx,%esp; popl %ebp; ret", false},
      {"movl %ebp,%esp; popl %ebx; ret", false},
      {"leave; movl %eax,%ebx", false},
  };
  for (const auto& [sequence, exit] : rows) {
    read(sequence);
    EXPECT_EQ(is_routine_exit_sequence(instruction(0)), exit) << sequence;
    list_.free_all_items();
  }
}

// ---------------------------------------------------------------------------
// The rules

enum rule_settings { default_cpu, old_cpu, for_size };

// One case of a rule table. The output is compared without notes, and `settings` chooses between a
// Pentium 2, a 386, and a Pentium 2 with cs_opt_size switched on.
struct rule_row {
  const char* input;
  const char* live;  // registers live after the window
  const char* output;
  rule_settings settings = default_cpu;
};

class X86PeepholeRules : public X86Peephole {
 protected:
  void check(const rule_row* rows, std::size_t count, bool pre_pass) {
    for (std::size_t n = 0; n < count; ++n) {
      const rule_row& row = rows[n];
      // Every row sets both processors and the size switch anew, so a 386 or size row does not
      // affect the one after it.
      current_settings.optimize_cpu_type = row.settings == old_cpu ? cpu_386 : cpu_Pentium2;
      current_settings.cpu_type = row.settings == old_cpu ? cpu_386 : cpu_Pentium2;
      if (row.settings == for_size)
        current_settings.optimizer_switches.include(cs_opt_size);
      else
        current_settings.optimizer_switches.exclude(cs_opt_size);
      read(row.input, row.live);
      run_pass(pre_pass);
      EXPECT_EQ(text(), row.output) << row.input << " with live: " << row.live;
      list_.free_all_items();
      // A new optimiser for each row keeps anything the last one recorded about registers or
      // labels out of the next case.
      free_object(optimiser_);
      optimiser_ = nullptr;
    }
  }
  template <std::size_t N>
  void check_pre_pass(const rule_row (&rows)[N]) { check(rows, N, true); }
  template <std::size_t N>
  void check_main_pass(const rule_row (&rows)[N]) { check(rows, N, false); }
};

// One lea can multiply by 5 or 9 as x+4x or x+8x and replaces imul on either processor. Two-step
// forms appear only in the 386 rows: 6x is 2x+4x when source and destination differ. With a single
// register the first step overwrites the source, so 6x becomes 3x doubled and 12x becomes 3x times
// 4.
TEST_F(X86PeepholeRules, MultiplicationsByConstants) {
  // lea sets no flags, so an imul whose overflow is tested by jo has to stay. Multiplying by 1
  // leaves a plain move, or nothing when the register is its own destination. 7 has no such lea
  // form in the table and stays an imul even on the 386.
  const rule_row rows[] = {
      {"imull $6,%ecx,%edx", "%edx", "leal (,%ecx,2),%edx; leal (%edx,%ecx,4),%edx", old_cpu},
      {"imull $6,%ecx,%edx", "%edx", "imull $6,%ecx,%edx"},
      // The source is read after the first step wrote the destination.
      {"imull $6,%eax,%eax", "%eax", "leal (%eax,%eax,2),%eax; addl %eax,%eax", old_cpu},
      {"imull $12,%ecx,%ecx", "%ecx", "leal (%ecx,%ecx,2),%ecx; leal (,%ecx,4),%ecx", old_cpu},
      {"imull $12,%ecx,%edx", "%edx", "leal (,%ecx,4),%edx; leal (%edx,%ecx,8),%edx", old_cpu},
      {"imull $10,%ebx", "%ebx", "leal (%ebx,%ebx,4),%ebx; addl %ebx,%ebx", old_cpu},
      {"imull $5,%eax", "%eax", "leal (%eax,%eax,4),%eax"},
      {"imull $9,%eax,%ecx", "%ecx", "leal (%eax,%eax,8),%ecx"},
      {"imull $5,%eax; jo .L1; .L1:", "%eax", "imull $5,%eax; jo .L1; .L1:"},
      {"imull $5,%eax", "%eax", "imull $5,%eax", for_size},
      {"imull $7,%eax", "%eax", "imull $7,%eax", old_cpu},
      {"imull $1,%eax; movl %eax,%ebx", "%ebx", "movl %eax,%ebx"},
      {"imull $1,%eax,%ecx", "%ecx", "movl %eax,%ecx"},
  };
  check_pre_pass(rows);
}

// A right shift followed by a left shift clears low bits. Equal counts become one mask. With 5 and
// then 2, x=255 gives 7 and then 28; the replacement gives 255>>3=31, masked to 28. With the
// larger left shift the mask comes first and the remaining 3 bits are shifted afterwards.
TEST_F(X86PeepholeRules, ShiftPairsAndXor) {
  // Under the size setting only equal counts are joined, because unequal ones still need two
  // instructions. The shifts must agree in register and width. Clearing by xor becomes a move of
  // 0, which the main pass can treat like any other move; the post-pass makes it an xor again
  // where the flags are dead.
  const rule_row rows[] = {
      {"shrl $2,%eax; shll $2,%eax", "%eax", "andl $0xfffffffc,%eax"},
      {"shrl $5,%eax; shll $2,%eax", "%eax", "shrl $3,%eax; andl $0xfffffffc,%eax"},
      {"sarl $2,%eax; shll $5,%eax", "%eax", "andl $0xfffffffc,%eax; shll $3,%eax"},
      {"shrl $5,%eax; shll $2,%eax", "%eax", "shrl $5,%eax; shll $2,%eax", for_size},
      {"shrl $2,%eax; shll $2,%eax", "%eax", "andl $0xfffffffc,%eax", for_size},
      {"sarb $1,%al; shlb $1,%al", "%eax", "andb $254,%al"},
      {"shrl $2,%eax; shll $2,%ebx", "%eax %ebx", "shrl $2,%eax; shll $2,%ebx"},
      {"shrw $2,%ax; shll $2,%eax", "%eax", "shrw $2,%ax; shll $2,%eax"},
      {"xorl %eax,%eax", "%eax", "movl $0,%eax"},
      {"xorl %ecx,%eax", "%eax", "xorl %ecx,%eax"},
  };
  check_pre_pass(rows);
}

// Two masks on one register merge when the second is at least as wide as the first. A narrower
// first mask is widened with ones, since it left the upper bits alone: 0xff on ax is 0xffff00ff on
// eax, and joined with 0xffff0fff it gives 0xffff00ff, printed as -65281. A narrower second mask
// is not merged.
TEST_F(X86PeepholeRules, AndRules) {
  // A zero extension behind a mask goes when the mask already fits the part. 0x180 has a bit above
  // the byte, so there the extension becomes a mask of 255. A sign extension needs the sign bit
  // clear as well: 127 passes, 128 does not. A mask of all ones changes only flags, so it
  // disappears when a shift overwrites them and otherwise becomes an and of the register with
  // itself. If the register is dead, the and turns into a test.
  const rule_row rows[] = {
      {"andl $255,%eax; andl $15,%eax", "%eax", "andl $15,%eax"},
      {"andw $255,%ax; andl $15,%eax", "%eax", "andl $15,%eax"},
      {"andl $255,%eax; andw $15,%ax", "%eax", "andl $255,%eax; andw $15,%ax"},
      // The high byte is no part of the low byte nor placed like the word.
      {"andb $15,%al; andb $240,%ah", "%eax", "andb $15,%al; andb $240,%ah"},
      {"andb $15,%ah; andw $0xffff,%ax", "%eax", "andb $15,%ah; andw %ax,%ax"},
      // A narrow mask leaves the wider register's other bits alone.
      {"andw $255,%ax; andl $0xffff0fff,%eax", "%eax", "andl $-65281,%eax"},
      {"andb $15,%al; andl $0xffffff0f,%eax", "%eax", "andl $-241,%eax"},
      {"andl $127,%eax; movzbl %al,%eax", "%eax", "andl $127,%eax"},
      {"andl $128,%eax; movzbl %al,%eax", "%eax", "andl $128,%eax"},
      {"andl $0x180,%eax; movzbl %al,%eax", "%eax", "andl $384,%eax; andl $255,%eax"},
      {"andl $127,%eax; movzbl %ah,%eax", "%eax", "andl $127,%eax; movzbl %ah,%eax"},
      {"andl $0x7fff,%eax; movzwl %ax,%eax", "%eax", "andl $0x7fff,%eax"},
      {"andl $127,%eax; movsbl %al,%eax", "%eax", "andl $127,%eax"},
      {"andl $128,%eax; movsbl %al,%eax", "%eax", "andl $128,%eax; movsbl %al,%eax"},
      {"andl $0xffffffff,%eax; shll $4,%eax", "%eax", "shll $4,%eax"},
      {"andl $4,%eax; jne .L1; .L1:", "", "testl $4,%eax; jne .L1; .L1:"},
      {"andl $4,%eax; jne .L1; .L1:", "%eax", "andl $4,%eax; jne .L1; .L1:"},
      {"andl $0xffffffff,%eax", "%eax", "andl %eax,%eax"},
      {"andb $255,%al", "%eax", "andb %al,%al"},
      {"andl $0xfffffffe,%eax", "%eax", "andl $0xfffffffe,%eax"},
  };
  check_main_pass(rows);
}

// Negation overflows for one value only, the most negative, so equality with it can be tested by
// neg and jo. This destroys the register, which must therefore be dead, and it says nothing about
// order, so "jl" keeps its compare.
TEST_F(X86PeepholeRules, CompareRules) {
  // The compare, decrement and jump collapse into "subl $1" and one jump. Unsigned, x=0 borrows
  // and falls through to .L1, while x=3 gives 2 and jumps to .L2. Signed, x=0 gives -1 and falls
  // through as well. It must be sub and not dec, because dec leaves the carry that jae reads. On
  // the .L1 path the register is now one lower than before, hence the demand that it is dead
  // there.
  const rule_row rows[] = {
      {"cmpl $0x80000000,%eax; je .L1; .L1:", "", "negl %eax; jo .L1; .L1:"},
      {"cmpl $-2147483648,%eax; jne .L1; .L1:", "", "negl %eax; jno .L1; .L1:"},
      {"cmpb $128,%al; je .L1; .L1:", "", "negb %al; jo .L1; .L1:"},
      {"cmpl $0x80000000,%eax; je .L1; .L1:", "%eax", "cmpl $0x80000000,%eax; je .L1; .L1:"},
      {"cmpl $0x80000000,%eax; jl .L1; .L1:", "", "cmpl $0x80000000,%eax; jl .L1; .L1:"},
      // The decrement also reaches the label: only a register dead there.
      {"cmpl $0,%eax; jbe .L1; decl %eax; jmp .L2; .L1:; movl $1,%ebx; .L2:", "%ebx",
       "subl $1,%eax; jae .L2; .L1:; movl $1,%ebx; .L2:"},
      {"cmpl $0,%eax; jle .L1; decl %eax; jmp .L2; .L1:; movl $1,%ebx; .L2:", "%ebx",
       "subl $1,%eax; jge .L2; .L1:; movl $1,%ebx; .L2:"},
      {"cmpl $0,%eax; jbe .L1; decl %eax; jmp .L2; .L1:; movl %eax,%ebx; .L2:", "%ebx",
       "cmpl $0,%eax; jbe .L1; decl %eax; jmp .L2; .L1:; movl %eax,%ebx; .L2:"},
      {"cmpl $0,8(%ebp); jbe .L1; decl 8(%ebp); jmp .L2; .L1:; .L2:", "",
       "cmpl $0,8(%ebp); jbe .L1; decl 8(%ebp); jmp .L2; .L1:; .L2:"},
  };
  check_main_pass(rows);
  // A 64-bit operand size stops main_pass_cmp with an internal error. check() has emptied the list
  // and dropped its optimiser, so this read starts afresh.
  read("cmpq $0,%eax");
  tai* p = instruction(0);
  EXPECT_EQ(qxc_test::internal_error_of([&] { optimiser()->main_pass_cmp(p); }), 2013112905);
}

// A lea with a lone base is a move, or nothing when base and destination agree. With a constant on
// the same register it becomes add or sub, but only while the flags are dead, because these write
// them. With a different base it stays, since two instructions would be needed. A step of one is
// inc or dec on the 386 or for size, and add otherwise.
TEST_F(X86PeepholeRules, LeaRules) {
  const rule_row rows[] = {
      {"leal 0(%ebx),%eax", "%eax", "movl %ebx,%eax"},
      {"leal (%eax),%eax", "%eax", ""},
      // lea leaves the flags alone; the arithmetic forms do not.
      {"leal -5(%eax),%eax", "%eax", "subl $5,%eax"},
      {"leal -5(%eax),%eax", "%eax %flags", "leal -5(%eax),%eax"},
      {"leal -5(%eax),%eax; jne .L1; .L1:", "%eax", "leal -5(%eax),%eax; jne .L1; .L1:"},
      {"leal 8(%eax),%eax", "%eax", "addl $8,%eax"},
      {"leal 1(%eax),%eax", "%eax", "addl $1,%eax"},
      {"leal 1(%eax),%eax", "%eax", "incl %eax", old_cpu},
      {"leal -1(%eax),%eax", "%eax", "decl %eax", for_size},
      {"leal 4(%ebx),%eax", "%eax", "leal 4(%ebx),%eax"},
      {"leal 4(%ebx,%ecx),%eax; movl %eax,%edx", "%edx", "leal 4(%ebx,%ecx),%edx"},
      {"leal 4(%ebx,%ecx),%eax; movl %eax,%edx", "%eax %edx", "leal 4(%ebx,%ecx),%eax; movl %eax,%edx"},
      {"leal 4(%ebp),%esp", "", "leal 4(%ebp),%esp"},
  };
  check_main_pass(rows);
}

// Two bytes reserved and two pushed become one four-byte push: the reserved bytes had no defined
// content, so the upper half of the register may land there. Right behind "movl %esp,%ebp" the
// pair is left alone. Two pushed word constants join with the first in the upper half: 1 and 2
// give 0x10002, -1 and -2 give 0xfffffffe, which is -2.
TEST_F(X86PeepholeRules, StackAndSubtractionRules) {
  // Neighbouring additions and subtractions are summed, +4 and -12 to "subl $8", and a sum of zero
  // leaves nothing. The widths must agree, and the flags must be dead, since subtracting 8 and
  // subtracting 12 from a different value need not set the same carry.
  const rule_row rows[] = {
      {"subl $2,%esp; pushw %ax", "", "pushl %eax"},
      {"subl $2,%esp; pushw $7", "", "pushl $7"},
      {"movl %esp,%ebp; subl $2,%esp; pushw %ax", "", "movl %esp,%ebp; subl $2,%esp; pushw %ax"},
      // A memory push of four bytes would read past the two it had.
      {"subl $2,%esp; pushw 8(%ebp)", "", "subl $2,%esp; pushw 8(%ebp)"},
      {"addl $4,%esp; subl $4,%esp", "", ""},
      {"addl $4,%eax; subl $12,%eax", "%eax", "subl $8,%eax"},
      {"addl $4,%eax; subl $12,%eax", "%eax %flags", "addl $4,%eax; subl $12,%eax"},
      {"decl %eax; subl $3,%eax", "%eax", "subl $4,%eax"},
      {"subl $1,%eax; subl $3,%eax", "%eax", "subl $4,%eax"},
      {"addw $4,%ax; subl $12,%eax", "%eax", "addw $4,%ax; subl $12,%eax"},
      {"pushw $1; pushw $2", "", "pushl $0x10002"},
      {"pushw $-1; pushw $-2", "", "pushl $-2"},
      {"pushw $1; pushw %ax", "", "pushw $1; pushw %ax"},
  };
  check_main_pass(rows);
}

// A shift by up to 3 fits the scale of an address, and additions behind it join as base or
// displacement: times 4, plus 8, plus 1 gives "9(,%eax,4)". A shift by 4 would need a scale of 16,
// which does not exist.
TEST_F(X86PeepholeRules, ShiftsBecomeAddresses) {
  // On the 386 a lone shift is replaced as well. Doubling by add sets carry, zero and sign as a
  // shift by one does, so it is allowed with live flags. lea sets no flags, so the shift by 3
  // stays when they are needed.
  const rule_row rows[] = {
      {"shll $2,%eax; addl $8,%eax; incl %eax", "%eax", "leal 9(,%eax,4),%eax"},
      {"shll $2,%eax; addl %ebx,%eax; subl $3,%eax", "%eax", "leal -3(%ebx,%eax,4),%eax"},
      // Adding the shifted register to itself is no base of the address.
      {"shll $1,%eax; addl %eax,%eax", "%eax", "shll $1,%eax; addl %eax,%eax"},
      {"shll $2,%eax; addl $8,%eax; jc .L1; .L1:", "%eax", "shll $2,%eax; addl $8,%eax; jc .L1; .L1:"},
      {"shll $2,%eax; addl $8,%eax; decl %eax; jc .L1; .L1:", "%eax",
       "leal 8(,%eax,4),%eax; decl %eax; jc .L1; .L1:"},
      {"shll $2,%eax; addl $8,%eax", "%eax %flags", "shll $2,%eax; addl $8,%eax"},
      {"shll $4,%eax; addl $8,%eax", "%eax", "shll $4,%eax; addl $8,%eax"},
      {"shll $1,%eax", "%eax", "addl %eax,%eax", old_cpu},
      {"shll $1,%eax", "%eax %flags", "addl %eax,%eax", old_cpu},
      {"shll $3,%eax", "%eax", "leal (,%eax,8),%eax", old_cpu},
      {"shll $3,%eax", "%eax %flags", "shll $3,%eax", old_cpu},
      {"shll $3,%eax", "%eax", "shll $3,%eax"},
      {"shlw $1,%ax", "%eax", "addw %ax,%ax", old_cpu},
  };
  check_main_pass(rows);
}

// setcc writes 1 or 0 and leaves the flags alone, so the jump can use the original condition: jne
// takes it as it is, je takes its opposite. The set itself stays if its register is still read. A
// jump on the sign asks something else, and a test of another register says nothing about the set;
// both are left alone.
TEST_F(X86PeepholeRules, SetccTestJumpChains) {
  const rule_row rows[] = {
      {"sete %al; testb %al,%al; jne .L1; .L1:", "", "je .L1; .L1:"},
      {"sete %al; testb %al,%al; jne .L1; .L1:", "%eax", "sete %al; je .L1; .L1:"},
      {"setl %al; testb %al,%al; je .L1; .L1:", "", "jnl .L1; .L1:"},
      {"setb %al; testb %al,%al; jz .L1; .L1:", "", "jnb .L1; .L1:"},
      {"sete %al; testb %al,%al; js .L1; .L1:", "", "sete %al; testb %al,%al; js .L1; .L1:"},
      {"sete %al; testb %cl,%cl; jne .L1; .L1:", "", "sete %al; testb %cl,%cl; jne .L1; .L1:"},
  };
  check_main_pass(rows);
}

// A value is passed straight to its next reader when the register between them is dead afterwards,
// and a load whose result is overwritten unread goes. Two limits show in the rows: mov has no
// memory-to-memory form, so a load and store pair stays, and a register that also addresses the
// destination cannot be replaced in the value alone.
TEST_F(X86PeepholeRules, MoveRules) {
  // A reload of a just stored value takes the register instead. When the stored value is a
  // constant, the register is loaded first and then stored. In the last row dropping the load
  // leaves the old eax in place, so "cmpl %eax,8(%ebp)" compares the same two values in the same
  // order.
  const rule_row rows[] = {
      {"movl %eax,%eax", "%eax", ""},
      {"movl %eax,%ebx; movl %ebx,%ecx", "%ecx", "movl %eax,%ecx"},
      {"movl %eax,%ebx; movl %ebx,%ecx", "%ebx %ecx", "movl %eax,%ebx; movl %ebx,%ecx"},
      {"movl 8(%ebp),%eax; movl %eax,%ecx", "%ecx", "movl 8(%ebp),%ecx"},
      {"movl $5,%eax; movl %eax,8(%ebp)", "", "movl $5,8(%ebp)"},
      {"movl 8(%ebp),%eax; movl %eax,12(%ebp)", "", "movl 8(%ebp),%eax; movl %eax,12(%ebp)"},
      {"movl %eax,%ebx; movl %ebx,(%ebx)", "", "movl %eax,%ebx; movl %ebx,(%ebx)"},
      {"movl %eax,%ebx; movl %ebx,%eax", "%eax %ebx", "movl %eax,%ebx"},
      {"movl %ecx,%eax; movl %edx,%eax", "%eax", "movl %edx,%eax"},
      {"movl %ecx,%eax; movl (%eax),%eax", "%eax", "movl %ecx,%eax; movl (%eax),%eax"},
      {"movl %eax,8(%ebp); movl 8(%ebp),%ecx", "%eax %ecx", "movl %eax,8(%ebp); movl %eax,%ecx"},
      {"movl $5,-8(%ebp); movl -8(%ebp),%edx", "%edx", "movl $5,%edx; movl %edx,-8(%ebp)"},
      {"movl 8(%ebp),%eax; movl %eax,12(%ebp); movl 12(%ebp),%ecx", "%ecx", "movl 8(%ebp),%ecx; movl %ecx,12(%ebp)"},
      {"movl 8(%ebp),%eax; movl %eax,12(%ebp); movl 12(%ebp),%ecx", "%eax %ecx",
       "movl 8(%ebp),%eax; movl 8(%ebp),%ecx; movl %eax,12(%ebp)"},
      {"movl %eax,-4(%ebp); cmpl $5,-4(%ebp)", "", "movl %eax,-4(%ebp); cmpl $5,%eax"},
      {"movl %eax,-4(%ebp); movl 8(%ebp),%eax; cmpl -4(%ebp),%eax", "",
       "movl %eax,-4(%ebp); cmpl %eax,8(%ebp)"},
  };
  check_main_pass(rows);
}

// A narrow load followed by a mask of exactly its width is a zero extension. The load must fill
// the part the mask keeps: a byte loaded into ah is cleared by 255, not kept. With live flags the
// and must remain, since movzx sets none.
TEST_F(X86PeepholeRules, MasksBecomeZeroExtensions) {
  const rule_row rows[] = {
      {"movb 8(%ebp),%al; andl $255,%eax", "%eax", "movzbl 8(%ebp),%eax"},
      {"movb %cl,%al; andw $255,%ax", "%eax", "movzbw %cl,%ax"},
      {"movw 8(%ebp),%ax; andl $0xffff,%eax", "%eax", "movzwl 8(%ebp),%eax"},
      // The and stays for the flags; the extension then reads the frame.
      {"movb 8(%ebp),%al; andl $255,%eax", "%eax %flags", "movl 8(%ebp),%eax; andl $255,%eax"},
      {"movb 8(%ebp),%ah; andl $255,%eax", "%eax", "movb 8(%ebp),%ah; andl $255,%eax"},
      {"movb $5,%al; andl $255,%eax", "%eax", "movb $5,%al; andl $255,%eax"},
      {"movl 8(%ebp),%eax; andl $0xffffffff,%eax", "%eax", "movl 8(%ebp),%eax"},
      {"movl 8(%ebp),%eax; andl $0xffffffff,%eax", "%eax %flags", "movl 8(%ebp),%eax; andl %eax,%eax"},
  };
  check_main_pass(rows);
}

// The test moves to the original register, which holds the same value, so the copy can go if
// nothing else reads it. An or of a register with itself changes no value, so ebx may still be
// read as the copy after the or has moved to eax.
TEST_F(X86PeepholeRules, CopiesTestedForTheirValue) {
  const rule_row rows[] = {
      {"movl %eax,%ebx; testl %ebx,%ebx; je .L1; .L1:", "%eax", "testl %eax,%eax; je .L1; .L1:"},
      {"movl %eax,%ebx; testl %ebx,%ebx; je .L1; .L1:", "%eax %ebx",
       "movl %eax,%ebx; testl %eax,%eax; je .L1; .L1:"},
      {"movl %eax,%ebx; orl %ebx,%ebx; movl %ebx,%ecx", "%eax %ecx",
       "movl %eax,%ebx; orl %eax,%eax; movl %ebx,%ecx"},
  };
  check_main_pass(rows);
}

// Load, operate and store on one address become a single operation on memory, provided the
// register is dead afterwards. A narrower store is fine for add, whose low bits depend only on low
// bits: 0x101 stored as a byte becomes "addb $1". esi has no byte form, so its row stays. The
// address must also survive the load, which "(%eax)" into eax does not.
TEST_F(X86PeepholeRules, LoadOperateStore) {
  // After a zero extension a logical right shift can be done on the byte, but an arithmetic one
  // cannot: 0x80 extended and shifted gives 0x40, whereas sarb would give 0xc0. A store wider than
  // the loaded part stays too, since memory held only the byte. A load added by lea becomes an add
  // from memory only without a displacement and with dead flags.
  const rule_row rows[] = {
      {"movl 8(%ebp),%eax; addl $1,%eax; movl %eax,8(%ebp)", "", "addl $1,8(%ebp)"},
      {"movl 8(%ebp),%eax; addl $1,%eax; movl %eax,8(%ebp)", "%eax",
       "movl 8(%ebp),%eax; addl $1,%eax; movl %eax,8(%ebp)"},
      {"movl 8(%ebp),%eax; addl %ecx,%eax; movw %ax,8(%ebp)", "%ecx", "addw %cx,8(%ebp)"},
      {"movl 8(%ebp),%eax; addl $0x101,%eax; movb %al,8(%ebp)", "", "addb $1,8(%ebp)"},
      {"movl 8(%ebp),%eax; notl %eax; movl %eax,8(%ebp)", "", "notl 8(%ebp)"},
      // A narrower store of a right shift would take the bits from above.
      {"movl 8(%ebp),%eax; shrl $4,%eax; movb %al,8(%ebp)", "",
       "movl 8(%ebp),%eax; shrl $4,%eax; movb %al,8(%ebp)"},
      {"movl 8(%ebp),%eax; shrl $4,%eax; movl %eax,8(%ebp)", "", "shrl $4,8(%ebp)"},
      {"movl 8(%ebp),%eax; addl $1,%eax; movb %ah,8(%ebp)", "",
       "movl 8(%ebp),%eax; addl $1,%eax; movb %ah,8(%ebp)"},
      {"movl 8(%ebp),%eax; addl %esi,%eax; movb %al,8(%ebp)", "%esi",
       "movl 8(%ebp),%eax; addl %esi,%eax; movb %al,8(%ebp)"},
      {"movl (%eax),%eax; incl %eax; movl %eax,(%eax)", "", "movl (%eax),%eax; incl %eax; movl %eax,(%eax)"},
      {"movzbl 8(%ebp),%eax; addl $1,%eax; movb %al,8(%ebp)", "", "addb $1,8(%ebp)"},
      {"movzbl 8(%ebp),%eax; addl $1,%eax; movb %al,8(%ebp)", "%eax",
       "movzbl 8(%ebp),%eax; addl $1,%eax; movb %al,8(%ebp)"},
      {"movzbl 8(%ebp),%eax; shrl $1,%eax; movb %al,8(%ebp)", "", "shrb $1,8(%ebp)"},
      {"movzbl 8(%ebp),%eax; sarl $1,%eax; movb %al,8(%ebp)", "",
       "movzbl 8(%ebp),%eax; sarl $1,%eax; movb %al,8(%ebp)"},
      {"movsbl 8(%ebp),%eax; shrl $1,%eax; movb %al,8(%ebp)", "",
       "movsbl 8(%ebp),%eax; shrl $1,%eax; movb %al,8(%ebp)"},
      {"movzbl 8(%ebp),%eax; addl $1,%eax; movw %ax,8(%ebp)", "",
       "movzbl 8(%ebp),%eax; addl $1,%eax; movw %ax,8(%ebp)"},
      {"movl 4(%esp),%eax; leal (%edx,%eax),%edx", "%edx", "addl 4(%esp),%edx"},
      {"movl 4(%esp),%eax; leal (%eax,%edx),%edx", "%edx", "addl 4(%esp),%edx"},
      {"movl 4(%esp),%eax; leal (%edx,%eax),%edx", "%eax %edx", "movl 4(%esp),%eax; leal (%edx,%eax),%edx"},
      {"movl 4(%esp),%eax; leal (%edx,%eax),%edx", "%edx %flags", "movl 4(%esp),%eax; leal (%edx,%eax),%edx"},
      {"movl 4(%esp),%eax; leal 4(%edx,%eax),%edx", "%edx", "movl 4(%esp),%eax; leal 4(%edx,%eax),%edx"},
  };
  check_main_pass(rows);
}

// Setting a bit in zero and then adding edx by or equals setting that bit in a copy of edx. The
// last instruction is then bts and no longer or, and the two set different flags, so live flags
// prevent it.
TEST_F(X86PeepholeRules, BitSetting) {
  const rule_row rows[] = {
      {"movl $0,%eax; btsl %ecx,%eax; orl %edx,%eax", "%eax", "movl %edx,%eax; btsl %ecx,%eax"},
      // Clearing a bit of zero gives zero: the or's value is all there is.
      {"movl $0,%eax; btrl %ecx,%eax; orl %edx,%eax", "%eax", "movl $0,%eax; btrl %ecx,%eax; orl %edx,%eax"},
      {"movl $0,%eax; btsl %ecx,%eax; orl %edx,%eax", "%eax %flags", "movl $0,%eax; btsl %ecx,%eax; orl %edx,%eax"},
  };
  check_main_pass(rows);
}

// Extending a register into itself is a mask and needs dead flags; for size movzx stays, as its
// encoding is shorter than an and with a 32-bit constant. With another source and a mask behind
// it, the whole register is copied and the masks are joined: 0x1f0 and 0xff leave 0xf0, which is
// 240.
TEST_F(X86PeepholeRules, ExtensionsFromRegisters) {
  const rule_row rows[] = {
      {"movzbl %al,%eax", "%eax", "andl $255,%eax"},
      {"movzbw %al,%ax", "%eax", "andw $255,%ax"},
      {"movzwl %ax,%eax", "%eax", "andl $0xffff,%eax"},
      {"movzbl %al,%eax", "%eax", "movzbl %al,%eax", for_size},
      {"movzbl %al,%eax", "%eax %flags", "movzbl %al,%eax"},
      // The high byte's bits are not those of the low word.
      {"movzbl %ah,%eax", "%eax", "movzbl %ah,%eax"},
      {"movzbl %ch,%eax; andl $15,%eax", "%eax", "movzbl %ch,%eax; andl $15,%eax"},
      {"movzbl %cl,%eax; andl $0x1f0,%eax", "%eax", "movl %ecx,%eax; andl $240,%eax"},
      {"movzwl %cx,%eax; andl $0x1ffff,%eax", "%eax", "movl %ecx,%eax; andl $0xffff,%eax"},
      {"movzbl %al,%eax; andl $255,%eax", "%eax", "movzbl %al,%eax"},
      {"movzbl 8(%ebp),%eax; andl $0x1f0,%eax", "%eax", "movl 8(%ebp),%eax; andl $240,%eax"},
      // A wider load from elsewhere could read past the object.
      {"movzbl (%ebx),%eax; andl $15,%eax", "%eax", "movzbl (%ebx),%eax; andl $15,%eax"},
  };
  check_main_pass(rows);
}

// Leaving the routine discards its frame, so a store into it just before the exit has no reader.
// The address must be a plain offset from ebp: through ebx, or with an index added, the store may
// reach something else and stays.
TEST_F(X86PeepholeRules, DeadStoresBeforeTheReturn) {
  const rule_row without_result[] = {
      {"movl %eax,-4(%ebp); leave; ret", "", "leave; ret"},
      {"movl %eax,8(%ebp); movl %ebp,%esp; popl %ebp; ret", "", "movl %ebp,%esp; popl %ebp; ret"},
      {"movl %eax,-4(%ebx); leave; ret", "", "movl %eax,-4(%ebx); leave; ret"},
      {"movl %eax,-4(%ebp,%ecx); leave; ret", "", "movl %eax,-4(%ebp,%ecx); leave; ret"},
  };
  check_main_pass(without_result);
  // The first table ran without a procdef. From here the routine has a result variable at -4: a
  // store to it is still dropped, because the value is in eax already, while one at -8, below the
  // variable, is now kept.
  routine_returns(create<torddef>(s32bit, constexprint_from_int64(INT32_MIN), constexprint_from_int64(INT32_MAX),
                                  false),
                  true, -4);
  const rule_row with_result[] = {
      {"movl %eax,-4(%ebp); leave; ret", "", "leave; ret"},
      {"movl %eax,-8(%ebp); leave; ret", "", "movl %eax,-8(%ebp); leave; ret"},
  };
  check_main_pass(with_result);
}

}  // namespace x86_peephole_test
}  // namespace qxc

#endif
