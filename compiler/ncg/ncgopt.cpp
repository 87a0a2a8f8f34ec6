// The code of the short-string character append.
#include "ncg/ncgopt.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "codegen/cgutils.h"
#include "codegen/hlcgobj.h"
#include "codegen/tgobj.h"
#include "driver/globals.h"
#include "ncg/pass_2.h"
#include "nodes/htypechk.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// The size of a short string of the standard type: a length byte and 255
// characters.
constexpr std::int64_t full_shortstring_size = 256;

}  // namespace

// The operands are checked first because the later steps read their types. A left operand that is
// not a short string is wrapped in a conversion, and resultdef is taken afterwards so that it
// matches the converted operand. Returning null keeps this node in the tree.
tnode* tcgaddsstringcharoptnode::check_types() {
  check_types_in_place(left);
  check_types_in_place(right);
  if (code_generation_failed) return nullptr;
  update_max_length_bound();
  if (!is_shortstring_type(left->resultdef)) wrap_in_type_conversion(left, shortstring_type);
  resultdef = left->resultdef;
  return nullptr;
}

tnode* tcgaddsstringcharoptnode::first_pass() {
  first_pass_in_place(left);
  first_pass_in_place(right);
  if (!code_generation_failed) expectloc = LOC_REFERENCE;
  return nullptr;
}

void tcgaddsstringcharoptnode::generate_code() {
  TAsmList* list = current_asmdata->current_list;
  generate_node_code(left);
  if (code_generation_failed) return;
  // Appending goes to a temporary of the full size: a shorter string or a
  // variable is copied there first.
  const treference& source = left->location.reference;
  // The append writes into the string's memory, so a variable must not be used directly, and a
  // smaller temporary might lack room for the new character. The size is asked for only once the
  // reference is known to be a temporary.
  if (!current_tg->is_temp_reference(source) || current_tg->temp_size(source) != full_shortstring_size) {
    treference temp;
    current_tg->allocate_temp_for_type(list, full_shortstring_size, shortstring_type, tt_normal, temp);
    // source is an alias of left->location.reference, so the copy must be emitted before that
    // location is released and overwritten. Allocating the new temporary before the release also
    // keeps the two from sharing storage.
    current_hlcg->assign_short_string(list, source, temp, shortstring_type);
    release_location_temp(list, left->location);
    clear_reference_location(left->location, LOC_REFERENCE, tcgsize_of_type(resultdef), 1, {});
    left->location.reference = temp;
    left->location.reference.alignment = 1;
    left->location.reference.volatility = {};
  }

  generate_node_code(right);
  if (code_generation_failed) return;
  TRegister character = 0;
  // A constant character needs no register; it is stored as an immediate further down.
  if (!node_is_char_constant(right)) {
    if (right->location.kind == LOC_REFERENCE || right->location.kind == LOC_CREFERENCE) {
      character = current_cg->new_integer_register(list, OS_8);
      current_cg->load_reference_to_register(list, OS_8, OS_8, right->location.reference, character);
      // The temporary is given back only after its character has been loaded.
      current_tg->free_if_normal_temp(list, right->location.reference);
    } else {
      character = right->location.register_;
    }
  }

  TRegister length = current_cg->new_integer_register(list, OS_32);
  // The length byte is widened to 32 bits because the register becomes part of an address.
  current_cg->load_reference_to_register(list, OS_8, OS_32, left->location.reference, length);
  TAsmLabel* full = nullptr;
  // With a lower bound there is room for one more character and the test is left out. At run time
  // a length of 255 jumps past both stores, so a full string stays unchanged and the character is
  // dropped.
  if (known_left_length == 255) {
    current_asmdata->create_jump_label(full);
    current_cg->compare_constant_register_and_branch(list, OS_32, OC_EQ, 255, length, full);
  }

  // The new character goes to position length + 1.
  treference place = left->location.reference;
  if (place.base != 0 && place.index != 0) {
    current_cg->operation_register_register(list, OP_ADD, OS_32, place.base, length);
    place.base = length;
  } else if (place.base == 0) {
    place.base = length;
  } else {
    place.index = length;
    place.scale_factor = 1;
  }
  // Byte 0 holds the length. For a string of length 3 the characters occupy bytes 1 to 3, and the
  // new one goes to byte 4.
  place.offset += 1;
  if (right->nodetype == ordconstn)
    current_cg->store_constant_to_reference(list, OS_8,
                                            static_cast<aint>(static_cast<tordconstnode*>(right)->value.svalue), place);
  else
    current_cg->store_register_to_reference(list, OS_8, OS_8, character, place);

  const TRegister length8 = current_cg->resize_register(list, length, OS_8);
  current_cg->operation_constant_register(list, OP_ADD, OS_8, 1, length8);
  current_cg->store_register_to_reference(list, OS_8, OS_8, length8, left->location.reference);
  // The label stands behind the length update, so the jump for a full string skips that too.
  if (full != nullptr) current_cg->emit_label(list, full);
  // The result is the left operand's memory itself; no further copy is made.
  duplicate_location(location, left->location);
}

namespace {

taddsstringcharoptnode_class ncgopt_append_char_record{};

}  // namespace

void ncgopt_initialisation() {
  // The copy is taken from the record installed at this moment, so entries set by an earlier
  // installation are kept unless replaced below.
  ncgopt_append_char_record = *addsstringcharoptnode_class;
  static_cast<tnode_class&>(ncgopt_append_char_record) = {tcgaddsstringcharoptnode::static_class(),
                                                          &bare_node<tcgaddsstringcharoptnode>,
                                                          &load_node<tcgaddsstringcharoptnode>};
  // The node type argument is ignored, since this class stands for a single operation.
  ncgopt_append_char_record.create_binary_operator = [](tnodetype, tnode* l, tnode* r) -> tbinopnode* {
    return new tcgaddsstringcharoptnode(l, r);
  };
  ncgopt_append_char_record.create_add_opt = [](tsubnodetype kind, tnode* l, tnode* r) -> taddoptnode* {
    auto* n = new tcgaddsstringcharoptnode(l, r);
    // The constructor takes just the operands, so the requested kind is set afterwards.
    n->subnodetype = kind;
    return n;
  };
  ncgopt_append_char_record.create_append_char = [](tnode* l, tnode* r) -> taddsstringcharoptnode* {
    return new tcgaddsstringcharoptnode(l, r);
  };
  addsstringcharoptnode_class = &ncgopt_append_char_record;
}

}  // namespace qxc
