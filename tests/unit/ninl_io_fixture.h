// A fixture for the intrinsic-family tests: a routine body whose calls are
// placed, intrinsic nodes taken through their passes, fresh local names
// for table rows and a way to forget the messages of one row.
#pragma once

#include <deque>
#include <string>

#include "driver/globals.h"
#include "ncal_firstpass_fixture.h"
#include "nodes/ninl.h"
#include "nodes/passdriver.h"

namespace qxc::testing_nodes {

class IntrinsicFamilyFixture : public CallPassFixture {
 protected:
  // The intrinsic node over the arguments after its type check.
  tnode*& checked(tinlinenumber number, tnode* arguments) {
    tnode*& slot = keep(create_inline_node(number, false, arguments));
    check_types_in_place(slot);
    return slot;
  }
  void forget_messages() {
    testing_scanner::shown_messages.clear();
    error_already_reported = false;
  }
  // A new local's name for each row of a table.
  const char* next_name() {
    names_.push_back("v" + std::to_string(names_.size()));
    return names_.back().c_str();
  }

 private:
  std::deque<std::string> names_;
};

}  // namespace qxc::testing_nodes
