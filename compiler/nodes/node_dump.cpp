// Tree dumps: the header line of every node, the nesting of children, and
// the helpers that node classes use to print their own part.
#include <cstdio>
#include <string>

#include "codegen/cgbase.h"
#include "nodes/node.h"
#include "nodes/nutils.h"
#include "symbols/symtype.h"

namespace qxc {

// Turns a node tree into indented text by recursion: dump_tree writes one node's header and lets
// dump_children append the subtrees to the same string. The unary, binary and tertiary classes
// call their base first, so operands come out in the order left, right, third. The current
// indentation is shared by the whole recursion, so a call that deepens it must be matched by one
// that takes it back. Statement lists are walked in a loop instead, which keeps their statements
// at one level.
std::string dump_indent;

// Indexed by the numeric value of tnodetype, so the order must follow the enumeration. Too few
// names would still compile and leave null pointers at the end, which must not be appended to a
// string.
const char* const node_type_names[tnodetype_count] = {
    "<emptynode>",     "addn",          "muln",           "subn",          "divn",
    "symdifn",         "modn",          "assignn",        "loadn",         "rangen",
    "ltn",             "lten",          "gtn",            "gten",          "equaln",
    "unequaln",        "inn",           "orn",            "xorn",          "shrn",
    "shln",            "slashn",        "andn",           "subscriptn",    "derefn",
    "addrn",           "ordconstn",     "typeconvn",      "calln",         "callparan",
    "realconstn",      "unaryminusn",   "unaryplusn",     "asmn",          "vecn",
    "pointerconstn",   "stringconstn",  "notn",           "inlinen",       "niln",
    "errorn",          "typen",         "setelementn",    "setconstn",     "blockn",
    "statementn",      "ifn",           "breakn",         "continuen",     "whilerepeatn",
    "forn",            "exitn",         "casen",          "labeln",        "goton",
    "tryexceptn",      "raisen",        "tryfinallyn",    "onn",           "isn",
    "asn",             "starstarn",     "arrayconstructn", "arrayconstructrangen", "tempcreaten",
    "temprefn",        "tempdeleten",   "addoptn",        "nothingn",      "loadvmtaddrn",
    "guidconstn",      "rttin",         "loadparentfpn",  "objcselectorn", "objcprotocoln",
    "specializen"};

namespace {

// The names of the node flags, by value.
constexpr int node_flag_count = static_cast<int>(nf_ignore_for_wpo) + 1;
// dump_header uses the flag's value as the index. The size comes from nf_ignore_for_wpo, so a flag
// with a higher value is not printed until the count is changed.
const char* const node_flag_names[node_flag_count] = {
    "nf_swapable",     "nf_swapped",          "nf_error",          "nf_pass1_done",
    "nf_write",        "nf_modify",           "nf_address_taken",  "nf_is_funcret",
    "nf_isproperty",   "nf_processing",       "nf_no_lvalue",      "nf_usercode_entry",
    "nf_no_checkpointer", "nf_memindex",      "nf_memseg",         "nf_callunique",
    "nf_absolute",     "nf_is_currency",      "nf_has_pointerdiv", "nf_short_bool",
    "nf_isomod",       "nf_assign_done_in_right", "nf_forcevaria", "nf_novariaallowed",
    "nf_explicit",     "nf_internal",         "nf_load_procvar",   "nf_inlineconst",
    "nf_get_asm_position", "nf_block_with_exit", "nf_ignore_for_wpo"};

// The name of a location kind; a kind outside the table (never set by the
// compiler itself) prints as invalid rather than reading past the table.
const char* location_kind_name(TCGLoc kind) {
  auto k = static_cast<std::size_t>(kind);
  return k < TCGLoc_count ? location_kind_names[k] : location_kind_names[LOC_INVALID];
}

// A kind outside the table prints as <emptynode>, so that text in a dump can also mean a damaged
// nodetype.
const char* node_type_name(tnodetype t) {
  auto k = static_cast<std::size_t>(t);
  return k < tnodetype_count ? node_type_names[k] : node_type_names[emptynode];
}

}  // namespace

void tnode::dump_tree(std::string& text) const {
  text += dump_indent;
  text += '(';
  dump_header(text);
  text += '\n';
  // Deepened only after the opening line and taken back before the closing one, so both
  // parentheses of a node stand in the same column.
  dump_indent_more();
  dump_children(text);
  dump_indent_less();
  text += dump_indent;
  text += ")\n";
}

// Writes neither indentation nor a line end, because dump_tree and dump_statement_list each put
// their own around it.
void tnode::dump_header(std::string& text) const {
  text += node_type_name(nodetype);
  if (resultdef != nullptr) {
    text += ", resultdef = ";
    text += resultdef->qualified_type_name().view();
    text += " = \"";
    text += resultdef->type_display_name().view();
    text += '"';
  } else {
    text += ", resultdef = <nil>";
  }
  text += ", pos = (";
  text += std::to_string(pos.line);
  text += ',';
  text += std::to_string(pos.column);
  text += "), loc = ";
  text += location_kind_name(location.kind);
  text += ", expectloc = ";
  text += location_kind_name(expectloc);
  text += ", flags = [";
  // Keeps the comma away from the first name: two set flags give [nf_swapable,nf_write], none
  // gives [].
  bool first = true;
  for (int f = 0; f < node_flag_count; ++f) {
    if (!flags.contains(static_cast<tnodeflag>(f))) continue;
    if (!first) text += ',';
    text += node_flag_names[f];
    first = false;
  }
  text += "], cmplx = ";
  // The estimate only reads the tree.
  text += std::to_string(estimate_tree_cost(const_cast<tnode*>(this)));
}

void tunarynode::dump_children(std::string& text) const {
  tnode::dump_children(text);
  dump_child_or_nil(text, left);
}

void tbinarynode::dump_children(std::string& text) const {
  tunarynode::dump_children(text);
  dump_child_or_nil(text, right);
}

void ttertiarynode::dump_children(std::string& text) const {
  tbinarynode::dump_children(text);
  dump_child_or_nil(text, third);
}

// A missing child still takes a line, so position identifies the operand: a tertiary node without
// right prints left, nil, third.
void dump_child_or_nil(std::string& text, const tnode* node) {
  if (node != nullptr) {
    node->dump_tree(text);
    return;
  }
  text += dump_indent;
  text += "nil\n";
}

void dump_node_to_output(const tnode* node) {
  std::string text;
  dump_child_or_nil(text, node);
  std::fputs(text.c_str(), stdout);
}

void dump_indent_more() { dump_indent += "   "; }

// Removes one level of three spaces; on an empty string it does nothing.
void dump_indent_less() { dump_indent.erase(0, 3); }

void dump_statement_list(std::string& text, const tnode* first) {
  for (const tnode* statement = first; statement != nullptr;) {
    text += dump_indent;
    text += '(';
    dump_indent_more();
    statement->dump_header(text);
    text += '\n';
    // Only a binary node has a statement in left and a successor in right. Any other node prints
    // its header and a nil line, and ends the walk.
    const auto* list =
        statement->is_a(tbinarynode::static_class()) ? static_cast<const tbinarynode*>(statement) : nullptr;
    dump_child_or_nil(text, list != nullptr ? list->left : nullptr);
    text += '\n';
    dump_indent_less();
    text += dump_indent;
    text += ")\n";
    statement = list != nullptr ? list->right : nullptr;
  }
}

}  // namespace qxc
