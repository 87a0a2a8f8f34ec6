// Tests of the Objective-C type encodings: a table of types and their
// encodings (unions of variant records, pointers that stop printing fields,
// the binding unit's types), types without encoding and the definition
// named for them, and the checker's agreement with the encoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/paramgr.h"
#include "driver/globals.h"
#include "paramgr_fixture.h"
#include "symbols/objcdef.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symtable_fixture.h"

using namespace qxc;
using namespace qxc::testing_symtable;

namespace {

// Ordinal bounds are passed as Tconstexprint. An int64 holds all the bounds used here, UINT32_MAX
// included.
Tconstexprint sv(std::int64_t v) { return constexprint_from_int64(v); }

// Passes sets of more than four bytes by address, as a C convention would.
class tsetparamanager : public qxc_test::tsiderecordingparamanager {
 public:
  // The limit is exclusive: a set of exactly four bytes still goes by value. Types other than sets
  // are not passed by address, whatever their size.
  bool passes_by_address(tvarspez /*varspez*/, tdef* def, tproccalloption /*calloption*/) override {
    return def->def_kind == setdef && def->byte_size() > 4;
  }
};

// One field of a record or object to build. The offset is taken as given, and first_of_branch
// marks the field that starts a branch of a variant part, which is how the tests describe variants
// without a tree.
struct tfielddesc {
  const char* name;
  tdef* type;
  asizeint offset;
  bool first_of_branch;
};

// Holds the basic types and small builders for the compound ones. A test builds its types, lists
// them with the expected encodings and hands the list to check_encodings, which asks both the
// encoder and the checker.
class ObjcEncoding : public SymtableFixture {
 protected:
  void SetUp() override {
    SymtableFixture::SetUp();
    // Tests change enum_packing and set_packing in the global settings, so the old values are kept
    // here and restored in TearDown.
    saved_settings_ = current_settings;
    new_module("MYUNIT", 1);
    // Definitions made through keep go into this table, and TearDown releases it as a whole.
    types_ = create<tstaticsymtable>("Types", 1);
    integer_ = ord(s32bit, sv(INT32_MIN), sv(INT32_MAX));
    cardinal_ = ord(u32bit, sv(0), sv(UINT32_MAX));
    int64_ = ord(s64bit, sv(INT64_MIN), sv(INT64_MAX));
    shortint_ = ord(s8bit, sv(-128), sv(127));
    byte_ = ord(u8bit, sv(0), sv(255));
    word_ = ord(u16bit, sv(0), sv(65535));
    boolean_ = ord(pasbool1, sv(0), sv(1));
    char_ = ord(uchar, sv(0), sv(255));
    widechar_ = ord(uwidechar, sv(0), sv(65535));
    void_ = ord(uvoid, sv(0), sv(0));
    // These compiler globals point at the test's own definitions while it runs. TearDown clears
    // them before it releases types_, so they do not outlive what they point to.
    char_type = char_;
    widechar_type = widechar_;
    single_ = keep(create<tfloatdef>(s32real, false));
    double_ = keep(create<tfloatdef>(s64real, false));
    extended_ = keep(create<tfloatdef>(s80real, false));
    pchar_ = pointer(char_);
    void_pointer_type = pointer(void_);
    paramanager = &set_manager_;
  }
  void TearDown() override {
    paramanager = nullptr;
    char_type = nullptr;
    widechar_type = nullptr;
    void_pointer_type = nullptr;
    // SetUp does not set these three; the binding unit test does. Clearing them here keeps a later
    // test from comparing its pointers with definitions that are gone.
    objc_id_type = objc_sel_type = objc_class_pointer_type = nullptr;
    system_unit_symtable = nullptr;
    TSymtable::release(types_);
    current_settings = saved_settings_;
    SymtableFixture::TearDown();
  }

  // Enters the definition in types_ and returns it with its own type, so that a creation can be
  // wrapped in place.
  template <typename T>
  T* keep(T* def) {
    types_->add_definition(def);
    return def;
  }
  torddef* ord(tordtype kind, Tconstexprint low, Tconstexprint high) {
    return keep(create<torddef>(kind, low, high, false));
  }
  // Each call makes a new definition, so two pointers to one type are different objects. The
  // binding unit test depends on this: one pointer to OBJC_OBJECT is ID and encodes as "@", while
  // a second one is spelled out as a record.
  tpointerdef* pointer(tdef* to) { return keep(create<tpointerdef>(to, false)); }
  // Names the type by a type symbol of the test's table.
  template <typename T>
  T* named(T* def, const char* name) {
    // The symbol supplies the name that a class reference prints: with it the encoding is
    // "^{TFooClass=}", without it "^{?=}".
    types_->insert_symbol(create<ttypesym>(shortstring(name), def), false);
    return def;
  }
  static void add_fields(TSymtable* table, const std::vector<tfielddesc>& fields) {
    for (const tfielddesc& desc : fields) {
      tvaroptions options;
      if (desc.first_of_branch) options.include(vo_is_first_field);
      tfieldvarsym* field = tfieldvarsymclass->construct(desc.name, vs_value, desc.type, options);
      table->insert_symbol(field, false);
      // The offset is written after the insert, so the value from the description is the one that
      // stands.
      field->field_offset = desc.offset;
    }
  }
  // A record with the fields at the offsets given; bit_packed offsets
  // count bits.
  trecorddef* record(const char* name, const std::vector<tfielddesc>& fields, bool bit_packed = false) {
    // The second argument chooses the packing, -2 for bit-packed records and 0 for the others. In
    // a packed record an offset of 3 means the fourth bit.
    auto* table = create<trecordsymtable>(name, bit_packed ? -2 : 0, 1, 8);
    add_fields(table, fields);
    return named(keep(crecorddef->construct(name, table)), name);
  }
  // The external name is not set here. A test that expects an Objective-C name in the encoding
  // must set it afterwards, as the one for NSFoo does.
  tobjectdef* object(tobjecttyp kind, const char* name, const std::vector<tfielddesc>& fields = {}) {
    tobjectdef* def = keep(tobjectdef::construct(kind, name, nullptr, false));
    add_fields(def->member_table, fields);
    return named(def, name);
  }
  // Both bounds are inclusive, so 0 and 9 give ten elements. The tests pass 0 and -1 for dynamic
  // arrays and arrays of const, which have no fixed length.
  tarraydef* array(asizeint low, asizeint high, tdef* element) {
    auto* a = keep(create<tarraydef>(low, high, integer_));
    a->assign_element_def(element);
    return a;
  }
  // The po_is_block option is all that tells the two kinds apart: a block encodes as "@?", a plain
  // procedural variable as "^?".
  tprocvardef* procvar(bool block) {
    auto* def = keep(create<tprocvardef>(std::uint8_t{1}, false));
    if (block) def->routine_options.include(po_is_block);
    return def;
  }

  // The failing definition is compared by identity and is the innermost type at fault: for a
  // record with an ansistring field it is the string, not the record.
  struct tcase {
    const char* what;
    tdef* def;
    const char* encoding;  // nil: no encoding
    tdef* failing;         // for no encoding: the definition named
  };
  static void check_encodings(const std::vector<tcase>& cases) {
    for (const tcase& c : cases) {
      // The text starts out filled, so that an encoder which succeeds without touching it is
      // noticed. The array of const case needs this, as it expects an empty encoding.
      std::string encoding = "stale";
      tdef* failing = nullptr;
      const bool ok = encode_objc_type_string(c.def, encoding, failing);
      // The checker gets its own result variable, so it cannot pass on the strength of what the
      // encoder stored.
      tdef* check_failing = nullptr;
      const bool checked = check_objc_type(c.def, check_failing);
      if (c.encoding != nullptr) {
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(encoding, c.encoding) << c.what;
        EXPECT_TRUE(checked) << c.what << ": the checker must agree";
      } else {
        EXPECT_FALSE(ok) << c.what << " gave " << encoding;
        EXPECT_EQ(failing, c.failing) << c.what;
        EXPECT_FALSE(checked) << c.what << ": the checker must agree";
        EXPECT_EQ(check_failing, c.failing) << c.what << ": the checker's failing definition";
      }
    }
  }

  TSymtable* types_ = nullptr;
  // SetUp makes these anew for each test and enters them in types_, so they are good for one test.
  torddef *integer_, *cardinal_, *int64_, *shortint_, *byte_, *word_, *boolean_, *char_, *widechar_, *void_;
  tfloatdef *single_, *double_, *extended_;
  tpointerdef* pchar_;
  tsetparamanager set_manager_;

 private:
  tsettings saved_settings_;
};

TEST_F(ObjcEncoding, ScalarsEncodeBySizeSignAndKind) {
  // With a packing of 1 the values 0 to 2 take one byte, and the enumeration encodes as "C" like
  // Byte. The setting must be in place before the size is needed.
  current_settings.enum_packing = 1;
  tenumdef* colour = keep(create<tenumdef>());
  colour->set_min_value(0);
  colour->set_max_value(2);
  check_encodings({
      {"Integer", integer_, "i", nullptr},
      {"Cardinal", cardinal_, "I", nullptr},
      {"Int64", int64_, "q", nullptr},
      {"ShortInt", shortint_, "c", nullptr},
      {"Byte", byte_, "C", nullptr},
      {"Word", word_, "S", nullptr},
      {"Boolean", boolean_, "B", nullptr},
      {"Char", char_, "C", nullptr},
      {"WideChar", widechar_, "S", nullptr},
      {"void", void_, "v", nullptr},
      {"enumeration", colour, "C", nullptr},
      {"Single", single_, "f", nullptr},
      {"Double", double_, "d", nullptr},
      {"Extended", extended_, nullptr, extended_},
      {"formal", keep(create<tformaldef>(false)), "^v", nullptr},
      {"method pointer", procvar(false), "^?", nullptr},
      {"block", procvar(true), "@?", nullptr},
  });
  // The failing file is the file itself.
  tdef* file = keep(create<tfiledef>(ft_untyped, nullptr));
  // Both calls below reuse these two variables, so the second check also shows that the earlier
  // result is replaced.
  std::string encoding;
  tdef* failing = nullptr;
  EXPECT_FALSE(encode_objc_type_string(file, encoding, failing));
  EXPECT_EQ(failing, file);
  // An unencodable float leaves its marker in the text.
  EXPECT_FALSE(encode_objc_type_string(extended_, encoding, failing));
  EXPECT_EQ(encoding, "!");
}

TEST_F(ObjcEncoding, PointersPrintRecordFieldsOnlyBehindTheFirstPointer) {
  // The fields of R appear at top level and behind one pointer, giving "^{R=ii}". A second pointer
  // cuts them off, giving "^^{R}". Types inside the record then no longer matter, which is why S
  // fails behind one pointer but succeeds behind two. A short string of 15 counts its length byte
  // and becomes 16 characters.
  trecorddef* r = record("R", {{"a", integer_, 0, false}, {"b", integer_, 4, false}});
  tstringdef* ansi = keep(tstringdef::construct_ansi(0, false));
  trecorddef* with_string = record("S", {{"n", integer_, 0, false}, {"s", ansi, 4, false}});
  check_encodings({
      {"PChar", pchar_, "*", nullptr},
      {"record", r, "{R=ii}", nullptr},
      {"pointer to record", pointer(r), "^{R=ii}", nullptr},
      {"pointer to pointer to record", pointer(pointer(r)), "^^{R}", nullptr},
      {"untyped pointer", void_pointer_type, "^v", nullptr},
      {"short string[15]", keep(tstringdef::construct_short(15, false)), "[16C]", nullptr},
      {"ansistring", ansi, nullptr, ansi},
      {"record with an ansistring names the string", with_string, nullptr, ansi},
      {"pointer to it names the string", pointer(with_string), nullptr, ansi},
      {"behind two pointers its fields are not printed", pointer(pointer(with_string)), "^^{S}", nullptr},
  });
  // A failure inside a record leaves what was built so far.
  std::string encoding;
  tdef* failing = nullptr;
  EXPECT_FALSE(encode_objc_type_string(with_string, encoding, failing));
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix. The name and the Integer field are already written when the string field fails.
  EXPECT_EQ(encoding.rfind("{S=i", 0), 0u) << encoding;
}

TEST_F(ObjcEncoding, ArraysAndSets) {
  // Ten Booleans of one bit take 10 bits, which round up to two bytes: "[2C]".
  tarraydef* bit_packed = array(0, 9, boolean_);
  bit_packed->array_options.include(ado_IsBitPacked);
  tarraydef* dynamic = array(0, -1, word_);
  dynamic->array_options.include(ado_IsDynamicArray);
  // An array of const is told from the dynamic array above by its options; the bounds are the
  // same.
  tarraydef* array_of_const = array(0, -1, integer_);
  array_of_const->array_options.include(ado_IsArrayOfConst);
  array_of_const->array_options.include(ado_IsConstructor);
  tstringdef* ansi = keep(tstringdef::construct_ansi(0, false));
  tarraydef* of_strings = array(1, 3, ansi);
  // With a packing of 1 the set 0..31 takes 32 bits, or four bytes, and goes by value, so its
  // bytes are wrapped in a record. The set 0..255 takes 32 bytes, goes by address and encodes as
  // the bare array.
  current_settings.set_packing = 1;
  check_encodings({
      {"array[0..9] of Word", array(0, 9, word_), "[10S]", nullptr},
      {"array[1..2] of array[0..2] of Byte", array(1, 2, array(0, 2, byte_)), "[2[3C]]", nullptr},
      {"bit-packed array of ten", bit_packed, "[2C]", nullptr},
      {"dynamic array", dynamic, nullptr, dynamic},
      {"array of const encodes as nothing", array_of_const, "", nullptr},
      {"array of ansistrings names the string", of_strings, nullptr, ansi},
      {"small set passed by value", keep(create<tsetdef>(byte_, 0, 31, false)), "{?=[4C]}", nullptr},
      {"large set passed by address", keep(create<tsetdef>(byte_, 0, 255, false)), "[32C]", nullptr},
  });
}

TEST_F(ObjcEncoding, VariantPartsBecomeUnionsNestedByOffset) {
  // record a: Integer; case of 0: (x: Byte); 1: (y: Word) end
  trecorddef* r = record("R", {{"a", integer_, 0, false}, {"x", byte_, 4, true}, {"y", word_, 4, true}});
  // record case of 0: (a: Integer); 1: (b: Byte; case of 0: (c: Byte); 1: (d: Byte)); 2: (e: Word) end
  trecorddef* v = record("V", {{"a", integer_, 0, true},
                               {"b", byte_, 0, true},
                               {"c", byte_, 1, true},
                               {"d", byte_, 1, true},
                               {"e", word_, 0, true}});
  // The first field opens the outer union only when a later branch starts
  // at its offset.
  trecorddef* only_variant = record("W", {{"p", byte_, 0, true}, {"q", word_, 0, true}});
  // In V, field a opens the outer union at offset 0 and b starts its second branch. Field c at
  // offset 1 opens a union inside that branch, and d, also at 1, is its second branch. Field e
  // goes back to offset 0, which closes the inner union and starts the third outer branch. In R
  // the fixed field a stays outside, and x opens the union at 4.
  check_encodings({
      {"fixed part and one variant part", r, "{R=i(?={?=C}{?=S})}", nullptr},
      {"nested variant part, then a later outer branch", v, "{V=(?={?=i}{?=C(?={?=C}{?=C})}{?=S})}", nullptr},
      {"record that is all variants", only_variant, "{W=(?={?=C}{?=S})}", nullptr},
  });
}

TEST_F(ObjcEncoding, ABranchBelowEveryOpenUnionIsAnInternalError) {
  // A branch start before the first union's offset cannot close anything.
  trecorddef* broken = record("B", {{"a", integer_, 0, false}, {"x", byte_, 8, true}, {"y", word_, 4, true}});
  std::string encoding;
  tdef* failing = nullptr;
  // Field a does not start a branch, so the one open union begins at 8. Field y asks for offset 4,
  // below it.
  EXPECT_EQ(internal_error_of([&] { encode_objc_type_string(broken, encoding, failing); }), 2009081805);
  // A branch between two open unions matches neither.
  trecorddef* between = record("C", {{"a", integer_, 0, false},
                                     {"x", byte_, 4, true},
                                     {"z", byte_, 8, true},
                                     {"y", word_, 6, true}});
  // Unions are open at 4 and 8 when y arrives with offset 6. It lies below the inner one, yet it
  // is not the start of the outer one either.
  EXPECT_EQ(internal_error_of([&] { encode_objc_type_string(between, encoding, failing); }), 2009081804);
}

TEST_F(ObjcEncoding, FieldsOfBitPackedRecordsGiveTheirBitWidths) {
  // The range 0 to 7 needs three bits, so b starts at bit 3 and, being one bit wide, is followed
  // by c at bit 4. The expected text has a "b" and a width for the two ordinals but a plain "v"
  // for the void field.
  torddef* three_bits = ord(u8bit, sv(0), sv(7));
  trecorddef* packed = record("P", {{"a", three_bits, 0, false}, {"b", boolean_, 3, false}, {"c", void_, 4, false}},
                              true);
  check_encodings({{"bit-packed record", packed, "{P=b3b1v}", nullptr}});
}

TEST_F(ObjcEncoding, ObjectKindsAndClassReferences) {
  tobjectdef* cls = object(odt_class, "TFoo", {{"f", integer_, 0, false}});
  tobjectdef* old = object(odt_object, "TOld", {{"f", integer_, 0, false}});
  tobjectdef* com = object(odt_interfacecom, "IFoo");
  tobjectdef* disp = object(odt_dispinterface, "IDisp");
  tobjectdef* corba = object(odt_interfacecorba, "ICorba");
  // The internal name and the external name differ on purpose: the class reference must print
  // "NSFoo", not "TNSFoo". Its two fields appear there as "iC", while an instance of the class is
  // just "@".
  tobjectdef* nsfoo = object(odt_objcclass, "TNSFoo", {{"count", integer_, 0, false}, {"tag", byte_, 4, false}});
  nsfoo->external_name = pshortstring(std::string_view("NSFoo"));
  tobjectdef* protocol = object(odt_objcprotocol, "PFoo");
  tclassrefdef* foo_class = named(keep(create<tclassrefdef>(cls)), "TFooClass");
  // Unlike foo_class this one gets no type symbol, so the encoder has no name to print and writes
  // "?".
  tclassrefdef* anonymous_class = keep(create<tclassrefdef>(cls));
  tclassrefdef* nsfoo_class = keep(create<tclassrefdef>(nsfoo));
  check_encodings({
      {"class", cls, "^{TFoo}", nullptr},
      {"old-style object", old, "{TOld=i}", nullptr},
      {"pointer to pointer to old-style object", pointer(pointer(old)), "^^{TOld}", nullptr},
      {"COM interface", com, nullptr, com},
      {"dispatch interface", disp, nullptr, disp},
      {"CORBA interface", corba, "^{ICorba=}", nullptr},
      {"Objective-C class", nsfoo, "@", nullptr},
      {"Objective-C protocol", protocol, "@", nullptr},
      {"class reference", foo_class, "^{TFooClass=}", nullptr},
      {"anonymous class reference", anonymous_class, "^{?=}", nullptr},
      {"pointer to class reference", pointer(foo_class), "^^{TFooClass}", nullptr},
      {"Objective-C class reference prints the class's fields", nsfoo_class, "^{NSFoo=iC}", nullptr},
      {"behind a pointer only its name", pointer(nsfoo_class), "^^{NSFoo}", nullptr},
  });
}

TEST_F(ObjcEncoding, TheBindingUnitsTypesAndVariantsAreKnownByIdentity) {
  trecorddef* objc_object = record("OBJC_OBJECT", {{"isa", void_pointer_type, 0, false}});
  objc_id_type = pointer(objc_object);
  // SEL and the class pointer have the same structure as the untyped pointer, which encodes as
  // "^v". They yield ":" and "#" because the encoder compares the definition itself with these
  // globals.
  objc_sel_type = pointer(void_);
  objc_class_pointer_type = pointer(void_);
  // The system unit's variant record describes variants.
  auto* system = create<tglobalsymtable>("SYSTEM", 2);
  // The encoder finds the variant record by way of this global, so it has to be set before the
  // cases run.
  system_unit_symtable = system;
  auto* vardata_table = create<trecordsymtable>("TVARDATA", 0, 1, 8);
  // The gap between the two fields leaves no trace in "{TVarData=Sq}", since an encoding lists
  // types and not offsets.
  add_fields(vardata_table, {{"vtype", word_, 0, false}, {"data", int64_, 8, false}});
  trecorddef* vardata = crecorddef->construct("TVarData", vardata_table);
  system->add_definition(vardata);
  system->insert_symbol(create<ttypesym>(shortstring("TVarData"), vardata), false);
  tvariantdef* variant = keep(create<tvariantdef>(vt_normalvariant));
  check_encodings({
      {"ID", objc_id_type, "@", nullptr},
      {"SEL", objc_sel_type, ":", nullptr},
      {"POBJC_CLASS", objc_class_pointer_type, "#", nullptr},
      {"another pointer to the object record", pointer(objc_object), "^{OBJC_OBJECT=^v}", nullptr},
      {"variant", variant, "{TVarData=Sq}", nullptr},
      {"pointer to pointer to variant", pointer(pointer(variant)), "^^{TVarData}", nullptr},
  });
  // This table is not part of types_ and needs its own release. The global is cleared first so
  // that it does not point at a released table.
  system_unit_symtable = nullptr;
  TSymtable::release(system);
}

TEST_F(ObjcEncoding, KindsThatMustNotReachTheEncoderAreInternalErrors) {
  tprocdef* routine = tprocdef::construct(1, false);
  types_->add_definition(routine);
  tforwarddef* forward = keep(create<tforwarddef>(shortstring("TLater"), current_file_position));
  // The kind odt_objccategory is refused as an internal error. This differs from objc_category in
  // the Objective-C fixture, which builds a marked odt_objcclass.
  tobjectdef* category = object(odt_objccategory, "TCat");
  std::string encoding;
  tdef* failing = nullptr;
  // Encoder and checker raise different numbers for the same kind of definition, so a number tells
  // which of the two was reached. For a category they are 2009081509 and 2009081709.
  EXPECT_EQ(internal_error_of([&] { encode_objc_type_string(routine, encoding, failing); }), 2009081511);
  EXPECT_EQ(internal_error_of([&] { encode_objc_type_string(forward, encoding, failing); }), 2009150812);
  EXPECT_EQ(internal_error_of([&] { check_objc_type(forward, failing); }), 2009170812);
  EXPECT_EQ(internal_error_of([&] { encode_objc_type_string(category, encoding, failing); }), 2009081509);
  EXPECT_EQ(internal_error_of([&] { check_objc_type(category, failing); }), 2009081709);
  // The checker answers for routines without an error.
  EXPECT_FALSE(check_objc_type(routine, failing));
  EXPECT_EQ(failing, routine);
}

// The state says how far pointers have been followed. In ris_initial and ris_afterpointer the
// fields are still examined, so the ansistring is found; in ris_dontprint they are skipped and the
// record passes. A pointer moves the state on by itself: starting from ris_afterpointer, the
// record behind it is no longer printed.
TEST_F(ObjcEncoding, TheCheckerFollowsTheStateItIsGiven) {
  tstringdef* ansi = keep(tstringdef::construct_ansi(0, false));
  trecorddef* with_string = record("S", {{"s", ansi, 0, false}});
  tobjectdef* old = object(odt_object, "TOld", {{"s", ansi, 0, false}});
  struct tstatecase {
    const char* what;
    tdef* def;
    trecordinfostate state;
    bool ok;
  };
  const tstatecase cases[] = {
      {"record at top level", with_string, ris_initial, false},
      {"record behind one pointer", with_string, ris_afterpointer, false},
      {"record no longer printed", with_string, ris_dontprint, true},
      {"old-style object at top level", old, ris_initial, false},
      {"old-style object no longer printed", old, ris_dontprint, true},
      {"pointer from the first pointer on", pointer(with_string), ris_afterpointer, true},
  };
  for (const tstatecase& c : cases) {
    tdef* failing = nullptr;
    EXPECT_EQ(check_objc_var_type(c.def, c.state, failing), c.ok) << c.what;
    if (!c.ok) {
      // The refusal must name the field's type, even though the record or object was what the test
      // passed in.
      EXPECT_EQ(failing, ansi) << c.what;
    }
  }
}

}  // namespace
