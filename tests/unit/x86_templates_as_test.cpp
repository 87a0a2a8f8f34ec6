// The template table against the host assembler: an instance of every
// template is printed by the AT&T writer, assembled by as --32 and
// disassembled by objdump, which must show the same mnemonic and operands.
// The templates as does not take are rows with their reason.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "driver/comphook.h"
#include "driver/messageout.h"
#include "cpu/x86/itcpugas.h"
#include "formats/cpuelf.h"
#include "link/targetdesclinux.h"
#include "output/ogelf.h"
#include "x86_fixture.h"

namespace qxc {
namespace {

using qxc_test::x86templateinstance;

// Opcodes that as --32 has no instruction for (the undocumented, Cyrix and
// early forms of the instruction set), with the reason.
const std::map<std::string, const char*> x86_refused_opcodes = {
    {"cmpxchg486", "the early 486 encoding of cmpxchg, which as does not know"},
    {"ibts", "an undocumented 386 instruction"},
    {"xbts", "an undocumented 386 instruction"},
    {"umov", "an undocumented 386 instruction"},
    {"loadall", "an undocumented 386 instruction"},
    {"loadall286", "an undocumented 286 instruction"},
    {"rdshr", "a Cyrix instruction"},
    {"wrshr", "a Cyrix instruction"},
    {"rsdc", "a Cyrix instruction"},
    {"rsldt", "a Cyrix instruction"},
    {"rsts", "a Cyrix instruction"},
    {"svdc", "a Cyrix instruction"},
    {"svldt", "a Cyrix instruction"},
    {"svts", "a Cyrix instruction"},
    {"smint", "a Cyrix instruction"},
    {"smintold", "a Cyrix instruction"},
    {"int01", "another name of int1 that as does not know"},
    {"smi", "another name of int1 that as does not know"},
    {"icebp", "another name of int1 that as does not know"},
    {"salc", "an undocumented instruction that as does not know"},
};

// Templates of an operand count that as does not take for the opcode, with
// the reason: the Intel forms of the x87 instructions with an implied or an
// explicit stack top, and those that the writer cannot spell for as.
const std::map<std::pair<std::string, int>, const char*> x86_refused_forms = {
    {{"lcall", 2}, "a call is written with its first operand only"},
    {{"ljmp", 2}, "a jump is written with its first operand only"},
    {{"xbegin", 1}, "xbegin is no jump to the writer, which spells its target as an immediate"},
    {{"fcmovb", 1}, "as wants both registers"},   {{"fcmovbe", 1}, "as wants both registers"},
    {{"fcmove", 1}, "as wants both registers"},   {{"fcmovnb", 1}, "as wants both registers"},
    {{"fcmovnbe", 1}, "as wants both registers"}, {{"fcmovne", 1}, "as wants both registers"},
    {{"fcmovnu", 1}, "as wants both registers"},  {{"fcmovu", 1}, "as wants both registers"},
    {{"fcom", 2}, "as wants the register alone"}, {{"fcomp", 2}, "as wants the register alone"},
    {{"fucom", 2}, "as wants the register alone"}, {{"fucomp", 2}, "as wants the register alone"},
    {{"fxch", 2}, "as wants the register alone"},
};

// The key is the mnemonic together with the operand count, so fcom with two operands is refused
// while fcom with one must still assemble. Opcodes refused in every form are not covered here;
// callers look those up in x86_refused_opcodes as well.
bool x86_refused_template(const x86templateinstance& instance) {
  const tinsentry& entry = x86_instruction_templates[instance.template_index];
  return x86_refused_forms.count({att_opcode_names[entry.opcode], entry.operand_count}) != 0;
}

// Names objdump uses for the ones the writer uses.
const std::map<std::string, std::string> x86_objdump_aliases = {
    {"sal", "shl"},        {"loopz", "loope"},   {"loopnz", "loopne"},  {"wait", "fwait"},
    {"popal", "popa"},     {"pushal", "pusha"},  {"popfl", "popf"},     {"pushfl", "pushf"},
    {"fildq", "fildll"},   {"fistpq", "fistpll"}, {"fisttpq", "fisttpll"}, {"xlatb", "xlat"},
    {"iretl", "iret"},     {"lretl", "lret"},
    {"cwd", "cwtd"},
};

std::string x86_trim(const std::string& s) {
  // The text kept is the half-open range from a to b. For a string of blanks a runs up to b and
  // the result is empty.
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// The operands of an AT&T text, split at the commas outside parentheses.
std::vector<std::string> x86_split_operands(const std::string& text) {
  // Commas inside parentheses belong to a memory operand: "8(%eax,%ebx,2),%ecx" gives the two
  // parts "8(%eax,%ebx,2)" and "%ecx".
  std::vector<std::string> parts;
  std::string part;
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      parts.push_back(x86_trim(part));
      part.clear();
    } else {
      part += c;
    }
  }
  // An empty last part is dropped, so empty text gives no operands at all, while an empty part
  // before a comma is kept.
  if (!x86_trim(part).empty()) parts.push_back(x86_trim(part));
  return parts;
}

// A number in decimal or hexadecimal, with an optional sign.
bool x86_parse_number(const std::string& text, long long& value) {
  // Returns true only if the whole text is a number. Base 0 takes "0x10" as 16 and "010" as octal
  // 8; "4(%eax)" fails because only one character is used. The value may have been changed even
  // when the result is false, so callers read it only after true.
  if (text.empty()) return false;
  std::size_t used = 0;
  try {
    value = std::stoll(text, &used, 0);
  } catch (...) {
    return false;
  }
  return used == text.size();
}

// One operand in a form both sides share: numbers as values, registers and
// punctuation as text; "(%dx)" is the port register.
std::string x86_normal_operand(std::string text) {
  // Only the exact text "(%dx)" is rewritten; other operands in parentheses are memory references.
  if (text == "(%dx)") return "%dx";
  // The star of an indirect jump or call target is dropped, which leaves the plain register or
  // memory operand to compare.
  if (!text.empty() && text[0] == '*') text.erase(0, 1);
  // objdump names the debug registers %db0 ...
  if (text.compare(0, 3, "%db") == 0) text = "%dr" + text.substr(3);
  // The dollar sign is taken off so that the number can be parsed and is put back at the end; the
  // immediate $4 thus stays different from the address 4.
  const bool immediate = !text.empty() && text[0] == '$';
  if (immediate) text.erase(0, 1);
  std::string prefix;
  // A segment override is split off before the displacement is parsed. "%fs:0x10(%eax)" becomes
  // the prefix "%fs:", the displacement 16 and the registers "(%eax)", joined again as
  // "%fs:16(%eax)".
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos && text[0] == '%') {
    prefix = text.substr(0, colon + 1);
    text.erase(0, colon + 1);
  }
  const std::size_t paren = text.find('(');
  std::string displacement = paren == std::string::npos ? text : text.substr(0, paren);
  std::string registers = paren == std::string::npos ? "" : text.substr(paren);
  long long value = 0;
  // Numbers are reduced to 32 bits, so -1 and 0xffffffff both read 4294967295. Symbol and register
  // names do not parse and stay as text.
  if (x86_parse_number(displacement, value)) displacement = std::to_string(value & 0xFFFFFFFFLL);
  // A memory operand without a displacement means displacement 0, so "(%eax)" and "0(%eax)" come
  // out equal.
  if (displacement.empty() && !registers.empty()) displacement = "0";
  return (immediate ? "$" : "") + prefix + displacement + registers;
}

bool x86_same_operand(const std::string& ours, const std::string& theirs) {
  const std::string a = x86_normal_operand(ours), b = x86_normal_operand(theirs);
  if (a == b) return true;
  // An immediate that objdump shows at its operand's width.
  long long x = 0, y = 0;
  // Our $-1 has become 4294967295 by now, while objdump may show $0xff for a byte operand. At mask
  // 0xFF both give 255, so they agree. The test y <= mask lets a mask count only if objdump's
  // value fits in it.
  if (a.size() > 1 && b.size() > 1 && a[0] == '$' && b[0] == '$' && x86_parse_number(a.substr(1), x) &&
      x86_parse_number(b.substr(1), y))
    for (long long mask : {0xFFLL, 0xFFFFLL, 0xFFFFFFFFLL})
      if ((x & mask) == (y & mask) && y <= mask) return true;
  // Anything that is not a pair of numeric immediates had to match as text above.
  return false;
}

// The forms of a mnemonic: itself and without each size suffix it may
// carry.
std::vector<std::string> x86_mnemonic_forms(const std::string& mnemonic) {
  // "movzbl" gives "movzbl", "movzb" and "movz", because each suffix is cut from the full mnemonic
  // and not from an already shortened form.
  std::vector<std::string> forms{mnemonic};
  for (const char* suffix : {"b", "w", "l", "q", "s", "t", "x", "y", "bw", "bl", "wl", "ll"}) {
    const std::string sfx = suffix;
    // The mnemonic must be longer than the suffix, so no form is ever empty.
    if (mnemonic.size() > sfx.size() && mnemonic.compare(mnemonic.size() - sfx.size(), sfx.size(), sfx) == 0)
      forms.push_back(mnemonic.substr(0, mnemonic.size() - sfx.size()));
  }
  return forms;
}

// Any form of our mnemonic may match any form of objdump's. The first pass tries the form as it
// is, the second its alias: "sall" gives "sal", which the alias table turns into "shl". A form
// without an alias ends after one pass.
bool x86_same_mnemonic(const std::string& ours, const std::string& theirs) {
  const std::vector<std::string> shown = x86_mnemonic_forms(theirs);
  // The form is taken by value because the alias replaces it between the passes.
  for (std::string form : x86_mnemonic_forms(ours)) {
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::string& s : shown)
        if (form == s || form == theirs || ours == s) return true;
      auto alias = x86_objdump_aliases.find(form);
      if (alias == x86_objdump_aliases.end()) break;
      form = alias->second;
    }
  }
  return false;
}

// The prefixes as objdump shows them before the instruction they stand on.
bool x86_same_prefix(const std::string& ours, const std::string& theirs) {
  // The names in a group are spellings of one prefix byte, F3 in the first group and F2 in the
  // second.
  static const std::vector<std::vector<std::string>> groups = {
      {"rep", "repe", "repz", "xrelease"}, {"repne", "repnz", "xacquire"}};
  if (ours == theirs) return true;
  for (const auto& group : groups) {
    bool a = false, b = false;
    for (const std::string& name : group) {
      a |= name == ours;
      b |= name == theirs;
    }
    // Both names must be in the same group; a prefix found in neither group agrees only with its
    // own spelling.
    if (a && b) return true;
  }
  return false;
}

// The mnemonic and operands of a line, our writer's ("\tmnemonic\toperands")
// or objdump's ("mnemonic operands").
void x86_split_line(const std::string& line, std::string& mnemonic, std::vector<std::string>& operands) {
  // Trimming removes the writer's leading tab and the line end, so the first blank left is the one
  // after the mnemonic. Without a blank the whole text is the mnemonic and there are no operands.
  const std::string text = x86_trim(line);
  const std::size_t blank = text.find_first_of(" \t");
  mnemonic = text.substr(0, blank);
  operands = blank == std::string::npos ? std::vector<std::string>{} : x86_split_operands(text.substr(blank + 1));
}

// These are the accumulators of byte, word and long string elements, which objdump may spell out
// although our line leaves them implied.
bool x86_is_accumulator(const std::string& operand) {
  return operand == "%al" || operand == "%ax" || operand == "%eax";
}

// Whether objdump's line shows the instruction our line spells.
bool x86_disassembly_agrees(const std::string& ours, const std::string& theirs, const taicpu& instruction,
                            bool jump_target, const std::string& target_name) {
  // The mnemonics are compared first. After that both operand lists are brought step by step to a
  // common form, and what is left is compared pair by pair. The steps change the lists in place,
  // so each one sees what those before it have removed.
  std::string mine, shown;
  std::vector<std::string> my_operands, shown_operands;
  x86_split_line(ours, mine, my_operands);
  x86_split_line(theirs, shown, shown_operands);
  // "fdisi(8087 only)": instructions objdump marks as those of old processors.
  const std::size_t only = shown.find('(');
  if (only != std::string::npos) shown.erase(only);
  if (!x86_same_mnemonic(mine, shown)) return false;
  // A direct target is judged by the label objdump prints beside the address. The angle brackets
  // are part of the search, so that I1 is not found in <I12>.
  if (jump_target) return theirs.find("<" + target_name + ">") != std::string::npos;
  // The default segment of the string instructions' esi operand.
  for (std::string& o : shown_operands)
    if (o.compare(0, 4, "%ds:") == 0) o.erase(0, 4);
  // The count 1 of the short shifts and rotations.
  if (shown_operands.size() + 1 == my_operands.size() && my_operands.front() == "$1")
    my_operands.erase(my_operands.begin());
  // Operands objdump adds: the stack top of x87 forms, xmm0 of the blends,
  // the destination repeated by imul, the accumulator and the pointers of
  // the bare string forms.
  if (shown_operands.size() > my_operands.size()) {
    // If our line shows no operands, extra ones from objdump are accepted only when the
    // instruction itself has none.
    if (my_operands.empty()) return instruction.operand_count == 0;
    // At most one added operand is removed, by the first rule that fits; a larger difference fails
    // at the size comparison. For imul, "$3,%eax" against "$3,%eax,%eax" loses the repeated last
    // register. As our list is not empty here, objdump's has at least two entries, which the index
    // of the last but one needs.
    if (shown_operands.size() == my_operands.size() + 1) {
      if (shown_operands.back() == "%st") shown_operands.pop_back();
      else if (shown_operands.front() == "%st") shown_operands.erase(shown_operands.begin());
      else if (shown_operands.front() == "%xmm0") shown_operands.erase(shown_operands.begin());
      else if (is_x86_any_string_instruction(instruction.opcode) && x86_is_accumulator(shown_operands.back()))
        shown_operands.pop_back();
      else if (is_x86_any_string_instruction(instruction.opcode) && x86_is_accumulator(shown_operands.front()))
        shown_operands.erase(shown_operands.begin());
      else if (instruction.opcode == A_IMUL && shown_operands[shown_operands.size() - 1] == shown_operands[shown_operands.size() - 2])
        shown_operands.pop_back();
    }
  }
  // Register operands that objdump leaves out where they are implied.
  if (shown_operands.empty()) {
    // Only registers can be implied. A memory operand or an immediate that objdump does not show
    // is a real difference.
    for (const std::string& o : my_operands)
      if (o.empty() || o[0] != '%') return false;
    return true;
  }
  // From here on both lists have the same length, which the indexing in the comparisons below
  // relies on.
  if (shown_operands.size() != my_operands.size()) return false;
  // test and xchg read the same with their operands exchanged.
  if ((instruction.opcode == A_TEST || instruction.opcode == A_XCHG) && my_operands.size() == 2 &&
      x86_same_operand(my_operands[0], shown_operands[1]) && x86_same_operand(my_operands[1], shown_operands[0]))
    return true;
  for (std::size_t i = 0; i < my_operands.size(); ++i)
    if (!x86_same_operand(my_operands[i], shown_operands[i])) return false;
  return true;
}

// The shared part of the two template tests. After assemble_instances, the lines, jump flags and
// refusals are all indexed by instance, and kept.o holds the program both tests compare with. The
// instances stay owned by the fixture until TearDown, so whatever is printed or put into a code
// list must be a copy.
class X86TemplatesAgainstAs : public qxc_test::X86WriterFixture {
 protected:
  void SetUp() override {
    X86WriterFixture::SetUp();
    init_x86_assembler_tables();
  }
  void TearDown() override {
    for (x86templateinstance& instance : instances) free_object(instance.instruction);
    X86WriterFixture::TearDown();
  }

  // The shell command succeeds only if both programs are found; the tests skip themselves
  // otherwise.
  static bool have_binutils() {
    return std::system("command -v as >/dev/null 2>&1 && command -v objdump >/dev/null 2>&1") == 0;
  }

  // The instances with a label before each (made by `make_label`), their
  // lines, which of them as refuses (checked against the rows), and
  // kept.o: the lines as takes, a nop in place of each refused one.
  void assemble_instances(const std::function<TAsmSymbol*(const std::string&)>& make_label) {
    // label(n) returns the label I(n+1), which stands just behind instance n, and creates all
    // labels up to it on demand. The first call with 0 makes I0 and I1.
    auto label = [&](int n) {
      while (static_cast<int>(labels.size()) <= n + 1)
        labels.push_back(make_label("I" + std::to_string(labels.size())));
      return labels[n + 1];
    };
    instances = qxc_test::x86_template_instances(label);
    // Makes sure that every instance and the closing nop have a label, even if the last instances
    // asked for none.
    label(static_cast<int>(instances.size()));
    // With a lower bound on the count, a template table that yields few or no instances cannot
    // pass unnoticed.
    ASSERT_GT(instances.size(), 2000u);
    // The text: a label before each instance; a prefix gets an instruction
    // to stand before.
    lines.assign(instances.size(), "");
    jump_target.assign(instances.size(), false);
    // Messages from as name a line of the source text, and this map leads from that line back to
    // the instance.
    std::map<int, std::size_t> instance_of_line;
    std::string text = "\t.text\n";
    int line_number = 1;
    for (std::size_t i = 0; i < instances.size(); ++i) {
      const tinsentry& entry = x86_instruction_templates[instances[i].template_index];
      const tinsflags flags = entry.flags;
      // Only a jump whose operands are all immediates has a label as its target. A jump through a
      // register or memory is compared like any other instruction.
      jump_target[i] = is_x86_jump_or_call_opcode(entry.opcode) || entry.opcode == A_XBEGIN;
      for (int n = 0; n < entry.operand_count; ++n) {
        std::uint32_t types[4];
        std::memcpy(types, reinterpret_cast<const unsigned char*>(&entry) + offsetof(tinsentry, operand_types),
                    sizeof types);
        if (!(types[n] & OT_IMMEDIATE)) jump_target[i] = false;
      }
      // A copy is printed, so the instance itself remains for the later steps.
      lines[i] = line_of(static_cast<taicpu*>(instances[i].instruction->make_copy()));
      text += "I" + std::to_string(i) + ":\n";
      ++line_number;
      text += lines[i];
      instance_of_line[++line_number] = i;
      // The added stosb is counted but not mapped to an instance; a message about that line would
      // therefore stop at the assertion below.
      if (flags.contains(IF_PRE)) {
        text += "\tstosb\n";
        ++line_number;
      }
    }
    // The closing label gives a jump in the last instance its target, and the nop puts an
    // instruction behind that label.
    text += "I" + std::to_string(instances.size()) + ":\n\tnop\n";
    {
      // The enclosing block closes the stream, so the text is completely written before as starts.
      std::ofstream(dir_ + "all.s") << text;
    }
    // The exit status is ignored because refused lines are expected here. The outcome is read from
    // errors.txt.
    std::system(("as --32 -o " + dir_ + "all.o " + dir_ + "all.s 2> " + dir_ + "errors.txt").c_str());
    // Every line as refuses must be a row with its reason, and every row's
    // templates must be refused.
    {
      std::ifstream errors(dir_ + "errors.txt");
      for (std::string e; std::getline(errors, e);) {
        // A message has the form "path:line: text", and the number is taken from between the first
        // two colons, so dir_ must not contain a colon. Headings such as "all.s: Assembler
        // messages:" have no number there and are skipped.
        const std::size_t first = e.find(':');
        if (first == std::string::npos) continue;
        const std::size_t second = e.find(':', first + 1);
        if (second == std::string::npos) continue;
        long long n = 0;
        if (!x86_parse_number(e.substr(first + 1, second - first - 1), n)) continue;
        auto it = instance_of_line.find(static_cast<int>(n));
        ASSERT_NE(it, instance_of_line.end()) << e;
        const std::size_t i = it->second;
        // nop has no size suffix: as takes the default size for a memory
        // operand and says so.
        if (e.find("Warning:") != std::string::npos && instances[i].instruction->opcode == A_NOP) continue;
        const std::string name = att_opcode_names[instances[i].instruction->opcode];
        const bool expected = x86_refused_opcodes.count(name) != 0 || x86_refused_template(instances[i]);
        EXPECT_TRUE(expected) << e << "\n  line: " << lines[i] << "  template " << instances[i].template_index;
        // An unexpected refusal is recorded too, so that it is left out of kept.s and the
        // remaining instances can still be compared. As this is a set, several messages about one
        // line count once.
        refused.insert(i);
      }
    }
    for (std::size_t i = 0; i < instances.size(); ++i) {
      const std::string name = att_opcode_names[instances[i].instruction->opcode];
      if (x86_refused_opcodes.count(name) != 0 || x86_refused_template(instances[i])) {
        EXPECT_TRUE(refused.count(i) != 0) << "as takes " << lines[i];
      }
    }
    // Again without the refused lines.
    text = "\t.text\n";
    // The labels are numbered exactly as in the first text, so an instance keeps its index in the
    // listings.
    for (std::size_t i = 0; i < instances.size(); ++i) {
      text += "I" + std::to_string(i) + ":\n";
      // A refused instance keeps its label, which a jump may target.
      if (refused.count(i) != 0) {
        text += "\tnop\n";
        continue;
      }
      text += lines[i];
      const tinsflags flags = x86_instruction_templates[instances[i].template_index].flags;
      if (flags.contains(IF_PRE)) text += "\tstosb\n";
    }
    text += "I" + std::to_string(instances.size()) + ":\n\tnop\n";
    {
      std::ofstream(dir_ + "kept.s") << text;
    }
    // With the refused lines gone, as must accept everything; without kept.o there is nothing to
    // compare with.
    ASSERT_EQ(std::system(("as --32 -o " + dir_ + "kept.o " + dir_ + "kept.s 2> " + dir_ + "errors.txt").c_str()), 0);
  }

  // objdump's lines of an object by the label they follow: the first line
  // of the disassembly, or (`bytes_only`) the bytes of every instruction and
  // the relocations with their offset from the label.
  std::map<long long, std::vector<std::string>> objdump_by_label(const std::string& object, const std::string& options,
                                                                 bool bytes_only) {
    const std::string listing = object + ".d";
    EXPECT_EQ(std::system(("objdump " + options + " " + object + " > " + listing).c_str()), 0);
    std::map<long long, std::vector<std::string>> shown;
    std::ifstream dump(listing);
    // The value -1 means that no numbered label is in force, and lines are skipped until the next
    // one.
    long long current = -1;
    unsigned long long label_address = 0;
    for (std::string line; std::getline(dump, line);) {
      // In the heading "00000012 <I5>:" the match is at 8 and the length is 14. The number starts
      // 3 characters after the match, and 14 - 8 - 5 = 1 character remains once the closing ">:"
      // is left out, giving "5".
      const std::size_t open = line.find(" <I");
      if (open != std::string::npos && !line.empty() && line.back() == ':') {
        long long n = 0;
        current = x86_parse_number(line.substr(open + 3, line.size() - open - 5), n) ? n : -1;
        // The heading starts with the address of the label in hexadecimal, here 0x12.
        label_address = std::stoull(line.substr(0, open), nullptr, 16);
        continue;
      }
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos || current < 0) continue;
      auto& slot = shown[current];
      if (!bytes_only) {
        // Only the first instruction after a label is kept, which is the instance itself; a stosb
        // listed separately after a prefix is ignored.
        const std::size_t tab = line.find(":\t");
        if (tab != std::string::npos && slot.empty()) slot.push_back(line.substr(tab + 2));
        continue;
      }
      const std::string address = x86_trim(line.substr(0, colon));
      const std::string rest = line.substr(colon + 1);
      unsigned long long at = 0;
      try {
        at = std::stoull(address, nullptr, 16);
      } catch (...) {
        continue;
      }
      // A line that names a relocation is kept with its address relative to the label: 0x13 under
      // a label at 0x12 gives "+1".
      if (rest.find("R_386_") != std::string::npos) {
        slot.push_back("+" + std::to_string(at - label_address) + " " + x86_trim(rest));
      } else {
        // The bytes stand between the tab at the start and the next one. Cutting there drops the
        // disassembled text, so only the encoding is compared.
        const std::size_t tab = rest.find('\t', 1);
        slot.push_back(x86_trim(rest.substr(0, tab)));
      }
    }
    return shown;
  }

  // labels[i] stands before instance i, and there are more labels than instances because of the
  // closing one.
  std::vector<TAsmSymbol*> labels;
  std::vector<x86templateinstance> instances;
  std::vector<std::string> lines;
  std::vector<bool> jump_target;
  std::set<std::size_t> refused;
};

// The labels need no definition in the assembler data here, since only their names are printed and
// the text for as defines them.
TEST_F(X86TemplatesAgainstAs, EveryTemplateInstanceAssemblesToItself) {
  if (!have_binutils()) GTEST_SKIP() << "no binutils";
  assemble_instances([&](const std::string& name) { return data->reference_external_symbol(name, AT_FUNCTION); });
  const std::map<long long, std::vector<std::string>> shown =
      objdump_by_label(dir_ + "kept.o", "-d -w --no-show-raw-insn", false);
  int disagreements = 0;
  for (std::size_t i = 0; i < instances.size(); ++i) {
    if (refused.count(i) != 0) continue;
    const std::string ours = x86_trim(lines[i]);
    auto it = shown.find(static_cast<long long>(i));
    // An instance missing from the listing gives empty text, which is then reported as a
    // disagreement.
    const std::string theirs = it == shown.end() || it->second.empty() ? "" : it->second.front();
    const tinsflags flags = x86_instruction_templates[instances[i].template_index].flags;
    // A prefix is judged by the first word of objdump's line alone, because the stosb it stands
    // before may follow on the same line.
    const bool agrees = flags.contains(IF_PRE)
                            ? x86_same_prefix(ours, theirs.substr(0, theirs.find_first_of(" \t")))
                            : x86_disassembly_agrees(ours, theirs, *instances[i].instruction, jump_target[i],
                                                     "I" + std::to_string(i + 1));
    // Every disagreement is counted, but only the first 60 are printed; the final check reports
    // the total.
    if (!agrees && ++disagreements <= 60)
      ADD_FAILURE() << "template " << instances[i].template_index << ": " << ours << "  objdump: " << theirs;
  }
  EXPECT_EQ(disagreements, 0);
}

TEST_F(X86TemplatesAgainstAs, EveryTemplateInstanceEncodesAsAsDoes) {
  if (!have_binutils()) GTEST_SKIP() << "no binutils";
  target_system = system_i386_linux_info;
  target_assembler = i386_elf_assembler_info;
  // Installing the i386 target replaces the global elf_target, so the old one is kept and put back
  // on both ways out of this test.
  const TElfTarget saved_elf = elf_target;
  install_i386_elf_target();
  // Unlike in the disassembly test, the labels are entered as local definitions, because the
  // internal assembler itself has to place them and resolve the jumps to them.
  assemble_instances([&](const std::string& name) {
    return data->enter_plain_symbol_definition(shortstring(name), AB_LOCAL, AT_FUNCTION, nullptr);
  });
  // The same program for the internal assembler.
  TAsmList* code = data->lists[al_procedures];
  code->append_item(create<tai_section>(sec_code, shortstring(), 16, secorder_default));
  // Follows kept.s item by item: a label before each instance, a nop for a refused one, a stosb
  // after a prefix, and a closing label with a nop. Any difference in the sequence would move the
  // later addresses and change the encoded jump distances.
  for (std::size_t i = 0; i < instances.size(); ++i) {
    code->append_item(create<tai_symbol>(labels[i], 0, false));
    if (refused.count(i) != 0) {
      code->append_item(taicpu::create_bare(A_NOP));
      continue;
    }
    // The code list gets a copy because TearDown frees the instance.
    code->append_item(instances[i].instruction->make_copy());
    const tinsflags flags = x86_instruction_templates[instances[i].template_index].flags;
    if (flags.contains(IF_PRE)) code->append_item(taicpu::create_bare(A_STOSB));
  }
  code->append_item(create<tai_symbol>(labels[instances.size()], 0, false));
  code->append_item(taicpu::create_bare(A_NOP));
  TInternalAssembler* assembler = create<TElfAssembler>(i386_elf_assembler_info, false);
  assembler->obj_file_name = dir_ + "ours.o";
  // An instance that finds no template is reported with its line.
  auto* previous_hook = comment_hook;
  // The hook is a plain function pointer, so its lambda cannot capture anything and reaches the
  // local vector through this static pointer. The old hook is put back while the vector is still
  // alive.
  static std::vector<std::string>* refusals = nullptr;
  std::vector<std::string> refused_here;
  refusals = &refused_here;
  comment_hook = [](std::uint32_t, const std::string& text) {
    refusals->push_back(text);
    return true;
  };
  // An abort is caught and only noted, so that the hook, the assembler object and elf_target are
  // cleaned up before FAIL leaves the test.
  bool aborted = false;
  try {
    assembler->produce_object_file();
  } catch (const ECompilerAbort&) {
    aborted = true;
  }
  comment_hook = previous_hook;
  // A message is a failure even if the assembler finished, and its text names what was rejected.
  for (const std::string& text : refused_here) ADD_FAILURE() << text;
  if (aborted) {
    free_object(assembler);
    elf_target = saved_elf;
    FAIL() << "the internal assembler stopped";
  }
  free_object(assembler);
  elf_target = saved_elf;
  ASSERT_EQ(current_error_count(), 0);
  // The bytes and relocations after each label.
  const auto theirs = objdump_by_label(dir_ + "kept.o", "-dr -w", true);
  const auto ours = objdump_by_label(dir_ + "ours.o", "-dr -w", true);
  // Joins the lines after a label into one text, so that the bytes, relocations and their order
  // are compared at once and can be printed as they are.
  auto joined = [](const std::vector<std::string>& text) {
    std::string out;
    for (const std::string& line : text) out += line + "\n";
    return out;
  };
  int disagreements = 0;
  for (std::size_t i = 0; i < instances.size(); ++i) {
    auto a = ours.find(static_cast<long long>(i));
    auto b = theirs.find(static_cast<long long>(i));
    const std::string mine = a == ours.end() ? "" : joined(a->second);
    const std::string shown = b == theirs.end() ? "" : joined(b->second);
    // As in the disassembly test, all disagreements are counted while only the first 80 are
    // printed.
    if (mine != shown && ++disagreements <= 80)
      ADD_FAILURE() << "template " << instances[i].template_index << " (" << x86_trim(lines[i]) << "):\n ours:\n"
                    << mine << " as:\n" << shown;
  }
  EXPECT_EQ(disagreements, 0);
}

// Relocations that as writes otherwise, both valid: its type and ours.
struct x86relocationrow {
  const char* theirs;
  const char* ours;
  const char* why;
};
const x86relocationrow x86_other_relocations[] = {
    {"R_386_GOT32X", "R_386_GOT32",
     "as marks a load through the global offset table as one the linker may relax; the encoder writes the plain "
     "GOT32 relocation"},
};

// Each case refers to a symbol in another way and is written twice, as text for as and as items
// for the internal assembler. Both objects must then show the same bytes and relocations after
// each label.
TEST_F(X86TemplatesAgainstAs, ReferencesToSymbolsAreRelocatedAsAsDoes) {
  if (!have_binutils()) GTEST_SKIP() << "no binutils";
  target_system = system_i386_linux_info;
  target_assembler = i386_elf_assembler_info;
  const TElfTarget saved_elf = elf_target;
  install_i386_elf_target();
  TAsmSymbol* ext = data->reference_external_symbol("ext", AT_DATA);
  TAsmSymbol* routine = data->reference_external_symbol("routine", AT_FUNCTION);
  TAsmSymbol* got = data->reference_external_symbol("_GLOBAL_OFFSET_TABLE_", AT_DATA);
  // This is the one data symbol defined in the object itself; the other three are external and
  // stay for the linker to resolve.
  TAsmSymbol* local_data = data->enter_plain_symbol_definition("lvar", AB_LOCAL, AT_DATA, nullptr);
  auto reference = [](TAsmSymbol* symbol, TRegister base, std::int32_t offset, trefaddr kind) {
    treference ref = qxc_test::x86_reference(base, NR_NO, 0, offset);
    ref.symbol = symbol;
    ref.address_kind = kind;
    return ref;
  };
  auto jump = [](taicpu* instruction) {
    instruction->is_jump = true;
    return instruction;
  };
  // Differs from the first case only in its address kind, which is set afterwards because the
  // constructor takes just the symbol.
  taicpu* plt_call = taicpu::create_with_symbol_operand(A_CALL, S_NO, routine);
  plt_call->operands[0]->ref->address_kind = addr_pic;
  // The position in this list becomes the number of the label. An i386 ELF relocation keeps its
  // addend in the relocated field, so offsets such as 4, -1 and 8 are checked through the
  // instruction bytes and not through the relocation lines.
  std::vector<taicpu*> cases = {
      taicpu::create_with_symbol_operand(A_CALL, S_NO, routine),
      jump(taicpu::create_with_symbol_operand(A_JMP, S_NO, routine)),
      jump(taicpu::create_conditional_with_symbol(A_Jcc, C_NE, S_NO, routine)),
      taicpu::create_with_reference_then_register(A_MOV, S_L, reference(ext, NR_NO, 4, addr_no), NR_EAX),
      taicpu::create_with_reference_then_register(A_MOV, S_L, reference(ext, NR_EBX, 0, addr_no), NR_ECX),
      taicpu::create_with_reference_then_register(A_MOV, S_B, reference(ext, NR_ESI, -1, addr_no), NR_DL),
      taicpu::create_with_symbol_offset_then_register(A_MOV, S_L, ext, 0, NR_EAX),
      taicpu::create_with_symbol_and_offset(A_PUSH, S_L, ext, 8),
      plt_call,
      taicpu::create_with_reference_then_register(A_MOV, S_L, reference(ext, NR_EBX, 0, addr_pic), NR_EAX),
      taicpu::create_with_symbol_offset_then_register(A_ADD, S_L, got, 0, NR_EBX),
      taicpu::create_with_register_then_reference(A_MOV, S_L, NR_EAX, reference(local_data, NR_NO, 0, addr_no)),
      taicpu::create_with_register_then_reference(A_MOV, S_W, NR_AX, reference(local_data, NR_EDI, 2, addr_no)),
      taicpu::create_with_constant_then_reference(A_MOV, S_L, 7, reference(ext, NR_NO, 0, addr_no)),
  };
  std::string text = "\t.text\n";
  TAsmList* code = data->lists[al_procedures];
  code->append_item(create<tai_section>(sec_code, shortstring(), 16, secorder_default));
  std::vector<std::string> written;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The line is printed from a copy, since the instruction itself goes into the code list a few
    // lines below.
    written.push_back(line_of(static_cast<taicpu*>(cases[i]->make_copy())));
    text += "I" + std::to_string(i) + ":\n" + written.back();
    code->append_item(create<tai_symbol>(data->enter_plain_symbol_definition(shortstring("I" + std::to_string(i)),
                                                                              AB_LOCAL, AT_FUNCTION, nullptr),
                                         0, false));
    code->append_item(cases[i]);
  }
  // The long before lvar puts it at offset 4 of the data section, so a reference expressed from
  // the start of the section has to carry that 4.
  text += "I" + std::to_string(cases.size()) + ":\n\tnop\n\t.data\n\t.long 0\nlvar:\n\t.long 0\n";
  code->append_item(create<tai_symbol>(data->enter_plain_symbol_definition(
                                           shortstring("I" + std::to_string(cases.size())), AB_LOCAL, AT_FUNCTION,
                                           nullptr),
                                       0, false));
  code->append_item(taicpu::create_bare(A_NOP));
  // The data section repeats the one in the text: one long, then lvar with its own long. A
  // different layout would give references to lvar another addend.
  code->append_item(create<tai_section>(sec_data, shortstring(), 4, secorder_default));
  code->append_item(tai_const::new_int32(0));
  code->append_item(create<tai_symbol>(local_data, 4, false));
  code->append_item(tai_const::new_int32(0));
  {
    std::ofstream(dir_ + "refs.s") << text;
  }
  // All of these lines must be accepted by as, so unlike the first run over the templates the exit
  // status counts.
  ASSERT_EQ(std::system(("as --32 -o " + dir_ + "refs.o " + dir_ + "refs.s").c_str()), 0);
  TInternalAssembler* assembler = create<TElfAssembler>(i386_elf_assembler_info, false);
  assembler->obj_file_name = dir_ + "ours.o";
  assembler->produce_object_file();
  free_object(assembler);
  elf_target = saved_elf;
  ASSERT_EQ(current_error_count(), 0);
  const auto theirs = objdump_by_label(dir_ + "refs.o", "-dr -w", true);
  const auto ours = objdump_by_label(dir_ + "ours.o", "-dr -w", true);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto a = ours.find(static_cast<long long>(i));
    auto b = theirs.find(static_cast<long long>(i));
    // Both entries must exist before they are dereferenced below.
    ASSERT_NE(a, ours.end());
    ASSERT_NE(b, theirs.end());
    // A copy is changed, because the map read from objdump is constant.
    std::vector<std::string> shown = b->second;
    for (std::string& line : shown)
      for (const x86relocationrow& row : x86_other_relocations) {
        // The tab after the type name ensures that only the complete name matches. A line with
        // "R_386_GOT32X" and a tab comes to read "R_386_GOT32" and the same tab, with the symbol
        // after it unchanged.
        const std::size_t at = line.find(std::string(row.theirs) + "\t");
        if (at != std::string::npos) line.replace(at, std::strlen(row.theirs), row.ours);
      }
    EXPECT_EQ(a->second, shown) << x86_trim(written[i]);
    // Two empty lists would be equal, so at least one line is required.
    EXPECT_NE(a->second.size(), 0u);
  }
}

}  // namespace
}  // namespace qxc

#endif
