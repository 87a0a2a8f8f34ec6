// Tests of the Objective-C selector and protocol nodes and of the helpers
// beside them: selector names, superclass loads, method signatures and the
// export of class symbols.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "link/export.h"
#include "link/targetdescdarwin.h"
#include "link/targetdesclinux.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nobjc.h"
#include "nodes/objcnodes.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "objc_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::load_routine;
using testing_nodes::normalised_dump;
using testing_nodes::ord;
using testing_nodes::shown_message_numbers;

class ObjcNodes : public testing_nodes::ObjcFixture {
 protected:
  // Type checking may replace the node, so the result is read from the kept slot. Callers go on
  // with the returned node.
  tnode* checked(tnode* node) {
    tnode*& slot = keep(node);
    check_types_in_place(slot);
    return slot;
  }
  // Registered in the table on top of the stack, which frees it.
  static tclassrefdef* classref(tobjectdef* cls) { return create<tclassrefdef>(cls); }
  static tnode* text(const char* s) { return stringconstnode_class->create_from_shortstring(shortstring(s)); }
  static tnode* type_node(tdef* def) {
    ttypenode* n = typenode_class->create_type_node(def);
    n->allowed = true;
    return n;
  }
};

// ---------------------------------------------------------------------------
// Selector and protocol nodes

TEST_F(ObjcNodes, SelectorsOfMethodsAndNamesAreOfTheSelectorType) {
  tobjectdef* cls = objc_class("NSThing");
  tprocdef* method = objc_method(cls, "initWithName", nullptr, {longint_type});
  tprocdef* plain = objc_method(cls, "plain", nullptr, {});
  // Without this option the routine is an ordinary method, although it was made in an Objective-C
  // class. It serves the row that expects 4085.
  plain->routine_options.exclude(po_objc);
  tstaticvarsym* number = global("number", longint_type);

  struct tcase {
    const char* what;
    // Called after the messages of the row before are cleared, so each row gets a fresh operand
    // and anything shown while building it counts for that row.
    std::function<tnode*()> operand;
    const char* messages;  // shown message numbers
  } cases[] = {
      {"a method", [&] { return load_routine(method->routine_symbol, method); }, ""},
      {"a valid name", [] { return text("initWithName:"); }, ""},
      {"an invalid name", [] { return text("init-name"); }, "4084;"},
      {"a method that is no Objective-C method", [&] { return load_routine(plain->routine_symbol, plain); }, "4085;"},
      {"a variable", [&] { return load(number); }, "4085;"},
      {"a number", [] { return ord(3, longint_type); }, "4086;"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    testing_symtable::shown_messages.clear();
    tnode* node = checked(objcselectornode_class->create_selector(c.operand()));
    EXPECT_EQ(shown_message_numbers(), c.messages);
    // An empty list of messages marks the rows that must succeed. These need the selector type and
    // no error flag; the others are checked for the flag alone.
    if (c.messages[0] == '\0') {
      EXPECT_EQ(node->resultdef, objc_sel_type);
      EXPECT_FALSE(node->flags.contains(nf_error));
    } else {
      EXPECT_TRUE(node->flags.contains(nf_error));
    }
  }
  // The last row ends in an error, so its message must still be in the list here.
  ASSERT_FALSE(testing_symtable::shown_messages.empty());
}

TEST_F(ObjcNodes, SelectorMessagesNameTheOffendingOperand) {
  tstaticvarsym* number = global("number", longint_type);
  checked(objcselectornode_class->create_selector(load(number)));
  // The size is asserted before the first element is read, since indexing an empty list would be
  // undefined.
  ASSERT_EQ(testing_symtable::shown_messages.size(), 1u);
  EXPECT_NE(testing_symtable::shown_messages[0].text.find("but got LongInt"), std::string::npos);

  testing_symtable::shown_messages.clear();
  tnode* invalid = checked(objcselectornode_class->create_selector(text("a:b")));
  ASSERT_EQ(testing_symtable::shown_messages.size(), 1u);
  EXPECT_NE(testing_symtable::shown_messages[0].text.find("\"a:b\""), std::string::npos);
  // The invalid name leaves the type to the pass driver.
  EXPECT_EQ(invalid->resultdef, error_definition);
}

TEST_F(ObjcNodes, BothFormsNeedTheObjectiveCModeSwitch) {
  current_settings.mode_switches.exclude(m_objectivec1);
  tobjectdef* protocol = objc_protocol("PThing");
  for (bool selector : {true, false}) {
    SCOPED_TRACE(selector ? "selector" : "protocol");
    // The two creation calls return different node types, so one is cast to the base class to give
    // the conditional a common type. The node is kept before the check, because the check does not
    // return normally.
    tnode*& slot = keep(selector ? static_cast<tnode*>(objcselectornode_class->create_selector(text("alloc")))
                                 : objcprotocolnode_class->create_protocol(type_node(protocol)));
    // With the mode switch off the check aborts instead of flagging the node, so the text is
    // collected by the helper. The first four characters of that text are the message number.
    std::vector<std::string> texts = abort_messages([&] { check_types_in_place(slot); });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].substr(0, 4), "3292");
  }
}

TEST_F(ObjcNodes, ProtocolExpressionsNeedAProtocolType) {
  tobjectdef* protocol = objc_protocol("PThing");
  tobjectdef* cls = objc_class("NSThing");

  tnode* good = checked(objcprotocolnode_class->create_protocol(type_node(protocol)));
  EXPECT_EQ(shown_message_numbers(), "");
  EXPECT_EQ(good->resultdef, objc_protocol_class_type);

  // A class is an Objective-C type but no protocol, which counts as a type mismatch and names the
  // type that was expected. The number further down is no type at all and gets another message,
  // 4003.
  checked(objcprotocolnode_class->create_protocol(type_node(cls)));
  ASSERT_EQ(shown_message_numbers(), "4001;");
  EXPECT_NE(testing_symtable::shown_messages[0].text.find("expected \"ObjCProtocol\""), std::string::npos);

  testing_symtable::shown_messages.clear();
  checked(objcprotocolnode_class->create_protocol(ord(1, longint_type)));
  EXPECT_EQ(shown_message_numbers(), "4003;");
}

TEST_F(ObjcNodes, AProtocolWithoutTheBindingUnitsProtocolClassIsFatal) {
  tobjectdef* protocol = objc_protocol("PThing");
  // The type is a global that other tests rely on. It is put back before the assertions, because a
  // failing ASSERT would leave the test with the global still null.
  tobjectdef* saved = objc_protocol_class_type;
  objc_protocol_class_type = nullptr;
  tnode*& slot = keep(objcprotocolnode_class->create_protocol(type_node(protocol)));
  std::vector<std::string> texts = abort_messages([&] { check_types_in_place(slot); });
  objc_protocol_class_type = saved;
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].substr(0, 4), "6050");
  EXPECT_NE(texts[0].find("\"Protocol\" in unit \"OBJC\""), std::string::npos);
}

TEST_F(ObjcNodes, AProtocolIsFetchedByItsExternalName) {
  tobjectdef* protocol = objc_protocol("PThing");
  // Differs from the name in the source, so finding it in the dump proves that the external name
  // is the one passed to the run-time call.
  protocol->external_name = pshortstring("NSThingProtocol");
  tnode*& slot = keep(objcprotocolnode_class->create_protocol(type_node(protocol)));
  check_types_in_place(slot);
  // Here the protocol node gives way to a call, so the slot is read again afterwards. Type
  // checking has to come first, as the pass works on a typed tree.
  first_pass_in_place(slot);
  ASSERT_EQ(slot->nodetype, calln);
  auto* call = static_cast<tcallnode*>(slot);
  EXPECT_EQ(call->routine_symbol->display_name().str(), "OBJC_GETPROTOCOL");
  EXPECT_EQ(call->resultdef, objc_protocol_class_type);
  EXPECT_NE(normalised_dump(call).find("NSThingProtocol"), std::string::npos) << normalised_dump(call);
}

TEST_F(ObjcNodes, InstalledClassesMakeTheirOwnNodesAndCopies) {
  tnode* selector = keep(objcselectornode_class->create_selector(text("alloc")));
  EXPECT_EQ(selector->nodetype, objcselectorn);
  tnode* copy = keep(copy_node_tree(selector));
  // The copy must be of the installed class itself; a copy made as a base class could still have
  // the right node kind.
  EXPECT_EQ(copy->class_type(), tobjcselectornode::static_class());
  EXPECT_TRUE(node_trees_equal(copy, selector));
}

// ---------------------------------------------------------------------------
// Superclass loads

TEST_F(ObjcNodes, SuperclassLoadsFollowTheRunTimeOfTheTarget) {
  tobjectdef* base = objc_class("NSBase");
  tobjectdef* cls = objc_class("NSThing", base);
  tobjectdef* category = objc_category("NSThingExtras", cls);
  struct tcase {
    const char* what;
    const tsysteminfo* target;
    tdef* def;
    // An empty text marks the row whose result is a run-time call; there the dump is searched for
    // the routine and the class name instead of being compared whole.
    const char* dump;
  } cases[] = {
      {"class, non-fragile", &system_aarch64_darwin_info, cls, "loadvmtaddrn:Class Of NSThing(typen:NSThing)"},
      {"category, non-fragile", &system_aarch64_darwin_info, category,
       "loadvmtaddrn:Class Of NSThing(typen:NSThing)"},
      {"class, fragile", &system_aarch64_linux_info, cls,
       "subscriptn:^untyped SUPERCLASS(derefn:<record type>(typeconvn:^OBJC_OBJECT("
       "loadvmtaddrn:Class Of NSThing(typen:NSThing))))"},
      {"metaclass, non-fragile", &system_aarch64_darwin_info, classref(cls), ""},
      {"category metaclass, fragile", &system_aarch64_linux_info, classref(category),
       "loadvmtaddrn:Class Of NSBase(loadvmtaddrn:Class Of NSBase(typen:NSBase))"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to be set before the load is built, because the target decides the shape of the tree.
    target_system = *c.target;
    tnode* load = keep(make_objc_superclass_load(c.def));
    std::string dump = normalised_dump(load);
    if (c.def == cls && target_system.system == system_aarch64_darwin) {
      EXPECT_TRUE(static_cast<tloadvmtaddrnode*>(load)->is_message_receiver);
    }
    if (std::string(c.dump).empty()) {
      EXPECT_NE(dump.find("OBJC_GETMETACLASS"), std::string::npos) << dump;
      EXPECT_NE(dump.find("NSThing"), std::string::npos) << dump;
    } else {
      EXPECT_EQ(dump, c.dump);
    }
  }
  // An ordinal type is neither a class nor a class reference, so the helper must stop with an
  // internal error rather than return a tree.
  EXPECT_EQ(internal_error_of([&] { make_objc_superclass_load(longint_type); }), 2009090901);
}

// ---------------------------------------------------------------------------
// Method signatures

TEST_F(ObjcNodes, SignatureOffsetsAddUpTheStackSizesBeforeEachParameter) {
  tobjectdef* cls = objc_class("NSThing");
  tprocdef* method = objc_method(cls, "setName", byte_type, {byte_type, longint_type, s64real_type, word_type});
  std::string text;
  encode_objc_method_signature(text, method);
  // A byte or a word counts 4 on the stack.
  EXPECT_EQ(text, "C20C0i4d8S16");
}

TEST_F(ObjcNodes, ReferenceParametersAreMarkedAsPointers) {
  tobjectdef* cls = objc_class("NSThing");
  tprocdef* method = objc_method(cls, "getSize", nullptr, {longint_type});
  // Passed by reference, the parameter takes the size of a pointer on the stack instead of that of
  // a LongInt. With 8-byte pointers the text is "v8^i0": no result, 8 bytes in all, and a pointer
  // to an integer at offset 0.
  method->parameter_at(0)->var_spez = vs_var;
  std::string text;
  encode_objc_method_signature(text, method);
  const std::string pointer = std::to_string(build_pointer_size);
  EXPECT_EQ(text, "v" + pointer + "^i0");
}

// ---------------------------------------------------------------------------
// Exported class symbols

// Keeps the names exported as variables, in order.
class tnamerecordingexportlib : public texportlib {
  QXC_CLASS(tnamerecordingexportlib, texportlib)

 public:
  std::vector<std::string> exported_variables;
  void export_variable(texported_item* item) override {
    // Items that carry a symbol or are not variables are passed over, so the list holds just the
    // symbols exported by name. The name is read before the item is freed below.
    if (item->is_variable && item->symbol == nullptr) exported_variables.push_back(item->name.value().str());
    // The writer owns the items handed to it and has to free them, whether they were recorded or
    // not.
    free_object(item);
  }
};

class ObjcExports : public ObjcNodes {
 protected:
  void SetUp() override {
    ObjcNodes::SetUp();
    writer_ = create<tnamerecordingexportlib>();
    // The export helpers are not given a writer as an argument; they find it through this global.
    // It must be in place before a test exports anything.
    active_export_library = writer_;
  }
  void TearDown() override {
    // Done before the base fixture tears down. `writer_` must not be used after this call.
    free_export_library();
    ObjcNodes::TearDown();
  }
  tnamerecordingexportlib* writer_ = nullptr;
};

TEST_F(ObjcExports, ClassesExportTheirRecordsAndVisibleInstanceVariables) {
  target_system = system_aarch64_darwin_info;
  tobjectdef* cls = objc_class("NSThing");
  struct tfield {
    const char* name;
    tvisibility visibility;
  } fields[] = {{"Count", vis_public}, {"Hidden", vis_private}, {"Secret", vis_strictprivate}, {"Kept", vis_protected}};
  for (const tfield& f : fields) {
    auto* field = tfieldvarsymclass->construct(shortstring(f.name), vs_value, longint_type, tvaroptions());
    // The visibility is set before the field enters the table and decides whether its symbol is
    // exported.
    field->visibility = f.visibility;
    cls->member_table->insert_symbol(field, true);
  }
  export_objc_class_symbols(cls);
  // The order counts: the class record, its metaclass record, then the instance variables as they
  // were inserted. Of the four fields, Hidden and Secret are private and strict private, so just
  // Count and Kept remain.
  const std::vector<std::string> expected{cls->type_info_symbol_name(objcclassrtti).str(),
                                          cls->type_info_symbol_name(objcmetartti).str(),
                                          "_OBJC_IVAR_$_NSThing.Count", "_OBJC_IVAR_$_NSThing.Kept"};
  EXPECT_EQ(writer_->exported_variables, expected);
}

TEST_F(ObjcExports, FragileTargetsExportTheClassName) {
  target_system = system_aarch64_linux_info;
  tobjectdef* cls = objc_class("NSThing");
  // Unlike the name in the source, so the expected symbol shows which of the two is used. On this
  // target that one name is all that is exported.
  cls->external_name = pshortstring("NSRealThing");
  export_objc_class_symbols(cls);
  EXPECT_EQ(writer_->exported_variables, std::vector<std::string>{".objc_class_name_NSRealThing"});
}

}  // namespace
}  // namespace qxc
