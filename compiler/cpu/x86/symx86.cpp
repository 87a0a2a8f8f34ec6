// x86 pointer kinds and the routines' address kinds.
#include "cpu/x86/symx86.h"

#include "driver/messageout.h"
#include "symbols/symmodule.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// Gives pointers a segment kind that affects their name, size, stored entry and sharing, and lets
// routines match pointers by that kind. The suffixes are indexed by the kind's value, so they must
// stay in enum order: x86pt_near_fs is 5 and picks ";near 'FS'". Definitions of other classes
// count as the default kind wherever kinds are compared.
const char* const symx86_kind_suffixes[tx86pointertyp_count] = {
    ";near", ";near 'CS'", ";near 'DS'", ";near 'SS'", ";near 'ES'", ";near 'FS'", ";near 'GS'", ";far", ";huge"};

// The cache key of a shared pointer of a kind other than the default.
struct symx86_shared_key {
  tdef* def;
  // The key is looked up by its raw bytes. With 8-byte host pointers this width makes it 16 bytes
  // without padding, whose undefined contents could make equal keys differ.
  std::uint64_t kind;
};

// Compares kinds only and does not establish that the definition is a pointer at all, because one
// of another class yields the default kind.
bool symx86_routine_fits_pointer(tabstractprocdef* routine, tdef* pointer) {
  return routine->is_plain_address() &&
         x86_pointer_kind_of(routine->code_address_def()) == x86_pointer_kind_of(pointer);
}

}  // namespace

tx86pointertyp x86_pointer_kind_of(const tdef* def) {
  if (def != nullptr && def->is_a(tx86pointerdef::static_class()))
    return static_cast<const tx86pointerdef*>(def)->x86_pointer_kind;
  return tx86pointerdef::default_kind();
}

tx86pointerdef::tx86pointerdef(Tcompilerqxufile& f) : tpointerdef(f) { read_target_extra(f); }

tx86pointerdef* tx86pointerdef::construct_with_kind(tdef* pointed, tx86pointertyp kind, bool register_now) {
  // Before the processor's classes are installed the class variable makes
  // plain pointers: the x86 class itself stands in.
  tx86pointerdef* pointer =
      cpointerdef->info->inherits_from(tx86pointerdef::static_class())
          ? static_cast<tx86pointerdef*>(cpointerdef->construct(pointed, register_now))
          : create<tx86pointerdef>(pointed, register_now);
  // The constructors leave the default kind, so it is set afterwards, when the pointer may already
  // be registered.
  pointer->x86_pointer_kind = kind;
  return pointer;
}

tx86pointerdef* tx86pointerdef::shared_pointer_of_kind(tdef* def, tx86pointertyp kind) {
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) report_internal_error(2011071101);
  if (kind == default_kind()) {
    // While the class variable still makes plain pointers, the shared one may lack the x86 class;
    // the default kind then goes through the keyed cache below like the others.
    tpointerdef* shared = shared_pointer_to(def);
    if (shared->is_a(tx86pointerdef::static_class())) return static_cast<tx86pointerdef*>(shared);
  }
  const symx86_shared_key key{def, kind};
  THashSetItem* entry = module->pointer_cache->look_up_or_insert(&key, sizeof(key));
  if (entry->data != nullptr) return static_cast<tx86pointerdef*>(entry->data);
  TSymtablestack* saved = symtable_stack;
  // Without a symbol table stack, construction cannot register the pointer in whichever scope
  // happens to be current. The saved stack goes to attach_shared_definition together with the
  // cache entry.
  symtable_stack = nullptr;
  tx86pointerdef* pointer = construct_with_kind(def, kind, true);
  attach_shared_definition(def, pointer, entry, saved);
  return pointer;
}

bool tx86pointerdef::same_address_kind_as(const tpointerdef* other) const {
  return x86_pointer_kind == x86_pointer_kind_of(other);
}

shortstring tx86pointerdef::type_display_name() {
  shortstring name = tpointerdef::type_display_name();
  if (x86_pointer_kind == default_kind()) return name;
  // Guards the array index: the nine kinds are 0 to 8.
  if (x86_pointer_kind >= tx86pointertyp_count) report_internal_error(2013050301);
  return name + symx86_kind_suffixes[x86_pointer_kind];
}

asizeint tx86pointerdef::byte_size() {
  // A 4-byte offset plus a 2-byte selector. Near kinds with a segment keep the base size, as their
  // segment is part of the type and not of the value.
  if (x86_pointer_kind == x86pt_far || x86_pointer_kind == x86pt_huge) return 6;
  return tpointerdef::byte_size();
}

void tx86pointerdef::write_target_extra(Tcompilerqxufile& f) {
  tpointerdef::write_target_extra(f);
  f.write_uint8(x86_pointer_kind);
}

void tx86pointerdef::read_target_extra(Tcompilerqxufile& f) {
  tpointerdef::read_target_extra(f);
  // Values 0 to 8 are kept; 9 or more loads as near. The byte is consumed either way, so the
  // following data stays in step.
  const std::uint8_t kind = f.read_uint8();
  // A kind this compiler does not know comes from a damaged file.
  x86_pointer_kind = kind < tx86pointertyp_count ? static_cast<tx86pointertyp>(kind) : default_kind();
}

tstoreddef* tx86pointerdef::make_distinct_copy() {
  tstoreddef* copy = tpointerdef::make_distinct_copy();
  // The base class knows nothing of the kind, so a far pointer's copy would otherwise turn near.
  if (copy->is_a(tx86pointerdef::static_class())) static_cast<tx86pointerdef*>(copy)->x86_pointer_kind = x86_pointer_kind;
  return copy;
}

bool tx86procvardef::is_compatible_with_pointer(tdef* pointer) { return symx86_routine_fits_pointer(this, pointer); }

bool tx86procdef::is_compatible_with_pointer(tdef* pointer) { return symx86_routine_fits_pointer(this, pointer); }

}  // namespace qxc
