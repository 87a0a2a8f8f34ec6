// Runs the compiler's unit initialisations once before any test, as the main
// program does at start-up, so that tests see the tables and hooks in place.
#include <gtest/gtest.h>

#include "driver/utilroutines.h"
#include "modules/fmodule.h"

namespace {

class CompilerUnitsEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    qxc::utilroutines_initialisation();
    qxc::fmodule_initialisation();
  }
};

const testing::Environment* const compiler_units_environment =
    testing::AddGlobalTestEnvironment(new CompilerUnitsEnvironment);

}  // namespace
