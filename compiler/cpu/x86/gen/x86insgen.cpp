// The generator of the x86 instruction tables: reads the instruction
// definitions (x86ins.dat) and writes, into one output directory,
//
//   x86ops.def        one row per opcode, in definition order:
//                     QXC_X86_OPCODE(identifier, "standard name", "AT&T name", suffix class)
//   x86templates.inc  the instruction templates, sorted by opcode, as
//                     initialisers of tinsentry
//   x86props.inc      the property set of every opcode, as initialisers of
//                     tinschangeset
//
// Usage: x86insgen <definition file> <output directory>
//
// The definition file is line based; '#' starts a comment.
//
//   define NAME = item, item ...     a named group of property items
//   op IDENT [std=name] [att=name] [suf=INT|FPU|FPUINT|INTDUAL|MM] [ch=item,item ...]
//                                     starts an opcode (A_IDENT); the standard
//                                     name is IDENT in lower case unless given,
//                                     the AT&T name the standard name unless given;
//                                     the property items are TInsChange values
//                                     without their Ch_ prefix or defined groups,
//                                     "None" standing for an empty set
//   operands | code | flags           a template of the current opcode
//
// Operands are written in Intel order, separated by commas ("void" or
// nothing for none); each is a '|'-joined list of terms: an operand class
// with optional sizes ("reg16/32", "rm8", "mem", "xmmrm128") or one of
// "far", "near", "short", "to".  The code is a blank-separated list of
// encoder steps (hexadecimal literal bytes, "B8+r0", "70+cc", "m0r1", "m0/4",
// "id1", "osz0", "vex", ...; see code_tokens below).  Flags are the template
// flags without their IF_ prefix.
//
// Every error names the line; the tool then exits with status 1 and writes
// nothing.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct operand_class {
  const char* name;
  std::uint32_t bits;
  bool sized;  // takes size suffixes
};

// Operand classes (the bits of the instruction model's operand types).
const operand_class operand_classes[] = {
    {"reg", 0x209000, true},        {"rm", 0x208000, true},         {"mem", 0x00C000, true},
    {"imm", 0x002000, true},        {"sbyte", 0x002101, false},     {"unity", 0x012000, false},
    {"acc", 0x219000, true},        {"reg_al", 0x219001, false},    {"reg_ax", 0x219002, false},
    {"reg_eax", 0x219004, false},   {"reg_cl", 0x229001, false},    {"reg_cx", 0x229002, false},
    {"reg_ecx", 0x229004, false},   {"reg_dx", 0x249002, false},    {"sreg", 0x401002, false},
    {"reg_cs", 0x411002, false},    {"reg_dess", 0x421002, false},  {"reg_fsgs", 0x441002, false},
    {"reg_creg", 0x111004, false},  {"reg_cr4", 0x181004, false},   {"reg_dreg", 0x121004, false},
    {"reg_treg", 0x141004, false},  {"fpureg", 0x1001000, true},    {"fpu0", 0x1011000, false},
    {"mmxreg", 0x2009000, true},    {"mmxrm", 0x2008000, true},     {"xmmreg", 0x4009000, true},
    {"xmmrm", 0x4008000, true},     {"ymmreg", 0x8009000, true},    {"ymmrm", 0x8008000, true},
    {"xmem", 0x4209000, true},      {"ymem", 0x8209000, true},      {"memoffs", 0x01C000, true},
};

std::uint32_t size_bits(int bits) {
  switch (bits) {
    case 8: return 0x1;
    case 16: return 0x2;
    case 32: return 0x4;
    case 64: return 0x8;
    case 80: return 0x10;
    case 128: return 0x10000000;
    case 256: return 0x20000000;
    default: return 0;
  }
}

const char* const template_flags[] = {
    "SM",     "SM2",   "SB",         "SW",        "SD",     "AR0",      "AR1",        "AR2",   "PRIV",
    "SMM",    "PROT",  "NOX86_64",   "UNDOC",     "FPU",    "MMX",      "3DNOW",      "SSE",   "SSE2",
    "SSE3",   "SSE64", "SVM",        "SSE4",      "SSSE3",  "SSE41",    "SSE42",      "AVX",   "AVX2",
    "BMI1",   "BMI2",  "16BITONLY",  "FMA",       "FMA4",   "TSX",      "RAND",       "XSAVE", "PREFETCHWT1",
    "8086",   "186",   "286",        "386",       "486",    "PENT",     "P6",         "KATMAI", "WILLAMETTE",
    "PRESCOTT", "X86_64", "SANDYBRIDGE", "NEC",   "CYRIX",  "AMD",      "PRE",        "PASS2", "IMM4",
    "IMM3"};

const char* const suffix_classes[][2] = {{"", "AttSufNONE"},     {"INT", "AttSufINT"},
                                         {"FPU", "AttSufFPU"},   {"FPUINT", "AttSufFPUint"},
                                         {"INTDUAL", "AttSufINTdual"}, {"MM", "AttSufMM"}};

struct opcode_def {
  std::string ident;
  std::string std_name;
  std::string att_name;
  std::string suffix;
  std::vector<std::string> changes;
  int line;
};

struct template_def {
  int opcode;
  std::vector<std::uint32_t> operands;
  std::vector<std::uint8_t> code;
  std::vector<std::string> flags;
  int line;
};

int error_count = 0;
std::string file_name;

void error(int line, const std::string& text) {
  std::cerr << file_name << ":" << line << ": " << text << "\n";
  ++error_count;
}

std::string trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(trim(part));
  if (!s.empty() && s.back() == sep) parts.push_back("");
  return parts;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> result;
  std::istringstream in(s);
  std::string w;
  while (in >> w) result.push_back(w);
  return result;
}

bool parse_hex_byte(const std::string& s, std::uint8_t& value) {
  if (s.size() != 2 || !std::isxdigit(static_cast<unsigned char>(s[0])) ||
      !std::isxdigit(static_cast<unsigned char>(s[1])))
    return false;
  value = static_cast<std::uint8_t>(std::stoul(s, nullptr, 16));
  return true;
}

bool parse_operand(const std::string& text, std::uint32_t& bits, std::string& why) {
  bits = 0;
  for (const std::string& term : split(text, '|')) {
    if (term == "far") { bits |= 0x20; continue; }
    if (term == "near") { bits |= 0x40; continue; }
    if (term == "short") { bits |= 0x80; continue; }
    if (term == "to") { bits |= 0x200; continue; }
    // The longest class name that the term starts with, followed by nothing
    // or by its sizes.
    const operand_class* found = nullptr;
    std::size_t k = 0;
    for (const operand_class& c : operand_classes) {
      const std::string name = c.name;
      if (term.compare(0, name.size(), name) != 0 || name.size() <= k) continue;
      if (term.size() > name.size() && !std::isdigit(static_cast<unsigned char>(term[name.size()]))) continue;
      found = &c;
      k = name.size();
    }
    if (found == nullptr) {
      why = "unknown operand class in \"" + term + "\"";
      return false;
    }
    bits |= found->bits;
    std::string sizes = term.substr(k);
    if (!sizes.empty()) {
      if (!found->sized) {
        why = "\"" + std::string(found->name) + "\" takes no size";
        return false;
      }
      for (const std::string& size : split(sizes, '/')) {
        std::uint32_t b = 0;
        if (!size.empty() && std::all_of(size.begin(), size.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
          b = size_bits(std::stoi(size));
        if (b == 0) {
          why = "bad size \"" + size + "\" in \"" + term + "\"";
          return false;
        }
        bits |= b;
      }
    }
  }
  return true;
}

// One encoder step of the code language.
bool parse_code_token(const std::string& t, std::vector<std::uint8_t>& code, std::vector<std::uint8_t>& literals,
                      std::string& why) {
  auto flush = [&] {
    std::size_t i = 0;
    while (i < literals.size()) {
      std::size_t n = std::min<std::size_t>(3, literals.size() - i);
      code.push_back(static_cast<std::uint8_t>(n));
      for (std::size_t j = 0; j < n; ++j) code.push_back(literals[i + j]);
      i += n;
    }
    literals.clear();
  };
  std::uint8_t byte = 0;
  if (parse_hex_byte(t, byte)) {
    literals.push_back(byte);
    return true;
  }
  flush();
  if (t.empty()) return true;
  // Byte plus register number, condition or inverted condition.
  if (t.size() > 3 && t[2] == '+' && parse_hex_byte(t.substr(0, 2), byte)) {
    const std::string what = t.substr(3);
    if (what == "cc") { code.push_back(0x0B); code.push_back(byte); return true; }
    if (what == "ncc") { code.push_back(0x13); code.push_back(byte); return true; }
    if (what.size() == 2 && what[0] == 'r' && what[1] >= '0' && what[1] <= '2') {
      code.push_back(static_cast<std::uint8_t>(0x08 + (what[1] - '0')));
      code.push_back(byte);
      return true;
    }
    why = "bad step \"" + t + "\"";
    return false;
  }
  struct fixed_step {
    const char* name;
    std::uint8_t value;
  };
  static const fixed_step fixed_steps[] = {
      {"popseg", 0x04},  {"popfsgs", 0x05}, {"pushseg", 0x06}, {"pushfsgs", 0x07}, {"a16", 0xC8},
      {"a32", 0xC9},     {"osz0", 0xD0},    {"osz1", 0xD1},    {"osz2", 0xD2},     {"o16", 0xD4},
      {"o32", 0xD5},     {"o64", 0xD6},     {"rep", 0xDB},     {"repne", 0xDC},    {"p66", 0xF1},
      {"vex", 0xF2},     {"vexw1", 0xF3},   {"vexl", 0xF4},    {"is4_2", 0xF6},    {"is4_3", 0xF7},
      {"map0f", 0xF8},   {"map0f38", 0xF9}, {"map0f3a", 0xFA},
  };
  for (const fixed_step& s : fixed_steps)
    if (t == s.name) {
      code.push_back(s.value);
      return true;
    }
  // Operand steps: a prefix and an operand number.
  struct operand_step {
    const char* prefix;
    std::uint8_t base;
    int max_operand;
  };
  static const operand_step operand_steps[] = {
      {"sb", 0x0C, 2}, {"ib", 0x10, 2}, {"ub", 0x14, 3}, {"iw", 0x18, 2}, {"iv", 0x1C, 2},
      {"id", 0x20, 2}, {"rb", 0x28, 2}, {"iq", 0x2C, 2}, {"rd", 0x34, 2}, {"v", 0x3C, 2},
  };
  for (const operand_step& s : operand_steps) {
    const std::string prefix = s.prefix;
    if (t.size() == prefix.size() + 1 && t.compare(0, prefix.size(), prefix) == 0 && std::isdigit(static_cast<unsigned char>(t.back()))) {
      int n = t.back() - '0';
      if (n > s.max_operand) break;
      code.push_back(static_cast<std::uint8_t>(s.base + n));
      return true;
    }
  }
  // ModRM: "m<rm>r<reg>" (register field from an operand) or "m<rm>/<n>".
  if (t.size() == 4 && t[0] == 'm' && t[1] >= '0' && t[1] <= '3') {
    int rm = t[1] - '0';
    if (t[2] == 'r' && t[3] >= '0' && t[3] <= '3') {
      code.push_back(static_cast<std::uint8_t>(0x40 | (rm << 3) | (t[3] - '0')));
      return true;
    }
    if (t[2] == '/' && t[3] >= '0' && t[3] <= '7' && rm <= 2) {
      code.push_back(static_cast<std::uint8_t>(0x80 | (rm << 3) | (t[3] - '0')));
      return true;
    }
  }
  why = "bad step \"" + t + "\"";
  return false;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string hex32(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: x86insgen <definition file> <output directory>\n";
    return 2;
  }
  file_name = argv[1];
  std::ifstream in(file_name);
  if (!in) {
    std::cerr << "x86insgen: cannot read " << file_name << "\n";
    return 1;
  }
  std::map<std::string, std::vector<std::string>> groups;
  std::vector<opcode_def> opcodes;
  std::vector<template_def> templates;
  std::set<std::string> idents;
  opcodes.push_back({"NONE", "none", "none", "", {}, 0});
  templates.push_back({0, {}, {}, {}, 0});
  std::string raw;
  int line_number = 0;
  while (std::getline(in, raw)) {
    ++line_number;
    std::string line = raw.substr(0, raw.find('#'));
    line = trim(line);
    if (line.empty()) continue;
    std::vector<std::string> w = words(line);
    if (w[0] == "define") {
      std::size_t eq = line.find('=');
      if (w.size() < 3 || eq == std::string::npos) {
        error(line_number, "define needs NAME = items");
        continue;
      }
      std::vector<std::string> items;
      for (const std::string& item : split(line.substr(eq + 1), ','))
        if (!item.empty()) items.push_back(item);
      groups[w[1]] = items;
      continue;
    }
    if (w[0] == "op") {
      if (w.size() < 2) {
        error(line_number, "op needs a name");
        continue;
      }
      opcode_def op{w[1], lower(w[1]), "", "", {}, line_number};
      if (!idents.insert(w[1]).second || w[1] == "NONE") error(line_number, "opcode " + w[1] + " defined twice");
      for (std::size_t k = 2; k < w.size(); ++k) {
        std::size_t eq = w[k].find('=');
        if (eq == std::string::npos) {
          error(line_number, "bad attribute \"" + w[k] + "\"");
          continue;
        }
        std::string key = w[k].substr(0, eq), value = w[k].substr(eq + 1);
        if (key == "std") op.std_name = value;
        else if (key == "att") op.att_name = value;
        else if (key == "suf") op.suffix = value;
        else if (key == "ch") {
          std::vector<std::string> pending = split(value, ',');
          std::set<std::string> expanding;
          while (!pending.empty()) {
            std::string item = pending.front();
            pending.erase(pending.begin());
            if (item.empty()) continue;
            auto g = groups.find(item);
            if (g != groups.end()) {
              pending.insert(pending.begin(), g->second.begin(), g->second.end());
              continue;
            }
            // "None" marks an opcode that changes nothing the property set tracks.
            if (item == "None") continue;
            if (std::find(op.changes.begin(), op.changes.end(), item) == op.changes.end()) op.changes.push_back(item);
          }
        } else {
          error(line_number, "bad attribute \"" + key + "\"");
        }
      }
      if (op.att_name.empty()) op.att_name = op.std_name;
      bool known_suffix = false;
      for (const auto& s : suffix_classes) known_suffix |= op.suffix == s[0];
      if (!known_suffix) error(line_number, "bad suffix class \"" + op.suffix + "\"");
      if (op.std_name.size() > 16 || op.att_name.size() > 16) error(line_number, "name longer than 16 characters");
      opcodes.push_back(op);
      continue;
    }
    if (opcodes.size() == 1) {
      error(line_number, "template before the first opcode");
      continue;
    }
    std::vector<std::string> fields = split(line, '|');
    // The operand field may itself hold '|' between terms: the code and the
    // flags are the last two fields.
    if (fields.size() < 3) {
      error(line_number, "a template needs operands | code | flags");
      continue;
    }
    std::string flags_text = fields.back();
    fields.pop_back();
    std::string code_text = fields.back();
    fields.pop_back();
    std::string operand_text;
    for (std::size_t k = 0; k < fields.size(); ++k) operand_text += (k ? "|" : "") + fields[k];
    template_def t{static_cast<int>(opcodes.size()) - 1, {}, {}, {}, line_number};
    if (operand_text != "void" && !operand_text.empty()) {
      for (const std::string& operand : split(operand_text, ',')) {
        std::uint32_t bits = 0;
        std::string why;
        if (!parse_operand(operand, bits, why)) error(line_number, why);
        t.operands.push_back(bits);
      }
    }
    if (t.operands.size() > 4) error(line_number, "more than four operands");
    std::vector<std::uint8_t> literals;
    for (const std::string& step : words(code_text)) {
      std::string why;
      if (!parse_code_token(step, t.code, literals, why)) error(line_number, why);
    }
    std::string why;
    parse_code_token("", t.code, literals, why);
    if (t.code.size() > 10) error(line_number, "code longer than 10 bytes");
    for (const std::string& flag : split(flags_text, ',')) {
      if (flag.empty()) continue;
      bool known = false;
      for (const char* f : template_flags) known |= flag == f;
      if (!known) error(line_number, "unknown flag \"" + flag + "\"");
      t.flags.push_back(flag);
    }
    templates.push_back(t);
  }
  std::vector<int> template_count(opcodes.size(), 0);
  for (const template_def& t : templates) ++template_count[t.opcode];
  for (std::size_t k = 1; k < opcodes.size(); ++k)
    if (template_count[k] == 0) error(opcodes[k].line, "opcode " + opcodes[k].ident + " has no template");
  if (error_count > 0) return 1;

  const std::string dir = argv[2];
  {
    std::ofstream out(dir + "/x86ops.def");
    out << "// Generated by x86insgen from x86ins.dat: do not edit.\n";
    for (const opcode_def& op : opcodes) {
      const char* suffix = "AttSufNONE";
      for (const auto& s : suffix_classes)
        if (op.suffix == s[0]) suffix = s[1];
      out << "QXC_X86_OPCODE(" << op.ident << ", \"" << op.std_name << "\", \"" << op.att_name << "\", " << suffix
          << ")\n";
    }
    if (!out) return 1;
  }
  {
    std::ofstream out(dir + "/x86templates.inc");
    out << "// Generated by x86insgen from x86ins.dat: do not edit.\n";
    // Templates stay in definition order, which is opcode order.
    for (const template_def& t : templates) {
      out << "{A_" << opcodes[t.opcode].ident << ", " << t.operands.size() << ", {";
      for (int k = 0; k < 4; ++k) out << (k ? ", " : "") << hex32(k < static_cast<int>(t.operands.size()) ? t.operands[k] : 0);
      out << "}, {";
      for (std::size_t k = 0; k < t.code.size(); ++k) out << (k ? ", " : "") << hex32(t.code[k]);
      out << "}, tinsflags{";
      for (std::size_t k = 0; k < t.flags.size(); ++k) out << (k ? ", " : "") << "IF_" << t.flags[k];
      out << "}},\n";
    }
    if (!out) return 1;
  }
  {
    std::ofstream out(dir + "/x86props.inc");
    out << "// Generated by x86insgen from x86ins.dat: do not edit.\n";
    for (const opcode_def& op : opcodes) {
      out << "/* A_" << op.ident << " */ tinschangeset{";
      for (std::size_t k = 0; k < op.changes.size(); ++k) out << (k ? ", " : "") << "Ch_" << op.changes[k];
      out << "},\n";
    }
    if (!out) return 1;
  }
  return 0;
}
