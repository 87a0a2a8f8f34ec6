// Tests of calls of Objective-C methods rewritten as message sends: the
// send routine by target, the super record of inherited calls and the
// class receiver of class methods.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/globals.h"
#include "link/targetdescdarwin.h"
#include "link/targetdesclinux.h"
#include "nodes/ncal.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/passdriver.h"
#include "nodetestkit.h"
#include "objc_fixture.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {
namespace {

using testing_nodes::load;
using testing_nodes::normalised_dump;
using testing_nodes::shown_message_numbers;

class ObjcSends : public testing_nodes::ObjcFixture {
 protected:
  void SetUp() override {
    ObjcFixture::SetUp();
    thing = objc_class("NSThing", objc_class("NSBase"));
    method = objc_method(thing, "describe", nullptr, {});
    instance = global("instance", thing);
  }

  // A call of the method on the instance as the type check leaves it.
  tcallnode* send(tcallnodeflags flags = {}) {
    tnode* receiver = load(instance);
    check_types_in_place(receiver);
    auto* call = callnode_class->create_call(nullptr, method->routine_symbol, thing->member_table, receiver, flags,
                                             nullptr);
    keep(call);
    call->proc = method;
    call->resultdef = void_type;
    tnode* self = load(instance);
    check_types_in_place(self);
    call->self_argument = self;
    return call;
  }

  shortstring routine_name(const char* name) {
    TSymEntry* sym = objc_module->interface_symtable->find_plain(name);
    return static_cast<tprocdef*>(static_cast<tprocsym*>(sym)->overloads->item_at(0))->assembler_name();
  }

  tobjectdef* thing = nullptr;
  tprocdef* method = nullptr;
  tstaticvarsym* instance = nullptr;
};

TEST_F(ObjcSends, TheSendRoutineDependsOnTheTargetAndInheritance) {
  struct tcase {
    const char* what;
    const tsysteminfo* target;
    bool inherited;
    const char* routine;
  } cases[] = {
      {"plain, Linux", &system_aarch64_linux_info, false, "OBJC_MSGSEND"},
      {"plain, Darwin", &system_aarch64_darwin_info, false, "OBJC_MSGSEND"},
      {"inherited, Linux", &system_aarch64_linux_info, true, "OBJC_MSGSENDSUPER"},
      {"inherited, Darwin", &system_aarch64_darwin_info, true, "OBJC_MSGSENDSUPER2"},
  };
  for (const tcase& c : cases) {
    SCOPED_TRACE(c.what);
    target_system = *c.target;
    tcallnode* call = send(c.inherited ? tcallnodeflags{cnf_inherited} : tcallnodeflags{});
    call->rewrite_as_objc_send();
    EXPECT_EQ(shown_message_numbers(), "");
    EXPECT_TRUE(call->call_flags.contains(cnf_objc_processed));
    EXPECT_EQ(call->replacement_routine_name_string(), routine_name(c.routine));
  }
}

// The receiver of an inherited send is the address of a super record that
// names the instance and the class where the method search starts.
TEST_F(ObjcSends, InheritedSendsGoThroughASuperRecord) {
  target_system = system_aarch64_darwin_info;
  tcallnode* call = send(tcallnodeflags{cnf_inherited});
  call->rewrite_as_objc_send();
  EXPECT_EQ(shown_message_numbers(), "");
  ASSERT_EQ(call->methodpointer->nodetype, blockn);
  EXPECT_EQ(call->methodpointer->resultdef, thing);
  const std::string dump = normalised_dump(call->methodpointer);
  for (const char* part : {"tempcreaten", "RECEIVER", "_CLASS", "loadvmtaddrn:Class Of NSThing", "addrn"})
    EXPECT_NE(dump.find(part), std::string::npos) << part << " in " << dump;
  // The record is released after the call.
  ASSERT_NE(call->callcleanupblock, nullptr);
  EXPECT_NE(normalised_dump(call->callcleanupblock).find("tempdeleten"), std::string::npos)
      << normalised_dump(call->callcleanupblock);
}

// Sent through an instance, a class method goes to the instance's class,
// which the fragile run time keeps in the object's first field.
TEST_F(ObjcSends, ClassMethodsAreSentToTheClass) {
  target_system = system_aarch64_linux_info;
  method->routine_options.include(po_classmethod);
  tcallnode* call = send();
  call->rewrite_as_objc_send();
  EXPECT_EQ(normalised_dump(call->methodpointer),
            "typeconvn:^untyped(derefn:^Pointer(typeconvn:^^Pointer(loadn:NSThing instance)))");
}

TEST_F(ObjcSends, AnAmbiguousOrMissingSendRoutineIsFatal) {
  auto* sym = static_cast<tprocsym*>(objc_module->interface_symtable->find_plain("OBJC_MSGSEND"));
  auto* second = create<tprocdef>(1, false);
  objc_module->interface_symtable->add_definition(second);
  sym->overloads->append(second);
  tcallnode* call = send();
  std::vector<std::string> texts = abort_messages([&] { call->rewrite_as_objc_send(); });
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].substr(0, 4), "6046");
  EXPECT_NE(texts[0].find("\"objc.OBJC_MSGSEND\""), std::string::npos) << texts[0];
}

TEST_F(ObjcSends, SendsNeedTheObjectiveCModeSwitch) {
  current_settings.mode_switches.exclude(m_objectivec1);
  tcallnode* call = send();
  std::vector<std::string> texts = abort_messages([&] { call->rewrite_as_objc_send(); });
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].substr(0, 4), "3292");
}

}  // namespace
}  // namespace qxc
