// The call and argument nodes and the globals of calls and inline expansion:
// the call node's constructors (helper calls by name among them), its
// stored form, copy, comparison, dump and the blocks run around the call.
#include "nodes/ncal.h"

#include "codegen/parabase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "nodes/nbas.h"
#include "nodes/nld.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "parser/specialization.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// The argument node's class record and class variable are in ncal_para.cpp.

tcallnode* current_call_node = nullptr;
std::int32_t inline_depth = 0;
// Nil until something installs a hook, so code that queues a specialisation must test it first.
tqueuespecializationfunction queue_specialization_for_generation = nullptr;

// The specialisation hook is left alone here: an installed hook survives the reset, while the
// current call and the expansion depth go back to nil and 0.
void reset_ncal_state() {
  current_call_node = nullptr;
  inline_depth = 0;
}

namespace {

// The local variable through which a class constructor calls
// AfterConstruction; entered without its leading "$" and not upper-cased.
constexpr const char* after_construction_vmt_local = "vmt_afterconstruction_local";

// The routine being compiled, or nil outside a routine body.

[[noreturn]] void report_damaged_call() {
  report_damaged_unit_file();
  // The message is fatal; this only keeps the node from going on with a
  // half-resolved reference should its level ever be changed.
  report_internal_error(2026122760);
}

// A routine symbol found for a helper call, or nil.
tprocsym* as_routine_symbol(TSymEntry* entry) {
  // The cast leaves nil as nil, so the result of a failed lookup can be handed in directly. The
  // kind is compared before the class test, and a symbol of another kind gives nil, just like a
  // missing one.
  auto* sym = static_cast<tsym*>(entry);
  if (sym == nullptr || sym->sym_kind != procsym || !sym->is_a(tprocsym::static_class())) return nullptr;
  return static_cast<tprocsym*>(sym);
}

// The first overload stands for the whole routine symbol. A missing list and an empty one both
// give nil, which callers must expect.
tprocdef* first_overload(const tprocsym* sym) {
  if (sym->overloads == nullptr || sym->overloads->item_count() == 0) return nullptr;
  return static_cast<tprocdef*>(sym->overloads->item_at(0));
}

// Whether a result of the forced type comes back the same way as one of
// the helper's declared result type.
bool returned_alike(tcallnode* call, tdef* forced) {
  // A new helper call has no resolved `proc` yet, so the declared result can only be taken from
  // the routine symbol.
  tprocdef* declared = call->routine_symbol != nullptr ? first_overload(call->routine_symbol) : nullptr;
  // With no declaration to compare against, the types count as alike and no mismatch is raised.
  if (declared == nullptr) return true;
  // Both questions are put to the same declaration, so only the result type can make the answers
  // differ. A forced type returned through a hidden parameter does not fit a helper whose own
  // result is not, nor the other way round.
  return paramanager->returns_result_in_hidden_parameter(forced, declared) ==
         paramanager->returns_result_in_hidden_parameter(declared->result_def, declared);
}

// Most children of a call are optional; nil in the original stays nil in the copy.
tnode* copy_or_nil(const tnode* node) { return node != nullptr ? node->copy_node() : nullptr; }

void build_deref_if_present(tnode* node) {
  if (node != nullptr) node->build_deref_data();
}

void resolve_deref_if_present(tnode* node) {
  if (node != nullptr) node->resolve_deref_data();
}

// A nil child leaves out its label too, so a label absent from the dump means that the call has no
// such child.
void dump_labelled_child(std::string& text, const char* label, const tnode* child) {
  if (child == nullptr) return;
  text += dump_indent;
  text += label;
  text += '\n';
  dump_child_or_nil(text, child);
}

// Appends the statement to the block in the slot (made on first use) and
// takes it through the first pass.
void append_to_block(tnode*& block, tnode* statement) {
  // Passing nil does nothing; in particular it does not create an empty block.
  if (statement == nullptr) return;
  if (block == nullptr) {
    tstatementnode* cursor = nullptr;
    // The new block comes with a statement already in it, reached through the cursor. That
    // statement's content is deleted and replaced by the caller's, so the block starts with
    // exactly the statement passed in.
    block = create_internal_block(cursor);
    delete cursor->left;
    cursor->left = statement;
    // A new block has not been through the first pass at all, so the whole of it is passed here;
    // later additions pass only the statement added.
    first_pass_in_place(block);
    return;
  }
  if (block->nodetype != blockn) report_internal_error(2026122761);
  tstatementnode* last = last_statement_of_block(static_cast<tblocknode*>(block));
  // A block can exist without any statement; the new one then becomes its head instead of being
  // chained behind another.
  if (last == nullptr) {
    last = statementnode_class->create_statement(statement, nullptr);
    static_cast<tblocknode*>(block)->left = last;
  } else {
    chain_statement(last, statement);
  }
  // The earlier statements had their first pass when they were added. From here on `last` is taken
  // to be the node that holds the new statement.
  first_pass_in_place(last->left);
  // Only the content of the statement was passed, so its expected location has to be carried up by
  // hand, first to the statement node and then to the block, whose location is that of its last
  // statement.
  last->expectloc = last->left->expectloc;
  block->expectloc = last->expectloc;
}

}  // namespace

// ---------------------------------------------------------------------------
// tcallnode: construction

tcallnode::tcallnode(tnode* arguments, tprocsym* routine_symbol, TSymtable* routine_table, tnode* methodpointer,
                     tcallnodeflags call_flags, tspecializationcontext* specialization_context)
    : tbinarynode(calln, arguments, nullptr),
      argument_count(-1),
      routine_symbol(routine_symbol),
      routine_table(routine_table),
      methodpointer(methodpointer),
      call_flags(call_flags),
      specialization_context(specialization_context) {
  // The parameter hides the member of the same name, hence `this->`. The test further down reads
  // the parameter, which lacks the flag added here but agrees with the member on
  // `cnf_create_failed`.
  this->call_flags.include(cnf_return_value_used);
  // A constructor that may fail hands its own vmt to the failure call.
  tdef* structure = lookup_current_structure != nullptr ? lookup_current_structure() : nullptr;
  tprocdef* routine = current_routine();
  // Every condition must hold for a vmt argument to be made. The procedure-variable constructor
  // passes a nil `methodpointer` and so always leaves here.
  if (structure == nullptr || methodpointer == nullptr || routine == nullptr ||
      routine->routine_kind != potype_constructor || !call_flags.contains(cnf_create_failed))
    return;
  // An old-style object loads its vmt directly, a class goes through the local variable; for other
  // structures `vmt_argument` stays nil.
  if (is_old_object_type(structure)) {
    vmt_argument = make_vmt_load();
  } else if (is_class_type(structure)) {
    tsym* local = nullptr;
    TSymtable* table = nullptr;
    // The local must already be declared in the constructor being compiled; if the lookup does not
    // find it, that is an internal error and not a message to the user.
    if (!lookup_symbol(shortstring(after_construction_vmt_local), local, table) || local == nullptr)
      report_internal_error(2016090801);
    vmt_argument = loadnode_class->create_load(local, table);
  }
}

// Delegating gives this call the same start values: `argument_count` is -1 and the result counts
// as used. The routine symbol stays nil, and the expression in `right` takes its place.
tcallnode::tcallnode(tnode* arguments, tnode* procvar_expression)
    : tcallnode(arguments, nullptr, nullptr, nullptr, tcallnodeflags{}, nullptr) {
  right = procvar_expression;
}

// Sets nothing beyond the in-class initialisers, so `argument_count` starts at 0 here and not at
// -1. Copying or loading fills in the rest.
tcallnode::tcallnode(tnode_empty_tag e) : tbinarynode(e) {}

// These children and lists belong to the call, so a node stored in one of them must not be freed
// elsewhere. The routine symbol, its table and `proc` are only referred to and are not released
// here.
tcallnode::~tcallnode() {
  delete methodpointer;
  delete callinitblock;
  delete callcleanupblock;
  delete funcretnode;
  free_object(varargs_parameters);
  delete self_argument;
  delete vmt_argument;
  delete vmt_entry_load;
  free_object(specialization_context);
}

// ---------------------------------------------------------------------------
// tcallnode: compiled-unit files

void tcallnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  // The order of the reads mirrors `write_to_unit_file` step by step: six children, the base
  // node's data, two references, the flags. A change to one must be made in the other, or
  // everything read afterwards is shifted.
  callinitblock = read_node(file);
  methodpointer = read_node(file);
  self_argument = read_node(file);
  vmt_argument = read_node(file);
  callcleanupblock = read_node(file);
  funcretnode = read_node(file);
  tbinarynode::load_from_unit_file(nodetype, file);
  // Only the stored references are read here; `routine_symbol` and `proc` remain nil until
  // `resolve_deref_data` looks them up.
  routine_symbol_ref = file.read_reference();
  proc_ref = file.read_reference();
  file.read_small_set(call_flags);
}

void tcallnode::write_to_unit_file(Tcompilerqxufile& file) {
  write_node(file, callinitblock);
  write_node(file, methodpointer);
  write_node(file, self_argument);
  write_node(file, vmt_argument);
  write_node(file, callcleanupblock);
  write_node(file, funcretnode);
  tbinarynode::write_to_unit_file(file);
  // The references are written, not the pointers, so `build_deref_data` must have recorded their
  // targets beforehand.
  file.write_reference(routine_symbol_ref);
  file.write_reference(proc_ref);
  file.write_small_set(call_flags);
}

void tcallnode::build_deref_data() {
  tbinarynode::build_deref_data();
  routine_symbol_ref.record_target(routine_symbol);
  proc_ref.record_target(proc);
  build_deref_if_present(methodpointer);
  build_deref_if_present(self_argument);
  build_deref_if_present(vmt_argument);
  build_deref_if_present(callinitblock);
  build_deref_if_present(callcleanupblock);
  build_deref_if_present(funcretnode);
}

// A stored reference of the wrong kind comes from a damaged file.  A loaded
// call binds its arguments to the routine's parameters again, since the
// parameter symbols are not stored with the arguments.
void tcallnode::resolve_deref_data() {
  // The argument chain is resolved before the binding at the end walks it.
  tbinarynode::resolve_deref_data();
  // Looked up as a plain object and tested afterwards, so that a target of the wrong class is
  // reported as file damage instead of being cast to something it is not.
  TObject* sym = look_up_checked_target(routine_symbol_ref, TObject::static_class());
  if (sym != nullptr && !sym->is_a(tprocsym::static_class())) report_damaged_call();
  routine_symbol = static_cast<tprocsym*>(sym);
  // The table is not stored; the owner of the symbol supplies it again.
  if (routine_symbol != nullptr) routine_table = routine_symbol->owner;
  TObject* def = look_up_checked_target(proc_ref, TObject::static_class());
  if (def != nullptr && !def->is_a(tabstractprocdef::static_class())) report_damaged_call();
  proc = static_cast<tabstractprocdef*>(def);
  resolve_deref_if_present(methodpointer);
  resolve_deref_if_present(self_argument);
  resolve_deref_if_present(vmt_argument);
  resolve_deref_if_present(callinitblock);
  resolve_deref_if_present(callcleanupblock);
  resolve_deref_if_present(funcretnode);
  if (proc == nullptr) return;

  // The C-style variable arguments come first in the chain and have no
  // declared parameter; the others take the parameters from the last one.
  tnode* argument = left;
  while (argument != nullptr && argument->nodetype == callparan &&
         static_cast<tcallparanode*>(argument)->argument_flags.contains(cpf_varargs_para))
    argument = static_cast<tcallparanode*>(argument)->right;
  const std::int32_t count = proc->parameters != nullptr ? proc->parameters->item_count() : 0;
  // Chain and parameter list run in opposite directions. For f(a, b, c) the chain holds c, b, a:
  // with a count of 3, i = 2 binds c, i = 1 binds b and i = 0 binds a.
  for (std::int32_t i = count - 1; i >= 0; --i) {
    // The chain must match the parameter list exactly: running out of arguments stops here, and
    // arguments left over stop after the loop.
    if (argument == nullptr) report_internal_error(200311077);
    if (argument->nodetype != callparan) report_damaged_call();
    auto* para = static_cast<tcallparanode*>(argument);
    para->parameter_symbol = static_cast<tparavarsym*>(proc->parameters->item_at(i));
    argument = para->right;
  }
  if (argument != nullptr) report_internal_error(200311078);
}

// ---------------------------------------------------------------------------
// tcallnode: passes still to come


void tcallnode::fill_syscall_library_para(tcallparanode*) { report_internal_error(2014040101); }

// ---------------------------------------------------------------------------
// tcallnode: comparison, copy, dump

bool tcallnode::compare_contents(const tnode* other) const {
  const auto* o = static_cast<const tcallnode*>(other);
  // The blocks around the call, `funcretnode` and the self and vmt arguments are not compared
  // here; neither are the flags, apart from `cnf_typedefset`.
  if (!tbinarynode::compare_contents(other) || routine_symbol != o->routine_symbol || proc != o->proc ||
      !node_trees_equal(methodpointer, o->methodpointer))
    return false;
  // `forced_result_type` means something only with the flag set, so the types are compared only
  // when both calls carry it; one forced and one unforced call differ.
  const bool typed = call_flags.contains(cnf_typedefset);
  if (typed != o->call_flags.contains(cnf_typedefset)) return false;
  return !typed || types_are_equal(forced_result_type, o->forced_result_type);
}

// The blocks before the call are copied first: temps they create are found
// again by the references in the arguments.  The parameter symbols made for
// C-style variable arguments belong to one call, so the copy gets its own.
tnode* tcallnode::copy_node() const {
  // Starts from the root class's copy, not the binary node's, so that this method decides when
  // `left` and `right` are copied. `specialization_context` is not taken over: each call frees its
  // own, and a shared pointer would be freed twice.
  auto* n = static_cast<tcallnode*>(tnode::copy_node());
  n->routine_symbol = routine_symbol;
  n->routine_table = routine_table;
  n->proc = proc;
  n->forced_result_type = forced_result_type;
  n->call_flags = call_flags;
  n->pushed_parameter_size = pushed_parameter_size;
  n->argument_count = argument_count;
  // Must stay ahead of the argument copies below.
  n->callinitblock = copy_or_nil(callinitblock);
  n->left = copy_or_nil(left);
  n->right = copy_or_nil(right);
  n->methodpointer = copy_or_nil(methodpointer);
  n->self_argument = copy_or_nil(self_argument);
  n->vmt_argument = copy_or_nil(vmt_argument);
  n->vmt_entry_load = copy_or_nil(vmt_entry_load);
  n->callcleanupblock = copy_or_nil(callcleanupblock);
  n->funcretnode = copy_or_nil(funcretnode);
  if (!replacement_routine_name.is_nil()) n->replacement_routine_name = pshortstring(replacement_routine_name.view());
  if (varargs_parameters != nullptr) {
    n->varargs_parameters = create<tvarargsparalist>(true);
    n->varargs_parameters->varargs_info = varargs_parameters->varargs_info;
    // Each symbol is recreated with its name, number, passing mode and type, and then the copied
    // chain is searched for arguments still bound to the old symbol. Without that step the copy
    // would point at symbols belonging to the original call.
    for (std::int32_t i = 0; i < varargs_parameters->item_count(); ++i) {
      auto* old_para = static_cast<tparavarsym*>(varargs_parameters->item_at(i));
      shortstring name = old_para->source_name_copy.is_nil() ? shortstring() : old_para->source_name();
      tparavarsym* new_para = tparavarsymclass->construct(name, old_para->para_number, old_para->var_spez,
                                                          old_para->var_def, tvaroptions{});
      n->varargs_parameters->append(new_para);
      for (tnode* a = n->left; a != nullptr && a->nodetype == callparan; a = static_cast<tcallparanode*>(a)->right) {
        auto* argument = static_cast<tcallparanode*>(a);
        if (argument->parameter_symbol == old_para) argument->parameter_symbol = new_para;
      }
    }
  }
  return n;
}

shortstring tcallnode::replacement_routine_name_string() const { return replacement_routine_name.value(); }

void tcallnode::dump_children(std::string& text) const {
  text += dump_indent;
  text += "proc = ";
  // `proc` may also be a procedure-variable type, which has no routine description. Such a call
  // falls through to the symbol name and, having no symbol either, prints <nil>.
  if (proc != nullptr && proc->is_a(tprocdef::static_class()))
    text += static_cast<tprocdef*>(proc)->describe_routine_short(true).view();
  else if (routine_symbol != nullptr)
    text += routine_symbol->name_text().view();
  else
    text += "<nil>";
  text += '\n';
  dump_labelled_child(text, "methodpointer =", methodpointer);
  dump_labelled_child(text, "funcretnode =", funcretnode);
  dump_labelled_child(text, "callinitblock =", callinitblock);
  dump_labelled_child(text, "callcleanupblock =", callcleanupblock);
  dump_labelled_child(text, "right =", right);
  dump_labelled_child(text, "left =", left);
}

// ---------------------------------------------------------------------------
// tcallnode: code around the call

void tcallnode::append_to_init_block(tnode* statement) { append_to_block(callinitblock, statement); }

// Statements run in the order in which they were appended, as in the init block.
void tcallnode::append_to_cleanup_block(tnode* statement) { append_to_block(callcleanupblock, statement); }

// ---------------------------------------------------------------------------
// Class record and class variable

namespace {

tnode* bare_call() { return new tcallnode(tnode_empty); }

tnode* load_call(tnodetype nodetype, Tcompilerqxufile& file) {
  return finish_loading_node(new tcallnode(tnode_empty), nodetype, file);
}

tcallnode* new_call(tnode* arguments, tprocsym* routine_symbol, TSymtable* routine_table, tnode* methodpointer,
                    tcallnodeflags call_flags, tspecializationcontext* specialization_context) {
  return new tcallnode(arguments, routine_symbol, routine_table, methodpointer, call_flags, specialization_context);
}

tcallnode* new_procvar_call(tnode* arguments, tnode* procvar_expression) {
  return new tcallnode(arguments, procvar_expression);
}

// The routine symbol of a run-time helper in the system unit.  While the
// system unit itself is compiled its helpers may be declared in upper case
// only.  A missing helper is fatal; the arguments meant for it are freed
// first.
tprocsym* find_helper(const shortstring& name, tnode* arguments) {
  tprocsym* sym = nullptr;
  // Without a loaded system unit the search is skipped and the helper is reported as missing.
  if (system_unit_symtable != nullptr) {
    // The name is tried as written first; the upper-case spelling is a second attempt, made only
    // while the system unit is being compiled.
    sym = as_routine_symbol(system_unit_symtable->find_plain(name));
    if (sym == nullptr && current_settings.module_switches.contains(cs_compilesystem))
      sym = as_routine_symbol(system_unit_symtable->find_plain(upcase_shortstring(name)));
  }
  if (sym == nullptr) {
    delete arguments;
    emit_message1(cg_f_unknown_compilerproc_check_if, name.view());
    report_internal_error(2026122765);  // the message is fatal
  }
  return sym;
}

tcallnode* new_helper_call(const shortstring& name, tnode* arguments) {
  tprocsym* sym = find_helper(name, arguments);
  return callnode_class->create_call(arguments, sym, sym->owner, nullptr, tcallnodeflags{}, nullptr);
}

// Unlike the system unit search, this one has no upper-case retry.
tcallnode* new_helper_call_in_unit(const shortstring& unit_name, const shortstring& name, tnode* arguments) {
  tsym* found = nullptr;
  TSymtable* table = nullptr;
  // `found` stays nil when the lookup fails, so the test of the symbol below covers a missing
  // symbol as well as one that is not a routine.
  lookup_symbol_in_named_unit(unit_name, name, found, table);
  tprocsym* sym = as_routine_symbol(found);
  if (sym == nullptr) {
    // The message names the helper together with its unit, in the form unit.name.
    shortstring full = unit_name;
    full += '.';
    full += name;
    delete arguments;
    emit_message1(cg_f_unknown_compilerproc_check_if, full.view());
    report_internal_error(2026122766);  // the message is fatal
  }
  return callnode_class->create_call(arguments, sym, sym->owner, nullptr, tcallnodeflags{}, nullptr);
}

// Takes over the call: it is either returned with the type forced or freed before the error is
// raised. The caller supplies the error number, which tells the two helper constructors apart.
tcallnode* force_result_type(tcallnode* call, tdef* result_type, std::int32_t mismatch_error) {
  call->forced_result_type = result_type;
  call->call_flags.include(cnf_typedefset);
  // The code after the call fetches the result as the forced type prescribes, while the helper
  // delivers it as declared. Were one to use a hidden parameter and the other not, the result
  // would be looked for in the wrong place.
  if (!returned_alike(call, result_type)) {
    delete call;
    report_internal_error(mismatch_error);
  }
  return call;
}

tcallnode* new_helper_call_with_type(const shortstring& name, tnode* arguments, tdef* result_type) {
  return force_result_type(callnode_class->create_helper_call(name, arguments), result_type, 2001082911);
}

tcallnode* new_helper_call_in_unit_with_type(const shortstring& unit_name, const shortstring& name,
                                             tnode* arguments, tdef* result_type) {
  return force_result_type(callnode_class->create_helper_call_in_unit(unit_name, name, arguments), result_type,
                           200108291);
}

// The call takes ownership of `result_node` and frees it in its destructor.
tcallnode* new_helper_call_with_funcret(const shortstring& name, tnode* arguments, tnode* result_node) {
  tcallnode* call = callnode_class->create_helper_call(name, arguments);
  call->funcretnode = result_node;
  return call;
}

tcallnode* new_method_call(tnode* object_expression, const shortstring& method_name, tnode* arguments) {
  // The structure is read from `resultdef`, so the expression has to be type-checked first.
  check_types_in_place(object_expression);
  tdef* structure = object_expression->resultdef;
  // For a class reference the member is looked up in the class it refers to, so a method can be
  // called on a class as well as on an instance.
  if (structure != nullptr && structure->def_kind == classrefdef)
    structure = static_cast<tclassrefdef*>(structure)->pointed_def;
  tsym* found = structure != nullptr ? lookup_structure_member(structure, method_name) : nullptr;
  tprocsym* sym = as_routine_symbol(found);
  // The method name comes from the compiler itself, so an unknown member, or one that is not a
  // routine, is an internal error.
  if (sym == nullptr) report_internal_error(2011062806);
  // The object expression becomes the call's `methodpointer` and from then on belongs to the call.
  return callnode_class->create_call(arguments, sym, sym->owner, object_expression, tcallnodeflags{}, nullptr);
}

// The way the result is returned is not compared here as it is for helpers; the caller has to pass
// a type that comes back like the method's own result.
tcallnode* new_method_call_with_type(tnode* object_expression, const shortstring& method_name, tnode* arguments,
                                     tdef* result_type) {
  tcallnode* call = callnode_class->create_method_call(object_expression, method_name, arguments);
  call->forced_result_type = result_type;
  call->call_flags.include(cnf_typedefset);
  return call;
}

}  // namespace

// The entries are positional and must follow the order of the fields in `tcallnode_class`.
const tcallnode_class tcallnode_class_record{{tcallnode::static_class(), bare_call, load_call},
                                             new_call,
                                             new_procvar_call,
                                             new_helper_call,
                                             new_helper_call_in_unit,
                                             new_helper_call_with_type,
                                             new_helper_call_in_unit_with_type,
                                             new_helper_call_with_funcret,
                                             new_method_call,
                                             new_method_call_with_type};
// The constructors above create their calls through this pointer rather than through the record,
// so pointing it at another record changes the class of the nodes they make.
const tcallnode_class* callnode_class = &tcallnode_class_record;

}  // namespace qxc
