// The layout of virtual method tables: which virtual methods an object,
// class or interface has and in which slot each sits, which inherited
// methods are overridden, hidden or reintroduced, which routines implement
// the type's interfaces, which interfaces share one method table and where
// the interface pointers sit in an instance, and the record type that
// describes the table.  The builder only computes; the results go into the
// type (its entry list, the routines' slot numbers and visibility, the
// implemented-interface entries, the instance size), from which the table
// writer later emits the table.
//
// `TVMTBuilder`, the layout of an object type's virtual method table, run by
// the type declarations of the parser (`pdecl`) and for the in-memory system
// unit's classes and interfaces: the slots (the parent's copied, overrides in
// the inherited slot, new virtual methods in the next; hiding,
// reintroduction, final methods, visibility and overload checks: 03006,
// 03029, 03057, 03058, 03250, 03257, the Objective-C forms 03273 to 03280),
// the routines implementing each interface (05042, 04116), interfaces with
// equal or prefix routine lists sharing one table and one instance slot, and
// the layout record "$vmtdef$" + `tdef.mangling_type_name` (uncut; header
// from the system record "TVMT", 10065/10066), which
// `tobjectdef.vmt_layout_record_def` finds.
#pragma once

#include "driver/pasbase.h"
#include "driver/shortstr.h"

namespace qxc {

class tobjectdef;
class tprocdef;
class TKZObjectList;
class TImplementedInterface;
struct tvmtentry;

class TVMTBuilder : public TObject {
  QXC_CLASS(TVMTBuilder, TObject)

  explicit TVMTBuilder(tobjectdef* def) : objdef(def) {}
  ~TVMTBuilder() override;

  // Lays out the whole table of the type: the slots (the parent's first),
  // the interface method lists, the shared interface tables and their
  // instance fields, the layout record.
  void generate_vmt();

  tobjectdef* objdef;  // not owned

 private:
  // Interfaces already handled while the interfaces of an Objective-C or
  // Java class are mapped; made on first use.
  TKZObjectList* handled_interfaces = nullptr;

  // Whether an inherited or earlier slot takes the routine; override_allowed
  // tells whether `override` is backed by an inherited method.
  bool check_new_method(tprocdef* p, bool& override_allowed);
  bool check_vmt_entry(tvmtentry* entry, std::int32_t slot, tprocdef* p, bool& has_overloads, bool& is_overload,
                       bool updating);
  // The inherited and the new routine agree on their message names; false
  // (after the message) when they do not.
  bool check_message_names(tprocdef* inherited, tprocdef* p, bool report);
  void add_vmt_entry(tprocdef* p, bool override_allowed);

  void generate_interface_tables();
  void map_interfaces_of(TImplementedInterface* entry, tobjectdef* interface_def);
  void map_interface_methods(TImplementedInterface* entry, tobjectdef* interface_def);
  tprocdef* find_interface_implementation(const shortstring& name, tprocdef* method);
  bool implements_interface_method(tprocdef* candidate, tprocdef* method);
  void share_interface_tables();
  void allocate_interface_slots();
  void build_vmt_record_type();
};

}  // namespace qxc
