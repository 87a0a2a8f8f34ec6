// The jump and exception statement nodes: exit, break, continue, goto and
// label with the rules of jumps, raise and the try blocks with on clauses.
#include "nodes/nflw.h"

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "parser/parsestatement.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The label node that defines the symbol, or nil.
tlabelnode* defining_label_node(const tlabelsym* label) {
  if (label == nullptr || label->code == nullptr) return nullptr;
  if (!label->code->is_a(tlabelnode::static_class())) return nullptr;
  return static_cast<tlabelnode*>(label->code);
}

// True when the label belongs to the routine being compiled (or to no
// table at all).
bool label_of_current_routine_level(const tlabelsym* label) {
  if (label == nullptr || label->owner == nullptr) return true;
  if (current_procinfo == nullptr || current_procinfo->procdef == nullptr) return false;
  const TSymtable* params = current_procinfo->procdef->parameter_table;
  return params != nullptr && label->owner->level == params->level;
}

void clear_copy_link(tnode* node) {
  if (node->is_a(tlabelnode::static_class())) static_cast<tlabelnode*>(node)->copy_link = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// tgotonode

tgotonode::tgotonode(tlabelsym* label)
    : tnode(goton), labelsym(label), exceptionblock(current_exception_block) {}

tgotonode::tgotonode(tnode_empty_tag e) : tnode(e) {}

// Exception blocks are numbered without limit within a routine, so their
// numbers are stored whole: cut to a byte, blocks 1 and 257 would compare
// equal in a loaded body and a jump between them would pass unnoticed.
void tgotonode::load_from_unit_file(tnodetype t, Tcompilerqxufile& file) {
  tnode::load_from_unit_file(t, file);
  labelnode_index = file.read_int32();
  exceptionblock = file.read_int32();
}

void tgotonode::write_to_unit_file(Tcompilerqxufile& file) {
  tnode::write_to_unit_file(file);
  // A goto that has not met its label yet finds it through the symbol; one
  // without any label node cannot be stored, as it could not be linked again.
  tlabelnode* target = labelnode != nullptr ? labelnode : defining_label_node(labelsym);
  if (target == nullptr) report_internal_error(2026122792);
  labelnode_index = node_index_of(target);
  file.write_int32(labelnode_index);
  file.write_int32(exceptionblock);
}

void tgotonode::resolve_node_links() {
  tnode* target = node_by_index(labelnode_index);
  if (target == nullptr || target->nodetype != labeln || !target->is_a(tlabelnode::static_class()))
    report_internal_error(200809021);
  labelnode = static_cast<tlabelnode*>(target);
}

tnode* tgotonode::check_types() {
  resultdef = void_type;
  return nullptr;
}

tnode* tgotonode::first_pass() {
  expectloc = LOC_VOID;
  if (labelnode == nullptr && labelsym != nullptr) {
    tlabelnode* defining = defining_label_node(labelsym);
    if (defining != nullptr && label_of_current_routine_level(labelsym)) {
      labelnode = defining;
    } else {
      if (tnode* jump = leave_routine()) return jump;
    }
  }
  if (labelnode != nullptr && labelnode->exceptionblock != exceptionblock)
    emit_message_guarded(cg_e_jump_outside_exception_block);
  return nullptr;
}

// A goto whose label is not one of this routine's: allowed only to a label
// of an enclosing routine, through the label's jump buffer, and only when
// no routine left on the way has an exception frame to unwind.
tnode* tgotonode::leave_routine() {
  const bool may_leave = (current_settings.mode_switches.contains(m_non_local_goto) && labelsym->owner != nullptr) ||
                         labelsym->source_name().view() == "$nestedexit";
  if (!may_leave) {
    emit_message1_guarded(cg_e_goto_label_not_defined, labelsym->source_name().view());
    return nullptr;
  }
  const std::uint8_t here = current_procinfo != nullptr ? current_procinfo->nesting_level() : 0;
  if (labelsym->owner == nullptr || labelsym->owner->level >= here) {
    emit_message_guarded(cg_e_interprocedural_gotos_allowed_only);
    return nullptr;
  }
  if (exceptionblock > 0) emit_message_guarded(cg_e_jump_outside_exception_block);
  const bool implicit_frames = current_settings.module_switches.contains(cs_implicit_exceptions);
  for (tprocinfo* info = current_procinfo; info != nullptr; info = info->parent) {
    const bool has_frames =
        (implicit_frames &&
         (info->flags.contains(pi_needs_implicit_finally) || info->flags.contains(pi_has_implicit_finally))) ||
        info->flags.contains(pi_uses_exceptions);
    // Not guarded: every routine on the way that has frames is named once.
    if (has_frames) emit_message(cg_e_leaving_procedures_containing_explicit);
    if (info->procdef != nullptr && info->procdef->local_table == labelsym->owner) break;
  }
  if (labelsym->jump_buffer == nullptr) {
    emit_message1_guarded(cg_e_goto_label_not_defined, labelsym->source_name().view());
    return nullptr;
  }
  labelsym->nonlocal = true;
  if (current_procinfo->procdef != nullptr) current_procinfo->procdef->routine_options.exclude(po_inline);
  tsym* buffer = labelsym->jump_buffer;
  tnode* arguments = callparanode_class->create_para(
      ordconstnode_class->create_ordinal_constant(constexprint_from_int64(1), ptr_sint_type, true),
      callparanode_class->create_para(loadnode_class->create_load(buffer, buffer->owner), nullptr));
  return callnode_class->create_helper_call(shortstring("kzr_longjmp"), arguments);
}

bool tgotonode::compare_contents(const tnode*) const { return false; }

// The copy reaches the copy of its label, made through the label's own
// copy rule, so that a goto and its label copied together stay linked.
tnode* tgotonode::copy_node() const {
  auto* n = static_cast<tgotonode*>(tnode::copy_node());
  n->exceptionblock = exceptionblock;
  n->labelsym = labelsym;
  tlabelnode* target = labelnode != nullptr ? labelnode : defining_label_node(labelsym);
  if (target != nullptr)
    n->labelnode = static_cast<tlabelnode*>(target->copy_node());
  else if (current_error_count() == 0 && label_of_current_routine_level(labelsym))
    report_internal_error(200610291);
  return n;
}

// ---------------------------------------------------------------------------
// tlabelnode

tlabelnode::tlabelnode(tnode* statement, tlabelsym* label)
    : tunarynode(labeln, statement), exceptionblock(current_exception_block), labelsym(label) {
  if (label != nullptr) label->code = this;
}

tlabelnode::tlabelnode(tnode_empty_tag e) : tunarynode(e) {}

// A symbol outside every table belongs to its node; a symbol in a table
// forgets the node that defined it.
tlabelnode::~tlabelnode() {
  if (labelsym == nullptr) return;
  if (labelsym->owner == nullptr)
    free_object(labelsym);
  else if (labelsym->code == this)
    labelsym->code = nullptr;
}

void tlabelnode::load_from_unit_file(tnodetype t, Tcompilerqxufile& file) {
  tunarynode::load_from_unit_file(t, file);
  exceptionblock = file.read_int32();
}

void tlabelnode::write_to_unit_file(Tcompilerqxufile& file) {
  tunarynode::write_to_unit_file(file);
  file.write_int32(exceptionblock);
}

tnode* tlabelnode::check_types() {
  if (left != nullptr) check_types_in_place(left);
  resultdef = void_type;
  return nullptr;
}

tnode* tlabelnode::first_pass() {
  expectloc = LOC_VOID;
  if (current_procinfo != nullptr) {
    current_procinfo->flags.include(pi_has_label);
    // A label reached from a nested routine is entered through a long jump,
    // which an inlined copy of the routine could not receive.
    if (labelsym != nullptr && labelsym->nonlocal) {
      current_procinfo->flags.include(pi_has_interproclabel);
      if (current_procinfo->procdef != nullptr) current_procinfo->procdef->routine_options.exclude(po_inline);
    }
  }
  if (left != nullptr) first_pass_in_place(left);
  if (labelsym != nullptr && current_settings.mode_switches.contains(m_non_local_goto) &&
      !label_of_current_routine_level(labelsym))
    emit_message_guarded(cg_e_label_must_defined_same);
  return nullptr;
}

bool tlabelnode::compare_contents(const tnode*) const { return false; }

// One copy per label within one tree copy: the first copy is remembered in
// `copy_link` and handed to every goto copied after it.
tnode* tlabelnode::copy_node() const {
  if (copy_link == nullptr) {
    auto* n = static_cast<tlabelnode*>(tunarynode::copy_node());
    n->exceptionblock = exceptionblock;
    copy_link = n;
  }
  return copy_link;
}

// ---------------------------------------------------------------------------
// texitnode

// A value becomes the assignment of the function result, converted to the
// result's type.
texitnode::texitnode(tnode* value) : tunarynode(exitn, nullptr) {
  if (value == nullptr) return;
  tprocdef* routine = current_procinfo != nullptr ? current_procinfo->procdef : nullptr;
  if (routine == nullptr || routine->result_symbol == nullptr || routine->result_def == nullptr) {
    delete value;
    report_internal_error(2026122749);
  }
  tsym* result = routine->result_symbol;
  left = assignmentnode_class->create_assignment(loadnode_class->create_load(result, result->owner),
                                                 typeconvnode_class->create_conversion(value, routine->result_def));
}

texitnode::texitnode(tnode_empty_tag e) : tunarynode(e) {}

// An exit with a value becomes a block of the result assignment followed
// by a plain exit, so that code generation only ever leaves the routine.
tnode* texitnode::check_types() {
  resultdef = void_type;
  if (left == nullptr) return nullptr;
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  chain_statement(cursor, left);
  left = nullptr;
  tnode* plain = copy_node_tree(this);
  plain->resultdef = nullptr;
  plain->flags.include(nf_internal);
  chain_statement(cursor, plain);
  return block;
}

tnode* texitnode::first_pass() {
  expectloc = LOC_VOID;
  if (left != nullptr) report_internal_error(2011052801);
  return nullptr;
}

// ---------------------------------------------------------------------------
// tbreaknode, tcontinuenode

tbreaknode::tbreaknode() : tnode(breakn) {}
tbreaknode::tbreaknode(tnode_empty_tag e) : tnode(e) {}

tnode* tbreaknode::check_types() {
  resultdef = void_type;
  return nullptr;
}

tnode* tbreaknode::first_pass() {
  expectloc = LOC_VOID;
  return nullptr;
}

tcontinuenode::tcontinuenode() : tnode(continuen) {}
tcontinuenode::tcontinuenode(tnode_empty_tag e) : tnode(e) {}

tnode* tcontinuenode::check_types() {
  resultdef = void_type;
  return nullptr;
}

tnode* tcontinuenode::first_pass() {
  expectloc = LOC_VOID;
  return nullptr;
}

// ---------------------------------------------------------------------------
// traisenode

traisenode::traisenode(tnode* object, tnode* address, tnode* frame) : ttertiarynode(raisen, object, address, frame) {}
traisenode::traisenode(tnode_empty_tag e) : ttertiarynode(e) {}

tnode* traisenode::check_types() {
  resultdef = void_type;
  if (left == nullptr) return nullptr;
  check_types_in_place(left);
  record_variable_access(left, vs_read, tvarstateflags{vsf_must_be_valid});
  if (error_already_reported) return nullptr;
  if (!is_class_type(left->resultdef) && !is_java_class_type(left->resultdef))
    emit_message1_guarded(type_e_class_type_expected_but, type_name_for_message(left->resultdef, nullptr).view());
  if (right == nullptr) return nullptr;
  check_types_in_place(right);
  record_variable_access(right, vs_read, tvarstateflags{vsf_must_be_valid});
  wrap_in_type_conversion(right, code_pointer_type);
  if (third == nullptr) return nullptr;
  check_types_in_place(third);
  record_variable_access(third, vs_read, tvarstateflags{vsf_must_be_valid});
  wrap_in_type_conversion(third, void_pointer_type);
  return nullptr;
}

// A raise becomes a call of the run-time routine that raises, which never
// returns.  Without an address the raise passes its own: a label placed
// right before the call, with the current frame.
tnode* traisenode::first_pass() {
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  tcallnode* call = nullptr;
  if (left != nullptr) {
    first_pass_in_place(left);
    if (right != nullptr) {
      first_pass_in_place(right);
      if (third != nullptr)
        first_pass_in_place(third);
      else
        third = pointerconstnode_class->create_pointer_constant(0, void_pointer_type);
    } else {
      third = create_inline_node(in_get_frame, false, nullptr);
      tlabelsym* address_label = tlabelsymclass->construct(shortstring("$raiseaddr"));
      chain_statement(cursor, labelnode_class->create_label(nothingnode_class->create_nothing(), address_label));
      right = addrnode_class->create_address_of(loadnode_class->create_load(address_label, nullptr));
    }
    // The chain holds the last argument first.
    tnode* arguments = callparanode_class->create_para(
        third, callparanode_class->create_para(right, callparanode_class->create_para(left, nullptr)));
    call = callnode_class->create_helper_call(shortstring("kzr_raiseexception"), arguments);
  } else {
    chain_statement(cursor, callnode_class->create_helper_call(shortstring("kzr_popaddrstack"), nullptr));
    call = callnode_class->create_helper_call(shortstring("kzr_reraise"), nullptr);
  }
  left = nullptr;
  right = nullptr;
  third = nullptr;
  call->call_flags.include(cnf_call_never_returns);
  chain_statement(cursor, call);
  return block;
}

// ---------------------------------------------------------------------------
// ttryexceptnode, ttryfinallynode

namespace {

// One jump buffer of the system unit's type, in bytes.
std::uint32_t jump_buffer_size() {
  if (jmp_buf_record_type == nullptr) report_internal_error(2026122750);
  return static_cast<std::uint32_t>(jmp_buf_record_type->byte_size());
}

void include_routine_flag(tprocinfoflag flag) {
  if (current_procinfo != nullptr) current_procinfo->flags.include(flag);
}

}  // namespace

ttryexceptnode::ttryexceptnode(tnode* protected_block, tnode* handlers, tnode* else_block)
    : tloopnode(tryexceptn, protected_block, handlers, else_block, nullptr) {}

ttryexceptnode::ttryexceptnode(tnode_empty_tag e) : tloopnode(e) {}

// A frame and the frame of its handler.
void ttryexceptnode::reserve_exception_frame_space() {
  if (current_procinfo != nullptr) current_procinfo->exception_frame_space += 2 * jump_buffer_size();
}

tnode* ttryexceptnode::check_types() {
  check_types_in_place(left);
  if (right != nullptr) check_types_in_place(right);
  if (third != nullptr) check_types_in_place(third);
  resultdef = void_type;
  return nullptr;
}

tnode* ttryexceptnode::first_pass() {
  expectloc = LOC_VOID;
  first_pass_in_place(left);
  if (right != nullptr) first_pass_in_place(right);
  if (third != nullptr) first_pass_in_place(third);
  include_routine_flag(pi_do_call);
  include_routine_flag(pi_uses_exceptions);
  reserve_exception_frame_space();
  return nullptr;
}

// Nothing protected raises nothing, so neither the handlers nor the else
// block can run.
tnode* ttryexceptnode::try_simplify(bool) {
  if (!is_empty_statement_tree(left)) return nullptr;
  return nothingnode_class->create_nothing();
}

ttryfinallynode::ttryfinallynode(tnode* protected_block, tnode* finally_block, bool is_implicit)
    : tbinarynode(tryfinallyn, protected_block, finally_block), implicit(is_implicit) {}

ttryfinallynode::ttryfinallynode(tnode_empty_tag e) : tbinarynode(e) {}

void ttryfinallynode::reserve_exception_frame_space() {
  if (current_procinfo != nullptr) current_procinfo->exception_frame_space += jump_buffer_size();
}

tnode* ttryfinallynode::check_types() {
  resultdef = void_type;
  check_types_in_place(left);
  record_variable_access(left, vs_readwritten, tvarstateflags{vsf_must_be_valid});
  check_types_in_place(right);
  record_variable_access(right, vs_readwritten, tvarstateflags{vsf_must_be_valid});
  return nullptr;
}

tnode* ttryfinallynode::first_pass() {
  expectloc = LOC_VOID;
  first_pass_in_place(left);
  first_pass_in_place(right);
  include_routine_flag(pi_do_call);
  if (!implicit) include_routine_flag(pi_uses_exceptions);
  reserve_exception_frame_space();
  return nullptr;
}

// With nothing protected the finally block runs once, unprotected.
tnode* ttryfinallynode::try_simplify(bool) {
  if (!is_empty_statement_tree(left)) return nullptr;
  tnode* finally_block = right;
  right = nullptr;
  return finally_block != nullptr ? finally_block : nothingnode_class->create_nothing();
}

// ---------------------------------------------------------------------------
// tonnode

tonnode::tonnode(tnode* next_clause, tnode* handler) : tbinarynode(onn, next_clause, handler) {}
tonnode::tonnode(tnode_empty_tag e) : tbinarynode(e) {}

tonnode::~tonnode() {
  if (exceptsymtable != nullptr) TSymtable::release(exceptsymtable);
}

// The handler's table and class are not stored: a loaded clause has neither.
void tonnode::load_from_unit_file(tnodetype t, Tcompilerqxufile& file) {
  tbinarynode::load_from_unit_file(t, file);
  exceptsymtable = nullptr;
  excepttype = nullptr;
}

tnode* tonnode::check_types() {
  resultdef = void_type;
  // A clause without a class is what the parser leaves after it reported
  // the class name as wrong.
  if (excepttype != nullptr && !is_class_type(excepttype) && !is_java_class_type(excepttype))
    emit_message1_guarded(type_e_class_type_expected_but, type_name_for_message(excepttype, nullptr).view());
  if (left != nullptr) check_types_in_place(left);
  if (right != nullptr) check_types_in_place(right);
  return nullptr;
}

tnode* tonnode::first_pass() {
  include_routine_flag(pi_do_call);
  // Matching the class reaches its method table through the global offset table.
  if (current_settings.module_switches.contains(cs_create_pic) && target_system.flags.contains(tf_pic_uses_got))
    include_routine_flag(pi_needs_got);
  expectloc = LOC_VOID;
  if (left != nullptr) first_pass_in_place(left);
  if (right != nullptr) first_pass_in_place(right);
  return nullptr;
}

bool tonnode::compare_contents(const tnode*) const { return false; }

tnode* tonnode::copy_node() const {
  auto* n = static_cast<tonnode*>(tbinarynode::copy_node());
  n->exceptsymtable = exceptsymtable;
  if (exceptsymtable != nullptr) exceptsymtable->share();
  n->excepttype = excepttype;
  return n;
}

// ---------------------------------------------------------------------------
// Class records and class variables

const tgotonode_class tgotonode_class_record = {
    {tgotonode::static_class(), []() -> tnode* { return new tgotonode(tnode_empty); },
     [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tgotonode(tnode_empty), t, f); }},
    [](tlabelsym* label) { return new tgotonode(label); }};

const tlabelnode_class tlabelnode_class_record = {
    {tlabelnode::static_class(), []() -> tnode* { return new tlabelnode(tnode_empty); },
     [](tnodetype t, Tcompilerqxufile& f) { return finish_loading_node(new tlabelnode(tnode_empty), t, f); }},
    [](tnode* statement, tlabelsym* label) { return new tlabelnode(statement, label); }};

const tgotonode_class* gotonode_class = &tgotonode_class_record;
const tlabelnode_class* labelnode_class = &tlabelnode_class_record;

const texitnode_class texitnode_class_record = {
    {texitnode::static_class(), bare_node<texitnode>, load_node<texitnode>},
    [](tnode* value) { return new texitnode(value); }};

const tbreaknode_class tbreaknode_class_record = {
    {tbreaknode::static_class(), bare_node<tbreaknode>, load_node<tbreaknode>},
    []() { return new tbreaknode(); }};

const tcontinuenode_class tcontinuenode_class_record = {
    {tcontinuenode::static_class(), bare_node<tcontinuenode>, load_node<tcontinuenode>},
    []() { return new tcontinuenode(); }};

const traisenode_class traisenode_class_record = {
    {traisenode::static_class(), bare_node<traisenode>, load_node<traisenode>},
    [](tnode* object, tnode* address, tnode* frame) { return new traisenode(object, address, frame); }};

const ttryexceptnode_class ttryexceptnode_class_record = {
    {{ttryexceptnode::static_class(), bare_node<ttryexceptnode>, load_node<ttryexceptnode>},
     [](tnodetype t, tnode* l, tnode* r, tnode* third, tnode* fourth) -> tloopnode* {
       auto* n = new ttryexceptnode(l, r, third);
       n->nodetype = t;
       n->fourth = fourth;
       return n;
     }},
    [](tnode* protected_block, tnode* handlers, tnode* else_block) {
      return new ttryexceptnode(protected_block, handlers, else_block);
    }};

const ttryfinallynode_class ttryfinallynode_class_record = {
    {ttryfinallynode::static_class(), bare_node<ttryfinallynode>, load_node<ttryfinallynode>},
    [](tnode* protected_block, tnode* finally_block) { return new ttryfinallynode(protected_block, finally_block, false); },
    [](tnode* protected_block, tnode* finally_block) { return new ttryfinallynode(protected_block, finally_block, true); }};

const tonnode_class tonnode_class_record = {
    {tonnode::static_class(), bare_node<tonnode>, load_node<tonnode>},
    [](tnode* next_clause, tnode* handler) { return new tonnode(next_clause, handler); }};

const texitnode_class* exitnode_class = &texitnode_class_record;
const tbreaknode_class* breaknode_class = &tbreaknode_class_record;
const tcontinuenode_class* continuenode_class = &tcontinuenode_class_record;
const traisenode_class* raisenode_class = &traisenode_class_record;
const ttryexceptnode_class* tryexceptnode_class = &ttryexceptnode_class_record;
const ttryfinallynode_class* tryfinallynode_class = &ttryfinallynode_class_record;
const tonnode_class* onnode_class = &tonnode_class_record;

void nflw_initialisation() { copied_label_link_clearer = clear_copy_link; }

}  // namespace qxc
