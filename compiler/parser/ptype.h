// Type definitions: the right-hand side of a type declaration, anonymous
// types written where a type is expected, and the resolution of the forward
// types of a type section at its end.
//
// Type definitions: `read_type_definition`/`read_anonymous_type` (a generic's
// parameters or a specialisation's generic with the arguments by parameter
// name go to the record, object, array and routine-type readers, which put
// them into the definition's own table, a generic array's into its element
// table seen while the element type is read; pointers and class references to
// a specialisation, built at once also in a type section, and to a generic:
// inside its declaration the generic, inside a specialisation of it that
// specialisation, elsewhere 03236; pointers, with the section's forward
// targets on the module's pending list (`pending_type_list`, installed for
// each section by `ttypesectionguard`); enumerations with 03031 once and
// members in the enclosing scope unless scoped; subranges 03206, 04011;
// static arrays 03140, 03170, 03220, 04038, dynamic arrays 03222; sets 05021;
// files 03282; records and packed or bit-packed records 04064; `class`,
// `object`, `interface` and `dispinterface` (03162), `cppclass`, `objcclass`,
// `objccategory` and `objcprotocol` (03272) and `class`/`record helper`
// through `pdecobj`, and `type helper` right after `type` in mode switch
// `typehelpers`, which then makes no unique copy); `resolve_type_forwards`
// (05009 at the target's name; 04042 for a class declared ahead whose body
// never came, outside mode kzr); every reader enters the nesting guard;
// `tgenericcontextguard`, the generic context of the record, object, array
// and routine-type readers (the current structure, the generic being
// declared, the specialisation being built, whether a generic is being
// parsed: a structure inside a generic or a specialisation is one too, and
// inside a generic a structure is the generic its members see).
#pragma once

namespace qxc {

class tdef;
class ttypesym;
class TKZHashObjectList;
class TKZObjectList;

// The current module's pending types (`tmodule.pending_types`): the pointer
// and class-reference types of the type section being read whose target is
// still a forward type, and the classes declared ahead in it.  Nil outside
// a type section.
TKZObjectList* pending_type_list();

// Opens a type section for its lifetime: the module's pending list is saved
// and an empty one installed; at the end that one is freed and the saved
// one restored, also when the section aborts.
class ttypesectionguard {
 public:
  ttypesectionguard();
  ~ttypesectionguard();
  ttypesectionguard(const ttypesectionguard&) = delete;
  ttypesectionguard& operator=(const ttypesectionguard&) = delete;

 private:
  TKZObjectList* saved_list;
};

// Reads one type definition; the symbol is the type symbol being declared
// (nil for an anonymous type).  A generic's definition gets its parameters
// (`params`), a specialisation's the generic it specialises (`counterpart`)
// with the arguments by parameter name; the record, object, array and
// routine-type readers insert them into the definition's own table.  Never
// gives back nil: a failed definition is the error type.  `is_unique`, when
// given, tells that `type` came before the definition; `type helper` takes
// that mark back (in the modes with type helpers) and reads a type helper.
// An anonymous routine type reads the directives that follow at once and
// settles its calling convention, unless `routine_directives` is false: a
// variable reads them itself, also after its `;`.
tdef* read_type_definition(ttypesym* sym, tdef* counterpart = nullptr, TKZHashObjectList* params = nullptr,
                           bool* is_unique = nullptr, bool routine_directives = true);
tdef* read_anonymous_type(bool routine_directives = true);
// The type of a parameter or of a function result: a type written there
// defines no new type, so that a length of `string` and `file of` give
// 03252 (the type is still read), and what is neither a type's name,
// `file` nor `string` is 04003 and the error type, with nothing read.
tdef* read_parameter_type(bool routine_directives = true);
// The generic context of a definition being read: the current structure,
// the generic being declared, the specialisation being built and whether a
// generic is being parsed.  Made on entry of a reader, it restores the four
// on every exit.
class tgenericcontextguard {
 public:
  tgenericcontextguard();
  ~tgenericcontextguard();
  tgenericcontextguard(const tgenericcontextguard&) = delete;
  tgenericcontextguard& operator=(const tgenericcontextguard&) = delete;
  // The definition takes the context: it becomes the specialisation being
  // built (with a counterpart) or the generic being declared (with
  // parameters), a structure (record or object) also the current structure
  // and inherits being generic or a specialisation from the enclosing one;
  // the parameters go into its table.
  void enter(tdef* def, tdef* counterpart, TKZHashObjectList* params);

 private:
  tdef* saved_structure;
  tdef* saved_generic;
  tdef* saved_specialization;
  bool saved_parsing_generic;
};

// Resolves the pointer targets of the pending list (05009 when the name is
// no type) and empties the list.
void resolve_type_forwards();

}  // namespace qxc
