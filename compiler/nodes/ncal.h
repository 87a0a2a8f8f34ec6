// Calls: the argument nodes of a call and their chain, the call node with
// its constructors for run-time helper calls, and the call globals.
//
// The argument node `tcallparanode` (`tcallparaflag`) with its chain routines
// and the passes the call runs over its arguments (`ncal_para.cpp`), the call
// node `tcallnode` (`tcallnodeflag`) with the helper-call constructors of its
// class record, its type check (`ncal_check.cpp`: the routine chosen,
// procedure-variable argument counts, default parameters, intrinsics written
// as calls, the method pointer checks, the abstract-method check with
// `tobjectinfoitem`, `type_has_undefined_part`, `count_required_arguments`),
// the binding of its arguments (`ncal_check_hidden.cpp`: hidden arguments and
// their values, C-style variable arguments, complex expressions evaluated
// once into temps), its first pass (`ncal_firstpass.cpp`: removal of
// empty-routine calls, the result's location and the reuse of an assignment's
// destination, argument order, the method-table entry load,
// `current_routine_may_be_live`), its expansion in place of inline routines
// (`ncal_inline.cpp`: the size limit `inline_node_limit` by expansion depth,
// the reasons that cancel it, the argument and local temps, the body copy's
// walks `is_changed_by_body`, `clear_usercode_entry`,
// `note_foreign_symbol_use`, the constant-result shortcut), the calls on
// dispatch interfaces and variants (`ncal_dispatch.cpp`: the packed argument
// record, the call descriptor written as a typed constant of the module, the
// call of the run-time dispatcher), `current_call_node` and `inline_depth`.
#pragma once

#include <cstdint>

#include "codegen/cgbase.h"
#include "driver/classes/cclasses.h"
#include "driver/enumset.h"
#include "driver/shortstr.h"
#include "nodes/node.h"
#include "symbols/symtype.h"

namespace qxc {

class tabstractprocdef;
class tobjectdef;
class tparavarsym;
class tprocsym;
class tspecializationcontext;  // parser: the explicit type arguments of a call
class tstatementnode;          // nodes/nbas.h
class TSymtable;
class tvarargsparalist;
enum foreachnoderesult : std::uint8_t;  // nodes/nutils.h

// ---------------------------------------------------------------------------
// Arguments.  The arguments of a call form a chain through `right` whose
// head is the LAST argument written: f(a, b, c) holds c, b, a.

// Bit n of `tcallparaflags` is value n.
enum tcallparaflag : std::uint8_t {
  cpf_is_colon_para,  // written with the colon syntax of the text-output intrinsics
  cpf_varargs_para    // passed in a C-style variable argument list, no declared parameter
};
using tcallparaflags = enumset<tcallparaflag, 4>;

// `left` is the argument value, `right` the argument written before this one;
// `third` is a copy of the high value of an open-array `out` argument whose
// elements need finalisation, nil otherwise.
class tcallparanode : public ttertiarynode {
  QXC_NODE_CLASS(tcallparanode, ttertiarynode)

 public:
  tcallparanode(tnode* value, tnode* next);
  explicit tcallparanode(tnode_empty_tag e);
  ~tcallparanode() override;

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  // Both are internal errors: the call node drives its arguments' passes.
  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  // Dumps the whole rest of the chain.
  void dump_tree(std::string& text) const override;

  virtual void finalize_out_argument(tdef* value_type);
  // Evaluates the argument into its parameter location.  The code
  // generator's argument class implements it; here it is run-time error 211.
  virtual void pass_argument_code();

  // The passes of a whole chain starting at this node.
  void check_argument_chain();
  void insert_argument_conversions();
  void first_pass_argument_chain();

  void make_caller_copy();
  bool is_safe_inline_argument();
  bool find_stack_argument_call();
  void cache_stack_argument_call();

  // Cached while the call orders its arguments; not stored.
  bool contains_stack_argument_call = false;
  bool followed_by_stack_argument_call = false;
  tnode* parainit = nullptr;       // statements run before the call for this argument
  tnode* fparacopyback = nullptr;  // statements run after the call for this argument
  tcallparaflags argument_flags;
  // The parameter the argument is bound to; nil until the call binds it.
  // Not stored: a loaded call binds its arguments again.
  tparavarsym* parameter_symbol = nullptr;
};

struct tcallparanode_class : tnode_class {
  tcallparanode* (*create_para)(tnode* value, tnode* next);
};
extern const tcallparanode_class tcallparanode_class_record;
extern const tcallparanode_class* callparanode_class;

// The argument nodes of a chain: a node known to be one, and the next.
inline tcallparanode* as_para(tnode* node) { return static_cast<tcallparanode*>(node); }
inline tcallparanode* next_argument(const tcallparanode* para) { return static_cast<tcallparanode*>(para->right); }

// Reverses the chain in the slot in place and stores its new head there.
void reverse_argument_chain(tnode*& slot);

// ---------------------------------------------------------------------------
// The call node.

// Bit n of `tcallnodeflags` is value n.
enum tcallnodeflag : std::uint8_t {
  cnf_typedefset,  // `forced_result_type` is valid
  cnf_return_value_used,
  cnf_do_inline,
  cnf_inherited,
  cnf_anon_inherited,
  cnf_new_call,
  cnf_dispose_call,
  cnf_member_call,
  cnf_uses_varargs,
  cnf_create_failed,
  cnf_objc_processed,
  cnf_objc_id_call,
  cnf_unit_specified,
  cnf_call_never_returns,
  cnf_call_self_node_done,
  cnf_ignore_visibility,
  cnf_check_fpu_exceptions
};
using tcallnodeflags = enumset<tcallnodeflag, 4>;

// `left` is the argument chain (nil without arguments); `right` the
// expression that yields the procedure variable of a procedure-variable
// call, nil otherwise.
class tcallnode : public tbinarynode {
  QXC_NODE_CLASS(tcallnode, tbinarynode)

 public:
  tcallnode(tnode* arguments, tprocsym* routine_symbol, TSymtable* routine_table, tnode* methodpointer,
            tcallnodeflags call_flags, tspecializationcontext* specialization_context);
  tcallnode(tnode* arguments, tnode* procvar_expression);
  explicit tcallnode(tnode_empty_tag e);
  ~tcallnode() override;

  void load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) override;
  void write_to_unit_file(Tcompilerqxufile& file) override;
  void build_deref_data() override;
  void resolve_deref_data() override;
  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;
  void dump_children(std::string& text) const override;

  virtual void build_virtual_entry_load();
  // An internal error here; the i386 back end's call node fills the
  // system-call library base.
  virtual void fill_syscall_library_para(tcallparanode* para);
  virtual void rewrite_as_objc_send();
  virtual void create_inline_para_address_temp(tcallparanode* para);

  // Statements run before and after the call; a nil statement is ignored.
  void append_to_init_block(tnode* statement);
  void append_to_cleanup_block(tnode* statement);

  // First pass.
  tnode* first_pass_call();
  void create_funcret_node();
  bool can_reuse_assignment_destination();
  void order_arguments();
  void note_stack_parameters();
  TCGLoc result_location_kind();
  void register_class_instantiation();
  // Marks the variables passed by address as unfit for registers.
  void mark_reference_arguments_unfit();
  // `replacement_routine_name` as a short string, empty when nil.
  shortstring replacement_routine_name_string() const;

  // Type check.
  void check_abstract_instantiation();
  bool needs_self_argument();
  void build_self_argument();
  void expand_c_array_of_const();
  // The steps of the type check; each returning a node gives the call's
  // replacement (nil: none).
  tnode* resolve_routine();
  bool check_procvar_arguments();
  void append_default_parameters();
  tnode* make_intrinsic_from_call();
  tnode* make_checked_square();
  void determine_result_type();
  tnode* check_method_pointer();
  tnode* make_dispatch_call();

  // Binding of arguments to parameters and the hidden parameter values.
  void bind_parameters();
  void fill_hidden_parameter_values();
  tnode* build_high_value(tnode*& value_slot, tdef* paratype);
  tnode* build_self_value();
  tnode* build_vmt_value();
  tnode* build_procvar_self_value();
  tnode* build_procvar_parentfp_value();
  tnode* copy_procvar_expression();
  tnode* self_argument_or_error();
  void load_into_temp_if_complex(tnode*& slot);

  // Inlining.
  void decide_auto_inline();
  tnode* expand_inline();
  void prepare_inline_arguments();
  // True when a value temp was made; `needs_address_temp` tells that the
  // argument wants an address temp instead.
  bool make_inline_value_temp(tcallparanode* para, bool& needs_address_temp);
  // The argument's value evaluated once into a temp of the parameter's type.
  void put_inline_value_in_temp(tcallparanode* para);
  void make_inline_local(tsym* local);
  tnode* simplify_inline_result(tnode* block);
  // Walk callback over the copy of the body: loads of the routine's locals
  // and parameters become what stands for them in this expansion.
  foreachnoderesult replace_inline_symbol_loads(tnode*& node, void* arg);

  // -1 until the type check counts the arguments written.
  std::int16_t argument_count = 0;
  // Used only while the call is expanded inline; never stored or copied.
  TKZObjectList* inline_local_values = nullptr;
  tstatementnode* inline_init_cursor = nullptr;
  tstatementnode* inline_cleanup_cursor = nullptr;
  std::int32_t pushed_parameter_size = 0;
  // The routine code generation calls instead of the resolved one.
  pshortstring replacement_routine_name;
  tprocsym* routine_symbol = nullptr;  // nil for procedure-variable calls
  tderef routine_symbol_ref;
  TSymtable* routine_table = nullptr;  // not stored
  tabstractprocdef* proc = nullptr;    // the chosen routine or the procedure-variable type
  tderef proc_ref;
  tnode* methodpointer = nullptr;   // the instance or class whose method is called
  tnode* vmt_entry_load = nullptr;  // not stored
  tnode* self_argument = nullptr;
  tnode* vmt_argument = nullptr;
  tnode* callinitblock = nullptr;
  tnode* callcleanupblock = nullptr;
  tnode* funcretnode = nullptr;  // where a result returned through a hidden parameter goes
  tvarargsparalist* varargs_parameters = nullptr;
  tdef* forced_result_type = nullptr;  // valid with `cnf_typedefset`
  tcallnodeflags call_flags;
  tspecializationcontext* specialization_context = nullptr;
  TKZHashList* abstract_method_map = nullptr;  // only during the abstract-method check
};

struct tcallnode_class : tnode_class {
  tcallnode* (*create_call)(tnode* arguments, tprocsym* routine_symbol, TSymtable* routine_table,
                            tnode* methodpointer, tcallnodeflags call_flags,
                            tspecializationcontext* specialization_context);
  tcallnode* (*create_procvar_call)(tnode* arguments, tnode* procvar_expression);
  // Calls of run-time helper routines by name; a missing helper is fatal.
  tcallnode* (*create_helper_call)(const shortstring& name, tnode* arguments);
  tcallnode* (*create_helper_call_in_unit)(const shortstring& unit_name, const shortstring& name, tnode* arguments);
  tcallnode* (*create_helper_call_with_type)(const shortstring& name, tnode* arguments, tdef* result_type);
  tcallnode* (*create_helper_call_in_unit_with_type)(const shortstring& unit_name, const shortstring& name,
                                                     tnode* arguments, tdef* result_type);
  tcallnode* (*create_helper_call_with_funcret)(const shortstring& name, tnode* arguments, tnode* result_node);
  tcallnode* (*create_method_call)(tnode* object_expression, const shortstring& method_name, tnode* arguments);
  tcallnode* (*create_method_call_with_type)(tnode* object_expression, const shortstring& method_name,
                                             tnode* arguments, tdef* result_type);
};
extern const tcallnode_class tcallnode_class_record;
extern const tcallnode_class* callnode_class;

// The list item of the abstract-method check: one class of the chain from
// the root class to the instantiated one.
class tobjectinfoitem : public TLinkedListItem {
  QXC_CLASS(tobjectinfoitem, TLinkedListItem)

 public:
  explicit tobjectinfoitem(tobjectdef* def) : objectdef(def) {}

  tobjectdef* objectdef;
};

bool is_simple_destination(tcallnode* call, tnode* expression, bool registers_allowed);
bool current_routine_may_be_live();
bool type_has_undefined_part(tdef* def);
// The arguments that have no parameter, or whose parameter is neither hidden
// nor has a default value.
std::int32_t count_required_arguments(const tcallnode* call);

// Inlining: the most nodes (exclusive) a body may have to be expanded at
// the expansion depth; whether an argument needs a value temp; and the walk
// callbacks over arguments and body copies (`is_changed_by_body` takes the
// call node as its argument, the other two none).
std::int32_t inline_node_limit(std::int32_t depth);
bool inline_value_needs_temp(tcallnode* call, tcallparanode* para, bool const_by_reference);
foreachnoderesult is_changed_by_body(tnode*& node, void* arg);
foreachnoderesult clear_usercode_entry(tnode*& node, void* arg);
foreachnoderesult note_foreign_symbol_use(tnode*& node, void* arg);

// Dispatch-interface and variant calls: `call_kind` is 0 for a method call,
// 1 for a property read, 2 for a property write.
tnode* lower_dispatch_call(tnode* self_expression, tnode* arguments, std::uint8_t call_kind,
                           const shortstring& method_name, std::int32_t dispatch_number, tdef* result_type);
std::int32_t dispatch_variant_type_code(tdef* def);
// Whether the argument is passed by reference, and the type of its field in
// the argument record.
bool dispatch_argument_field(tcallparanode* argument, tdef*& field_type);

// The call whose arguments are being checked or passed; nil outside calls.
extern tcallnode* current_call_node;
// How many inline expansions are in progress.
extern std::int32_t inline_depth;
// Queues a routine specialisation that a call chose for the generation of
// its body in the module that compiles it; the parser installs it (nil: no
// queue).
using tqueuespecializationfunction = void (*)(tdef* def);
extern tqueuespecializationfunction queue_specialization_for_generation;

// Puts the globals of this unit back to their start-up values.
void reset_ncal_state();

}  // namespace qxc
