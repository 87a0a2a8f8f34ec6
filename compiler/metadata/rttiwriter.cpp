// The writer of run-time type information: which tables a module writes,
// under which symbols, the order of dependent tables, and the frame every
// table shares (header, type name, type references).
#include "metadata/rttiwriter.h"

#include <algorithm>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "modules/fmodule.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// Writes the run-time type tables of a module into the al_rtti list and gives code the symbols
// that refer to them. write_symtable_rtti walks a symbol table and picks the definitions that need
// a table. write_rtti writes one table, but first sends the types it depends on through
// write_child_rtti, which calls write_rtti again. State bits on the definitions stop repeats and
// end cycles. The body comes from write_rtti_data, which chooses by kind inside a layout record
// that is already open. Tables refer to each other by symbol, so one may point to another that is
// written later.
TRTTIWriter* rtti_writer = nullptr;

namespace {

// The alignment of a whole table: the target's C-record alignment, at most 8.
std::int32_t rttiwriter_table_alignment() {
  // A target value of 16 gives 8, while 4 stays 4. The constructor takes the result as field
  // alignment on targets that require proper alignment; write_rtti passes it for the finished
  // table on all targets.
  return std::min<std::int32_t>(8, target_system.default_alignment.max_c_record_align);
}

// Whether step 5 of a symbol table's walk writes the tables of a named type
// of the interface unasked.
bool rttiwriter_named_interface_type(tdef* def, bool is_interface_table) {
  // Types that fail this test can still get tables, through a need for managed initialisation or a
  // state bit that marks a table as used.
  return def->type_sym != nullptr && is_interface_table && !is_objc_class_or_protocol_type(def);
}

// The written-state bit of a table kind; ds_none for the Objective-C kinds.
tdefstate rttiwriter_written_state(trttitype kind) {
  switch (kind) {
    case fullrtti: return ds_rtti_table_written;
    case initrtti: return ds_init_table_written;
    // With ds_none there is no bit to test or set, so write_rtti skips its once-only check for
    // these kinds.
    default: return ds_none;
  }
}

// The non-static fields of a member table, in table order.
template <class Visit>
void rttiwriter_each_field(TSymtable* members, Visit visit) {
  if (members == nullptr) return;
  for (std::int32_t i = 0; i < members->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(members->symbols->item_at(i));
    // Static fields take no room in an instance, so a table that describes the layout of a value
    // has no place for them.
    if (sym->sym_kind != fieldvarsym || sym->options.contains(sp_static)) continue;
    visit(static_cast<tfieldvarsym*>(sym));
  }
}

}  // namespace

TRTTIWriter::TRTTIWriter() {
  // Other targets keep the defaults of 1 and 1, so there an aligned record is opened with the same
  // packing as a packed one.
  if (target_system.flags.contains(tf_requires_proper_alignment)) {
    rtti_alignment = static_cast<std::uint8_t>(rttiwriter_table_alignment());
    // The C-style packing of record tables.
    rtti_packing = 255;
  }
}

// ---------------------------------------------------------------------------
// Which tables a symbol table needs

void TRTTIWriter::write_symtable_rtti(TSymtable* table, bool is_interface_table) {
  if (target_system.system == system_jvm_java32 || target_system.system == system_jvm_android32) return;
  // Null is accepted because the recursive calls below pass on parameter and member tables without
  // testing them.
  if (table == nullptr) return;
  // The answers kept for the classes of the walk go with its outermost
  // table: the definitions of a module may be freed after it.
  struct twalkscope {
    TRTTIWriter* writer;
    // The depth counts nested calls, so the recursion into members, locals and parameters does not
    // drop the answers. A record inside a class of a unit takes it through 1, 2 and 3; the map is
    // cleared when it is back at 0, whichever way the call is left.
    explicit twalkscope(TRTTIWriter* w) : writer(w) { ++writer->table_walk_depth; }
    ~twalkscope() {
      if (--writer->table_walk_depth == 0) writer->published_in_chain.clear();
    }
  } scope(this);
  // Writing tables adds the layout records to the module's tables; those are
  // the writer's own and carry their written state already.
  const std::int32_t count = table->definitions->item_count();
  for (std::int32_t i = 0; i < count; ++i) {
    auto* def = static_cast<tdef*>(table->definitions->item_at(i));
    // A generic definition or constraint stands for types not chosen yet, so it has no layout to
    // describe. The test comes before the recursion, so its members are skipped as well.
    if (def->options.contains(df_generic) || def->options.contains(df_genconstraint)) continue;
    switch (def->def_kind) {
      case procdef: {
        auto* routine = static_cast<tprocdef*>(def);
        // Types declared inside a routine are walked with false: a name alone does not earn them a
        // table, they must need or have asked for one.
        if (routine->local_table != nullptr && routine->local_table->table_kind == localsymtable)
          write_symtable_rtti(routine->local_table, false);
        write_symtable_rtti(routine->parameter_table, false);
        break;
      }
      case objectdef: {
        auto* object = static_cast<tobjectdef*>(def);
        // This continues the loop over the definitions, not just the switch, so a forward
        // declaration gets neither a member walk nor a table.
        if (object->object_options.contains(oo_is_forward)) continue;
        write_symtable_rtti(object->member_table, is_interface_table);
        break;
      }
      case recorddef:
        write_symtable_rtti(static_cast<trecorddef*>(def)->member_table, is_interface_table);
        break;
      case errordef:
        report_internal_error(2017010701);
      case undefineddef:
        continue;
      default:
        break;
    }
    const bool named = rttiwriter_named_interface_type(def, is_interface_table);
    // For a type without a distinct initialisation table this request already writes the full
    // table; the full request on the next line then returns at the state bit.
    if (named || def->needs_managed_init() || def->states.contains(ds_init_table_used)) write_rtti(def, initrtti);
    if (named || def->states.contains(ds_rtti_table_used)) write_rtti(def, fullrtti);
  }
}

// ---------------------------------------------------------------------------
// One table

void TRTTIWriter::write_rtti(tdef* def, trttitype kind) {
  TSymtable* unit_table = enclosing_unit_table(def->owner);
  // A table is written by the module that owns the type. For a type of another module the call
  // ends here with its state bits untouched, and references rely on the external symbol.
  if (unit_table == nullptr || !unit_table->is_in_current_module()) return;
  // This has to precede the state test. A type without its own initialisation table is recorded
  // and written as fullrtti, so requests of both kinds share one bit and one table.
  if (kind == initrtti && !def->has_distinct_init_table()) kind = fullrtti;
  const tdefstate written = rttiwriter_written_state(kind);
  if (written != ds_none) {
    if (def->states.contains(written)) return;
    // Set first: a type that refers to itself ends here the second time.
    def->states.include(written);
  }
  // Each child table is appended to al_rtti before this one is begun. Take a record R with a field
  // of type pointer to R: R sets its bit, the pointer type asks for R and is turned away, the
  // pointer's table is written, and R's table follows.
  write_child_rtti(def, kind);

  ttai_typedconstbuilder* builder =
      typed_const_builder_class->create_builder(ttcasmlistoptions{tcalo_make_dead_strippable, tcalo_data_force_indirect});
  const shortstring name = def->type_info_symbol_name(kind);
  shortstring record_name("$rttidef$");
  record_name.append(name.view());
  open_aligned_record(builder, record_name);
  write_rtti_data(builder, def, kind);
  // Closing the record yields the definition of its layout, which both the symbol and the finished
  // list take as their type. The body must therefore be complete at this point.
  trecorddef* record = builder->close_layout_record();

  TAsmSymbol* sym = current_asmdata->enter_plain_symbol_definition(name, AB_GLOBAL, AT_DATA_NOINDIRECT, record);
  TAsmList* data = builder->finalize_list(sym, record, sec_rodata, lowercase_shortstring(name), rttiwriter_table_alignment());
  TAsmList* target = current_asmdata->lists[al_rtti];
  // The section count is moved by hand and cleared in the source list before the items are
  // appended, so the sections of this table are counted in one list.
  target->section_count += data->section_count;
  data->section_count = 0;
  target->append_list(*data);
  free_object(builder);
  if (active_module != nullptr) active_module->add_defined_asm_symbol(sym);

  // The kind tested here may have been changed from initrtti above, so an enumeration that was
  // asked for just its initialisation table can get its lookup tables too.
  if (def->def_kind == enumdef && kind == fullrtti) write_enum_lookup_tables(static_cast<tenumdef*>(def));
}

// ---------------------------------------------------------------------------
// Symbols

TAsmSymbol* TRTTIWriter::rtti_symbol_for_def(tdef* def, trttitype kind, bool indirect, const shortstring& suffix) {
  shortstring name = def->type_info_symbol_name(kind);
  name += suffix.view();
  // This refers to the table without defining it or marking the definition as used. A caller that
  // needs the table must see to it that write_rtti is reached for the type.
  TAsmSymbol* sym = current_asmdata->reference_external_symbol(name, AT_DATA, indirect);
  // Position-independent code reaches such data through the global offset table, so the routine
  // being compiled is marked as needing it. Outside a routine there is nothing to mark.
  if (current_settings.module_switches.contains(cs_create_pic) && current_procinfo != nullptr)
    current_procinfo->flags.include(pi_needs_got);
  // A table of another module: this one refers to it from outside, under
  // the one name whether asked for directly or through the indirect form.
  if (active_module != nullptr && def->is_a(tstoreddef::static_class()) &&
      !static_cast<tstoreddef*>(def)->belongs_to_current_module())
    active_module->add_referenced_asm_symbol_name(name, AB_EXTERNAL, AT_DATA);
  return sym;
}

TAsmSymbol* TRTTIWriter::ref_rtti(tdef* def, trttitype kind, bool indirect) {
  return rtti_symbol_for_def(def, kind, indirect, shortstring());
}

TAsmSymbol* TRTTIWriter::ref_rtti_ord2str(tdef* def, trttitype kind, bool indirect) {
  return rtti_symbol_for_def(def, kind, indirect, shortstring("_o2s"));
}

TAsmSymbol* TRTTIWriter::ref_rtti_str2ord(tdef* def, trttitype kind, bool indirect) {
  return rtti_symbol_for_def(def, kind, indirect, shortstring("_s2o"));
}

// ---------------------------------------------------------------------------
// Pieces every table uses

void TRTTIWriter::open_aligned_record(ttai_typedconstbuilder* builder, const shortstring& name) {
  builder->open_layout_record(name, static_cast<std::int8_t>(rtti_packing), static_cast<std::int8_t>(rtti_alignment),
                              static_cast<std::int8_t>(target_system.default_alignment.record_align_min),
                              static_cast<std::int8_t>(target_system.default_alignment.max_c_record_align));
}

void TRTTIWriter::open_packed_record(ttai_typedconstbuilder* builder, const shortstring& name) {
  builder->open_layout_record(name, 1, static_cast<std::int8_t>(rtti_alignment),
                              static_cast<std::int8_t>(target_system.default_alignment.record_align_min),
                              static_cast<std::int8_t>(target_system.default_alignment.max_c_record_align));
}

void TRTTIWriter::write_rtti_reference(ttai_typedconstbuilder* builder, tdef* def, trttitype kind) {
  if (def == nullptr || is_void_type(def) || (kind != initrtti && is_objc_class_or_protocol_type(def))) {
    builder->add_item_value(tai_const::new_null_pointer(), void_pointer_type);
    return;
  }
  // A reference does not cause the other table to be written. That is the work of
  // write_child_rtti, so a new reference in a table body needs a matching case there unless the
  // walk writes the type anyway.
  builder->add_item_value(tai_const::new_symbol_address(ref_rtti(def, kind, true)), void_pointer_type);
}

void TRTTIWriter::write_header(ttai_typedconstbuilder* builder, tdef* def, std::uint8_t kind_number) {
  if (def->def_kind == arraydef) report_internal_error(201012211);
  const shortstring type_name = def->type_sym != nullptr ? def->type_sym->source_name() : shortstring();
  shortstring record_name("$rtti_header$");
  // The header's layout varies with nothing but the length of the name, so the length is enough to
  // name the record. Two types with five-letter names both use $rtti_header$5, and a type without
  // a symbol uses $rtti_header$0.
  record_name.append(std::to_string(type_name.length()));
  open_packed_record(builder, record_name);
  builder->add_item_value(tai_const::new_int8(kind_number), byte_type);
  builder->add_shortstring(type_name);
  builder->close_layout_record();
}

void TRTTIWriter::write_type_name(ttai_typedconstbuilder* builder, tdef* def) {
  if (is_open_array_type(def)) def = static_cast<tarraydef*>(def)->element_def;
  builder->add_shortstring(def != nullptr && def->type_sym != nullptr ? def->type_sym->source_name() : shortstring());
}

void TRTTIWriter::write_unknown(ttai_typedconstbuilder* builder, tdef* def) {
  builder->add_item_value(tai_const::new_int8(tkUnknown), byte_type);
  write_type_name(builder, def);
}

// ---------------------------------------------------------------------------
// Dependencies first

void TRTTIWriter::write_child_rtti(tdef* def, trttitype kind) {
  switch (def->def_kind) {
    case enumdef:
      if (auto* base = static_cast<tenumdef*>(def)->base_def; base != nullptr) write_rtti(base, kind);
      break;
    case arraydef: {
      auto* array = static_cast<tarraydef*>(def);
      if (array->range_def != nullptr) write_rtti(array->range_def, kind);
      if (array->element_def != nullptr) write_rtti(array->element_def, kind);
      break;
    }
    case setdef:
      if (auto* element = static_cast<tsetdef*>(def)->element_def; element != nullptr) write_rtti(element, kind);
      break;
    case recorddef: {
      auto* record = static_cast<trecorddef*>(def);
      if (kind == fullrtti) {
        // If the record has no distinct initialisation table, write_rtti turns this request into
        // fullrtti, finds the bit it has just set for the same record and returns, so the request
        // cannot loop.
        record->states.include(ds_init_table_used);
        write_rtti(record, initrtti);
      }
      rttiwriter_each_field(record->member_table, [&](tfieldvarsym* field) {
        // An initialisation table follows just the managed fields: with an integer and an
        // AnsiString in the record, the string type is visited and the integer type is not.
        if (kind == initrtti && !field->var_def->needs_managed_init()) return;
        write_rtti(field->var_def, kind);
      });
      break;
    }
    case pointerdef:
    case classrefdef: {
      tdef* pointed = static_cast<tabstractpointerdef*>(def)->pointed_def;
      if (pointed != nullptr && !is_objc_class_or_protocol_type(pointed)) write_rtti(pointed, kind);
      break;
    }
    case objectdef: {
      auto* object = static_cast<tobjectdef*>(def);
      if (object->parent != nullptr) write_rtti(object->parent, kind);
      TSymtable* members = object->member_table;
      // Initialisation tables and old-style objects consider fields of every visibility. The full
      // table of the other kinds describes published members, so the branch below follows
      // published fields and properties alone.
      if (kind == initrtti || object->object_kind == odt_object) {
        rttiwriter_each_field(members, [&](tfieldvarsym* field) {
          if (kind == initrtti && !field->var_def->needs_managed_init()) return;
          write_rtti(field->var_def, kind);
        });
      } else if (members != nullptr) {
        for (std::int32_t i = 0; i < members->symbols->item_count(); ++i) {
          auto* sym = static_cast<tsym*>(members->symbols->item_at(i));
          if (sym->visibility != vis_published) continue;
          if (sym->sym_kind == fieldvarsym)
            write_rtti(static_cast<tfieldvarsym*>(sym)->var_def, kind);
          else if (sym->sym_kind == propertysym && static_cast<tpropertysym*>(sym)->prop_def != nullptr)
            write_rtti(static_cast<tpropertysym*>(sym)->prop_def, kind);
        }
      }
      if (kind == fullrtti) {
        if (object->object_kind == odt_object) {
          // The full table of an old-style object holds a pointer to its initialisation table, see
          // write_object_information, so that table has to be written as well.
          object->states.include(ds_init_table_used);
          write_rtti(object, initrtti);
        } else if ((object->object_kind == odt_interfacecom || object->object_kind == odt_dispinterface) &&
                   object->object_options.contains(oo_can_have_published) && members != nullptr) {
          for (std::int32_t i = 0; i < members->symbols->item_count(); ++i) {
            auto* sym = static_cast<tsym*>(members->symbols->item_at(i));
            // The visibility of a method is not tested here, so parameter and result types are
            // also visited for methods that the interface's method table counts but does not
            // describe.
            if (sym->sym_kind != procsym) continue;
            TKZObjectList* routines = static_cast<tprocsym*>(sym)->overloads;
            for (std::int32_t j = 0; routines != nullptr && j < routines->item_count(); ++j) {
              auto* routine = static_cast<tprocdef*>(routines->item_at(j));
              if (routine->result_def != nullptr) write_rtti(routine->result_def, kind);
              for (std::int32_t p = 0; p < routine->parameters->item_count(); ++p)
                write_rtti(routine->parameter_at(p)->var_def, kind);
            }
          }
        }
      }
      break;
    }
    case procvardef: {
      auto* routine = static_cast<tprocvardef*>(def);
      for (std::int32_t p = 0; p < routine->parameters->item_count(); ++p) {
        tparavarsym* para = routine->parameter_at(p);
        if (para->var_options.contains(vo_is_hidden_para) || para->var_def == nullptr) continue;
        tdef* type = para->var_def;
        // For an open array or an array of const the type visited is the element type, the same
        // one that rtti_parameter_type names in a parameter description.
        if (is_open_array_type(type) || is_array_of_const_type(type)) type = static_cast<tarraydef*>(type)->element_def;
        if (type != nullptr) write_rtti(type, kind);
      }
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// The body of a table

void TRTTIWriter::write_rtti_data(ttai_typedconstbuilder* builder, tdef* def, trttitype kind) {
  switch (def->def_kind) {
    // Elements of a bit-packed array or record can start inside a byte, which a byte offset cannot
    // express. Such a type gets the unknown kind and its name in place of a layout.
    case arraydef:
      if (static_cast<tarraydef*>(def)->array_options.contains(ado_IsBitPacked))
        write_unknown(builder, def);
      else
        write_array_rtti(builder, static_cast<tarraydef*>(def), kind);
      break;
    case recorddef:
      if (static_cast<trecorddef*>(def)->uses_bit_packing())
        write_unknown(builder, def);
      else
        write_record_rtti(builder, static_cast<trecorddef*>(def), kind);
      break;
    case pointerdef:
    case classrefdef:
      write_pointer_rtti(builder, def, kind);
      break;
    case orddef:
      write_ord_rtti(builder, static_cast<torddef*>(def));
      break;
    case stringdef:
      write_string_rtti(builder, static_cast<tstringdef*>(def));
      break;
    case enumdef:
      write_enum_rtti(builder, static_cast<tenumdef*>(def), kind);
      break;
    case objectdef:
      write_object_rtti(builder, static_cast<tobjectdef*>(def), kind);
      break;
    case setdef:
      write_set_rtti(builder, static_cast<tsetdef*>(def), kind);
      break;
    case procvardef:
      write_procvar_rtti(builder, static_cast<tprocvardef*>(def), kind);
      break;
    case floatdef:
      write_float_rtti(builder, static_cast<tfloatdef*>(def));
      break;
    case variantdef:
      write_variant_rtti(builder, def);
      break;
    default:
      // A definition of another kind still gets a small table under its symbol, so that references
      // to the symbol have something to point to.
      write_unknown(builder, def);
      break;
  }
}

}  // namespace qxc
