// Calls on the test machine: a parameter manager that places parameters in
// integer registers 0 to 7 and then on the stack, a routine-information
// class for a routine being compiled, and routines called by name whose
// arguments the machine reads from their caller-side locations and hands to
// a test callback.
//
// Calls on the test machine: `ttestcallparamanager` (parameter i in integer
// register i up to 7, then 8-byte stack slots; by address above 8 bytes;
// results in register 0), `ttestcallprocinfo`, `ttestcallsession` (a
// code-generation session with both, whose bridge moves incoming parameters
// itself), and `ttestcallrecorder`, which gives every helper a machine
// routine under its assembler name that reads the arguments from their
// caller-side locations and hands them to a test callback, whose answer is
// the function result. `tests/unit/hlcgcall_fixture.h`: `HlCallFixture`, the
// fixture system unit with a current assembler data and type-information
// writer, and `run`, which runs a list with every fixture helper answering by
// name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testcpu.h"

namespace qxc::testing_cpu {

// Parameter i (from 0) of a routine lives in integer register i while i < 8,
// else in the 8-byte stack slot at 8 * (i - 8) above the stack pointer; by
// address for the by-reference kinds, untyped and open-array parameters and
// values above 8 bytes.  A result lives in integer register 0.
class ttestcallparamanager : public ttestparamanager_cpu {
  QXC_CLASS(ttestcallparamanager, ttestparamanager_cpu)

  bool passes_by_address(qxc::tvarspez varspez, qxc::tdef* def, qxc::tproccalloption calloption) override;
  std::int64_t compute_parameter_locations(qxc::tabstractprocdef* def, qxc::tcallercallee side) override;
  void compute_result_location(qxc::tabstractprocdef* def, qxc::tcallercallee side, qxc::tdef* explicit_def,
                               qxc::TCGPara& location) override;
  bool parameter_used_in_place(qxc::tparavarsym* para, qxc::tproccalloption calloption) override;

  // Whether parameters passed on the stack are used where the caller put them.
  bool stack_parameters_in_place = true;
};

// The routine being compiled on the machine; its frame is the temporaries.
class ttestcallprocinfo : public qxc::tprocinfo {
  QXC_CLASS(ttestcallprocinfo, qxc::tprocinfo)

  explicit ttestcallprocinfo(qxc::tprocinfo* parent) : qxc::tprocinfo(parent) {}
  void compute_frame_size() override {}
};

// One call that the machine ran: the routine's assembler name and its
// arguments, each read at its parameter's size.
struct ttestcall {
  std::string name;
  std::vector<std::uint64_t> arguments;
};

// A code-generation session with the call parameter manager and a routine
// `routine` being compiled (its definition is set by the test).  The bridge's
// incoming-parameter move is the machine's own: a register or memory part
// into a register or memory destination.
class ttestcallsession : public ttestcgsession {
 public:
  ttestcallsession();
  ~ttestcallsession();

  ttestcallparamanager* manager = nullptr;
  ttestcallprocinfo* routine = nullptr;

  // The address the stack pointer and the frame register start at.
  static constexpr std::uint64_t stack_address = 0x8000;
  static constexpr std::uint64_t frame_address = 0xC000;

 private:
  qxc::tparamanager* saved_manager_ = nullptr;
  qxc::tprocinfo* saved_procinfo_ = nullptr;
  qxc::tload_parameter_from_incoming_location_proc saved_incoming_ = nullptr;
};

// Routines called by name on a machine.  Every routine of `routines` gets a
// machine routine under its assembler name that reads its arguments from
// the caller-side parameter locations, records the call and asks
// `on_call`, whose answer goes into the result register of a function.
class ttestcallrecorder {
 public:
  using tcallback = std::function<std::uint64_t(const ttestcall& call, ttestmachine& machine)>;

  ttestcallrecorder(ttestmachine& machine, const std::vector<qxc::tprocdef*>& routines, tcallback on_call = {});

  std::vector<ttestcall> calls;

  // Sets the stack pointer and the frame register to their start addresses.
  static void prepare(ttestmachine& machine);

 private:
  void run_call(qxc::tprocdef* routine, ttestmachine& machine);
  tcallback on_call_;
};

}  // namespace qxc::testing_cpu
