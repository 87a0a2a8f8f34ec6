// Tests of the input and output intrinsics: Write, WriteLn, Read, ReadLn,
// WriteStr, ReadStr, Str and Val become blocks of run-time helper calls in
// their type check.
#include <gtest/gtest.h>

#include <deque>
#include <regex>
#include <string>

#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "ninl_io_fixture.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_nodes::shown_message_numbers;

// Replaces every "{P}" (the pointer size) and "{N}" (the native signed
// integer's name) of an expected dump.
std::string for_build(std::string text) {
  // The name is read from the global type on each call, so the expected text follows the integer
  // type that the build has set up.
  const std::string native = native_sint_type->type_display_name().str();
  // Each search starts again at the beginning of the text. The loop ends because the digits put in
  // contain no "{P}": with a pointer size of 8, "size={P}" becomes "size=8" and cannot match
  // again.
  for (std::size_t at; (at = text.find("{P}")) != std::string::npos;)
    text.replace(at, 3, std::to_string(build_pointer_size));
  // This ends under the same condition: the type's name must not itself contain "{N}".
  for (std::size_t at; (at = text.find("{N}")) != std::string::npos;) text.replace(at, 3, native);
  // The parameter is a copy, so the caller's text stays as it was.
  return text;
}

// The helpers a lowered tree calls, in the order they appear.
std::string called_helpers(const std::string& dump) {
  // After "calln" the pattern skips everything up to the first blank, which covers the result type
  // in "calln:^untyped kzr_get_output", and captures the helper's name. A result type printed with
  // a blank in its name would hide its call from the list.
  static const std::regex helper("calln[^ ]* (kzr_[a-z0-9_]+)");
  std::string names;
  // Matches come from left to right, so calls in successive statements are listed in statement
  // order and an outer call comes before one nested in its arguments. Names are joined by one
  // blank with none at the end, which is the form the expected strings must have.
  for (auto it = std::sregex_iterator(dump.begin(), dump.end(), helper); it != std::sregex_iterator(); ++it)
    names += (names.empty() ? "" : " ") + (*it)[1].str();
  return names;
}

// Adds to the family fixture an enumeration type and a builder for argument chains. The tests call
// the type check through lowered, or through checked where they need the node itself.
class TextIntrinsics : public testing_nodes::IntrinsicFamilyFixture {
 protected:
  // The base class sets up first, since the enumeration is made with its create function.
  void SetUp() override {
    IntrinsicFamilyFixture::SetUp();
    colour = create<tenumdef>();
    // The range 0..3 is set by hand because no members are added to the type here.
    colour->set_min_value(0);
    colour->set_max_value(3);
  }

  // The arguments in source order, chained as the parser does: last first.
  // A null entry marks the next argument as a format argument (":w").
  static tnode* args(std::initializer_list<tnode*> in_source_order) {
    // For args({load(n), nullptr, ord(8, longint_type)}), which is n:8 in source, the chain
    // returned starts with the 8, marked as a format argument, and continues with n. An empty list
    // gives a null chain.
    tnode* chain = nullptr;
    bool colon = false;
    for (tnode* a : in_source_order) {
      // The marker makes no parameter node of its own; it only leaves a note for the next real
      // entry. Width and precision therefore need one null entry each, as in i:5:2.
      if (a == nullptr) {
        colon = true;
        continue;
      }
      auto* p = callparanode_class->create_para(a, chain);
      // The flag must be set before colon is cleared on the next line, or no format argument would
      // be marked.
      if (colon) p->argument_flags.include(cpf_is_colon_para);
      colon = false;
      // The new node already points to the earlier arguments, so making it the head keeps the last
      // source argument in front.
      chain = p;
    }
    return chain;
  }
  // Runs the type check only. The dump shows the tree before the first pass has touched it.
  std::string lowered(tinlinenumber number, tnode* arguments) { return normalised_dump(checked(number, arguments)); }

  // The symbol is looked up under its upper-case name, although the dumps print the type as
  // "Text".
  static tdef* text_type_def() { return find_system_type_symbol("TEXT")->type_def; }

  // Set in SetUp. A null type in the tables below stands for this type, because the static type
  // globals have no enumeration to name there.
  tenumdef* colour = nullptr;
};

tnode* text(const char* s) { return stringconstnode_class->create_from_shortstring(shortstring(s)); }

// The pointer to the output file is fetched once into a temp, and both the write call and the
// closing call dereference it. Parameters are printed last first, so the value comes before the
// file and the width; 0 is the width used when the source gives none.
TEST_F(TextIntrinsics, WriteLnOfAnIntegerCallsOneHelperPerArgumentAndClosesTheLine) {
  tlocalvarsym* n = local("n", native_sint_type);
  // Comparing the whole tree also fixes the order of the statements: the temp must be created
  // before the assignment and may be deleted only after kzr_writeln_end has used it.
  EXPECT_EQ(lowered(in_writeln_x, args({load(n)})),
            for_build("blockn:untyped(statementn(nothingn:untyped), statementn(tempcreaten:untyped size={P}), "
                      "statementn(assignn:untyped(temprefn:^Text, typeconvn:^Text(calln:^untyped kzr_get_output))), "
                      "statementn(calln:untyped kzr_write_text_sint(callparan:{N}(loadn:{N} n, "
                      "callparan:Text(derefn:Text(temprefn:^Text), callparan:LongInt(ordconstn:LongInt 0))))), "
                      "statementn(calln:untyped kzr_writeln_end(callparan:Text(derefn:Text(temprefn:^Text)))), "
                      "statementn(tempdeleten:untyped))"));
  EXPECT_EQ(shown_message_numbers(), "");
}

// A null argument chain is valid input: the output file is still fetched and closed off, with no
// write helper between the two calls.
TEST_F(TextIntrinsics, WriteLnWithoutArgumentsOnlyEndsTheLineOfTheStandardOutput) {
  EXPECT_EQ(called_helpers(lowered(in_writeln_x, nullptr)), "kzr_get_output kzr_writeln_end");
}

// The whole way of writeln('Hello'): the type check lowers it to helper
// calls, the first pass takes those calls through to code generation.
TEST_F(TextIntrinsics, WriteLnOfAStringConstantPassesBothPasses) {
  // The slot is a reference to the kept node pointer, so it shows the block that replaced the
  // intrinsic and the first pass can work on it in place.
  tnode*& slot = checked(in_writeln_x, args({text("Hello")}));
  first_pass_in_place(slot);
  EXPECT_EQ(shown_message_numbers(), "");
  EXPECT_EQ(slot->nodetype, blockn);
  // The flag sits on the new block, which shows that the pass ran on the lowered tree and not just
  // on the intrinsic.
  EXPECT_TRUE(slot->flags.contains(nf_pass1_done));
  EXPECT_EQ(called_helpers(normalised_dump(slot)), "kzr_get_output kzr_write_text_shortstr kzr_writeln_end");
  // The constant must arrive at the call with its text and as a short string, since the helper was
  // chosen for that type.
  EXPECT_NE(normalised_dump(slot).find("stringconstn:ShortString 'Hello'"), std::string::npos) << normalised_dump(slot);
}

// No row passes a file, so each sequence starts with the helper that fetches the standard input or
// output. The last helper depends on the intrinsic alone: kzr_write_end for Write, kzr_writeln_end
// for WriteLn, and likewise for Read and ReadLn.
TEST_F(TextIntrinsics, EachArgumentTypeChoosesItsHelper) {
  struct tcase {
    const char* what;
    tinlinenumber number;
    tdef* type;
    const char* helpers;
    // It is searched for as plain text, so it may stop in the middle of a name or a node.
    const char* fragment;  // a part of the lowered tree that shows the argument's form
  };
  const tcase cases[] = {
      {"unsigned integer", in_write_x, byte_type, "kzr_get_output kzr_write_text_uint kzr_write_end", "loadn:Byte v"},
      {"short string", in_write_x, shortstring_type, "kzr_get_output kzr_write_text_shortstr kzr_write_end", ""},
      {"character", in_write_x, char_type, "kzr_get_output kzr_write_text_char kzr_write_end", ""},
      {"boolean", in_write_x, boolean_type, "kzr_get_output kzr_write_text_boolean kzr_write_end", ""},
      // A float gets its kind, precision -1 and width -32767.
      {"float", in_write_x, s64real_type, "kzr_get_output kzr_write_text_float kzr_write_end",
       "ordconstn:LongInt -32767, callparan:LongInt(ordconstn:LongInt -1, callparan:LongInt(ordconstn:LongInt 1"},
      {"enumeration", in_writeln_x, nullptr, "kzr_get_output kzr_write_text_enum kzr_writeln_end",
       "typeconvn:LongInt(loadn:<enumeration type> v"},
      // A byte is read into a temp of the native unsigned integer, checked
      // against the byte's range and then assigned.
      {"read byte", in_read_x, byte_type, "kzr_get_input kzr_read_text_uint kzr_read_text_check_range kzr_read_end",
       "typeconvn:Byte(temprefn:"},
      {"read native integer", in_read_x, native_sint_type, "kzr_get_input kzr_read_text_sint kzr_read_end", ""},
      {"read string", in_readln_x, shortstring_type, "kzr_get_input kzr_read_text_shortstr kzr_readln_end",
       "callparan:ShortString(loadn:ShortString v"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one routine, so each takes a new name: v0, v1 and so on. Fragments such as
    // "loadn:Byte v" stop before the number and thus do not depend on the row's position.
    tlocalvarsym* v = local(next_name(), c.type != nullptr ? c.type : colour);
    const std::string dump = lowered(c.number, args({load(v)}));
    EXPECT_EQ(called_helpers(dump), c.helpers) << dump;
    EXPECT_NE(dump.find(c.fragment), std::string::npos) << dump;
    EXPECT_EQ(shown_message_numbers(), "");
  }
}

TEST_F(TextIntrinsics, IsoLikeOutputTakesTheIsoHelperAndWidthMinusOne) {
  // The mode must be on before the type check, which is where the helper is chosen.
  current_settings.mode_switches.include(m_isolike_io);
  tlocalvarsym* n = local("n", native_sint_type);
  const std::string dump = lowered(in_write_x, args({load(n)}));
  EXPECT_EQ(called_helpers(dump), "kzr_get_output kzr_write_text_sint_iso kzr_write_end");
  // The closing parenthesis right after -1 shows that the width ends the chain. Without this mode
  // the same call passes 0.
  EXPECT_NE(dump.find("callparan:LongInt(ordconstn:LongInt -1)"), std::string::npos) << dump;
}

TEST_F(TextIntrinsics, AFileVariableIsTheFileOfEveryCall) {
  tlocalvarsym* f = local("f", text_type_def());
  tlocalvarsym* n = local("n", native_sint_type);
  // The variable n is loaded by two separate nodes, one for each place in the tree. Three
  // arguments give only two write calls because the first one is taken as the file.
  const std::string dump = lowered(in_writeln_x, args({load(f), load(n), load(n)}));
  EXPECT_EQ(called_helpers(dump), "kzr_write_text_sint kzr_write_text_sint kzr_writeln_end");
  // A plain file variable can be loaded again for each call, so no temp is wanted. The short text
  // catches tempcreaten, temprefn and tempdeleten alike.
  EXPECT_EQ(dump.find("temp"), std::string::npos) << dump;
  EXPECT_EQ(shown_message_numbers(), "");
}

// A typed file gets neither the text helpers nor a closing call. The element and the file are
// passed as untyped parameters, so the helper needs the element's size as well: 4 bytes for a
// LongInt.
TEST_F(TextIntrinsics, ElementsOfATypedFileGoThroughTheTypedHelper) {
  tlocalvarsym* f = local("f", tfiledef::construct_typed(longint_type));
  tlocalvarsym* i = local("i", longint_type);
  EXPECT_EQ(lowered(in_write_x, args({load(f), load(i)})),
            "blockn:untyped(statementn(nothingn:untyped), statementn(calln:untyped kzr_typed_write("
            "callparan:<Formal type>(loadn:LongInt i, callparan:<Formal type>(loadn:File Of LongInt f, "
            "callparan:LongInt(ordconstn:LongInt 4))))))");
}

TEST_F(TextIntrinsics, BadArgumentsAreReportedAndLeaveAnErrorNode) {
  struct tcase {
    const char* what;
    tinlinenumber number;
    // A number and not a chain, so that a row's nodes are built only when the row runs.
    int arguments;  // which argument list below
    const char* messages;
  };
  tlocalvarsym* i = local("i", longint_type);
  tlocalvarsym* b = local("b", boolean_type);
  tlocalvarsym* s = local("s", shortstring_type);
  tlocalvarsym* typed = local("tf", tfiledef::construct_typed(longint_type));
  tlocalvarsym* untyped = local("uf", tfiledef::construct_untyped());
  auto argument_list = [&](int which) -> tnode* {
    switch (which) {
      case 0:  // i:5:2, b:1:1 -- both precisions are wrong, both are reported
        return args({load(i), nullptr, ord(5, longint_type), nullptr, ord(2, longint_type), load(b), nullptr,
                     ord(1, longint_type), nullptr, ord(1, longint_type)});
      case 1:
        return args({load(b)});
      case 2:
        return args({load(typed), load(i)});
      case 3:
        return args({load(untyped), load(i)});
      // Two rows use this list: for WriteStr the string is a destination without a value, for Val
      // it is a source without a target.
      case 4:
        return args({load(s)});
      case 5:
        return args({load(i)});
      // Val takes the source, the target and the code in this order, so the second string is the
      // wrong one.
      case 6:
        return args({load(s), load(s), load(i)});
      default:
        return args({load(i), load(i)});
    }
  };
  // Each expected entry is a message number with a semicolon; "3073;3073;" means that the message
  // came once for i and once for b.
  const tcase cases[] = {
      {"precision on integer and boolean", in_write_x, 0, "3073;3073;"},
      {"reading a boolean", in_read_x, 1, "4018;"},
      {"writeln on a typed file", in_writeln_x, 2, "4019;"},
      {"untyped file", in_read_x, 3, "4020;"},
      {"writestr without value", in_writestr_x, 4, "3026;"},
      {"str without destination", in_str_x_string, 5, "3026;"},
      {"val without target", in_val_x, 4, "3026;"},
      {"val into a string", in_val_x, 6, "4023;"},
      {"str into an integer", in_str_x_string, 7, "3203;"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The error node takes the place of the intrinsic, which is visible here because slot refers
    // to the kept pointer.
    tnode*& slot = checked(c.number, argument_list(c.arguments));
    EXPECT_EQ(slot->nodetype, errorn) << normalised_dump(slot);
    EXPECT_EQ(shown_message_numbers(), c.messages);
    // Without this the messages would pile up: the second row would see "3073;3073;4018;" in place
    // of "4018;".
    forget_messages();
  }
}

TEST_F(TextIntrinsics, StrNamesItsHelperByDestinationAndValueType) {
  struct tcase {
    const char* what;
    tdef* value_type;
    const char* helper;
    const char* fragment;
  };
  // A Byte goes to the signed helper because all its values fit the native signed integer; only
  // the native unsigned type needs the other one. For a float the chain has -1 before -32767, the
  // reverse of the order Write uses.
  const tcase cases[] = {
      {"native integer", native_sint_type, "kzr_shortstr_sint", "callparan:LongInt(ordconstn:LongInt -1"},
      {"byte", byte_type, "kzr_shortstr_sint", "loadn:Byte v"},
      {"native unsigned", native_uint_type, "kzr_shortstr_uint", ""},
      {"boolean", boolean_type, "kzr_shortstr_bool", ""},
      {"float", s64real_type, "kzr_shortstr_float", "ordconstn:LongInt -1, callparan:LongInt(ordconstn:LongInt -32767"},
      // An enumeration passes its type information and name table after
      // the width -1.
      {"enumeration", nullptr, "kzr_shortstr_enum",
       "callparan:^untyped(addrn:^untyped(rttin:^untyped), callparan:^untyped(addrn:^untyped(rttin:^untyped), "
       "callparan:LongInt(ordconstn:LongInt -1, callparan:LongInt(typeconvn:LongInt(loadn:<enumeration type> v"},
  };
  tlocalvarsym* s = local("s", shortstring_type);
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tlocalvarsym* v = local(next_name(), c.value_type != nullptr ? c.value_type : colour);
    // Str takes the value first and the destination last, so the destination is the head of the
    // chain.
    const std::string dump = lowered(in_str_x_string, args({load(v), load(s)}));
    EXPECT_EQ(called_helpers(dump), c.helper) << dump;
    EXPECT_NE(dump.find(c.fragment), std::string::npos) << dump;
    EXPECT_EQ(shown_message_numbers(), "");
  }
}

TEST_F(TextIntrinsics, StrIntoAnAnsiStringPassesItsCodePage) {
  tlocalvarsym* n = local("n", native_sint_type);
  tlocalvarsym* a = local("a", current_ansistring_type());
  // This is Str(n:8, a); the null entry marks the 8 as the width.
  const std::string dump = lowered(in_str_x_string, args({load(n), nullptr, ord(8, longint_type), load(a)}));
  EXPECT_EQ(called_helpers(dump), "kzr_ansistr_sint");
  // Searching backwards from position 0 can match only at the start, so this tests a prefix: the
  // call itself is the root, with no block around it. The text stops before the code page's
  // number, which may differ between set-ups.
  EXPECT_EQ(dump.rfind("calln:untyped kzr_ansistr_sint(callparan:Word(ordconstn:Word ", 0), 0U) << dump;
  // The given width takes the place of the default -1 seen for short strings.
  EXPECT_NE(dump.find("ordconstn:LongInt 8"), std::string::npos) << dump;
}

TEST_F(TextIntrinsics, ValReturnsTheValueAndPassesTheCodeDirectlyOrThroughATemp) {
  tlocalvarsym* s = local("s", shortstring_type);
  tlocalvarsym* i = local("i", native_sint_type);
  tlocalvarsym* code = local("code", native_sint_type);
  tlocalvarsym* narrow = local("w", word_type);
  // A code variable of the code type's size is passed itself.
  EXPECT_EQ(lowered(in_val_x, args({load(s), load(i), load(code)})),
            for_build("blockn:untyped(statementn(nothingn:untyped), statementn(assignn:untyped(loadn:{N} i, "
                      "calln:{N} kzr_val_sint_shortstr(callparan:{N}(loadn:{N} code, "
                      "callparan:ShortString(loadn:ShortString s, callparan:LongInt(ordconstn:LongInt {P})))))))"));
  // A narrower one gets the value of a temp after the call.
  const std::string through_temp = lowered(in_val_x, args({load(s), load(i), load(narrow)}));
  // The temp has the native signed type that the helper fills in, and the conversion to Word
  // happens in a separate assignment.
  EXPECT_NE(through_temp.find(for_build("statementn(assignn:untyped(loadn:Word w, typeconvn:Word(temprefn:{N})))")),
            std::string::npos)
      << through_temp;
  EXPECT_EQ(shown_message_numbers(), "");
}

TEST_F(TextIntrinsics, ValNamesItsHelperByTargetType) {
  struct tcase {
    const char* what;
    tdef* type;
    const char* helper;
  };
  // Val sends a Byte to the unsigned helper, while Str sends it to the signed one. A LongInt
  // shares its helper with the native integer.
  const tcase cases[] = {
      {"signed", longint_type, "kzr_val_sint_shortstr"},
      {"unsigned", byte_type, "kzr_val_uint_shortstr"},
      {"float", s64real_type, "kzr_val_real_shortstr"},
      {"enumeration", nullptr, "kzr_val_enum_shortstr"},
  };
  tlocalvarsym* s = local("s", shortstring_type);
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    tlocalvarsym* v = local(next_name(), c.type != nullptr ? c.type : colour);
    // The code argument is left out, which is allowed: no message is expected for two arguments.
    const std::string dump = lowered(in_val_x, args({load(s), load(v)}));
    EXPECT_EQ(called_helpers(dump), c.helper) << dump;
    EXPECT_EQ(shown_message_numbers(), "");
  }
}

}  // namespace
}  // namespace qxc
