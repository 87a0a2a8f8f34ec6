// A fixture for the Objective-C nodes and message sends: the binding unit
// "OBJC" made from a table of rows, Objective-C classes and methods, and
// the selector and protocol node classes installed as code generation does.
//
// The Objective-C binding unit "OBJC" (its types and run-time routines as
// rows), Objective-C classes, categories, protocols and methods, and the
// selector and protocol node classes installed (`ObjcFixture`).
#pragma once

#include <initializer_list>

#include "ncal_firstpass_fixture.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"

namespace qxc::testing_nodes {

// Places the callee side too: each parameter's location has the size the
// parameter takes when passed.
class tobjcparamanager : public tplacingparamanager {
  QXC_CLASS(tobjcparamanager, tplacingparamanager)

 public:
  std::int64_t compute_parameter_locations(tabstractprocdef* def, tcallercallee side) override;
};

class ObjcFixture : public CallPassFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An Objective-C class of the test unit whose external name is its name.
  tobjectdef* objc_class(const char* name, tobjectdef* parent = nullptr);
  // A category of the class, named as its extension.
  tobjectdef* objc_category(const char* name, tobjectdef* extended);
  tobjectdef* objc_protocol(const char* name);
  // A method of the class with value parameters of those types.
  tprocdef* objc_method(tobjectdef* owner, const char* name, tdef* result, std::initializer_list<tdef*> parameters);
  // A unit-level variable of the type, counted as set.
  tstaticvarsym* global(const char* name, tdef* type);

  testing_symtable::ttestmodule* objc_module = nullptr;
  tobjcparamanager objc_manager;
};

}  // namespace qxc::testing_nodes
