// The string, enumeration, ordinal, floating-point, file and variant types:
// sizes, alignments, names and their compiled-unit entries.
#include "driver/constint.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

// A hook to look up a type of the system unit by name. It must be set before the size or alignment
// of a file type, or the alignment of a variant, is asked for; system_type stops with an internal
// error while it is null.
tsystemtypefunction system_type_definition = nullptr;

namespace {

struct tordkindinfo {
  std::int32_t size;
  std::int32_t variant_code;
  const char* name;
};

// Indexed directly by tordtype, so the rows must keep the order of that enumeration. A row out of
// place would silently give a kind the size, variant code and name of another.
const tordkindinfo ord_kind_info[tordtype_count] = {
    {0, -1, "untyped"},   {1, 17, "Byte"},      {2, 18, "Word"},       {4, 19, "DWord"},    {8, 21, "QWord"},
    {16, -1, "UInt128"},  {1, 16, "ShortInt"},  {2, 2, "SmallInt"},    {4, 3, "LongInt"},   {8, 20, "Int64"},
    {16, -1, "Int128"},   {1, 11, "Boolean"},   {1, 11, "Boolean8"},   {2, 11, "Boolean16"}, {4, 11, "Boolean32"},
    {8, 11, "Boolean64"}, {1, 11, "ByteBool"},  {2, 11, "WordBool"},   {4, -1, "LongBool"}, {8, -1, "QWordBool"},
    {1, -1, "Char"},      {2, -1, "WideChar"},  {8, 6, "Currency"}};

// The entry number closes the compiled-unit entry of the kind. Since each string kind has its own
// number, the kind is not written into the entry, and the reading constructor takes it as a
// parameter.
struct tstringkindinfo {
  const char* name;
  std::int32_t variant_code;
  const char* helper_part;
  std::uint8_t entry_number;
};

const tstringkindinfo string_kind_info[tstringtype_count] = {{"ShortString", -1, "shortstr", 44},
                                                             {"LongString", -1, "longstr", 54},
                                                             {"AnsiString", 256, "ansistr", 55},
                                                             {"WideString", 8, "widestr", 56},
                                                             {"UnicodeString", 258, "unicodestr", 59}};

struct tfloatkindinfo {
  std::int32_t variant_code;
  const char* name;
};

// Indexed by tfloattype, in that order. The array takes its length from the rows, so a missing row
// would not be caught by the compiler.
const tfloatkindinfo float_kind_info[] = {{4, "Single"}, {5, "Double"},     {-1, "Extended"}, {-1, "CExtended"},
                                          {-1, "Comp"},  {6, "Currency"},   {-1, "Float128"}};

// UTF-16 has one code page for each byte order, so the result depends on the target and not on the
// machine that compiles.
std::uint16_t utf16_code_page() { return target_system.endian == endian_big ? 1201 : 1200; }

bool is_darwin_32(tsystem system) {
  return system == system_i386_darwin || system == system_arm_ios || system == system_i386_iphonesim;
}

// The bits that hold every value of low..high: the exponent of the smallest
// power of two above the largest magnitude the range needs.
asizeint range_bits(Tconstexprint low, Tconstexprint high) {
  const Tconstexprint one = constexprint_from_int64(1);
  Tconstexprint n = high;
  // With a negative low bound the range is widened to a symmetric one. For -100..100, widest is
  // max(100, 101) = 101, n is 201 and the count 202, so 8 bits are needed. For 0..5 this step is
  // skipped and the count 6 gives 3 bits.
  if (constexprint_less(low, constexprint_from_int64(0))) {
    const Tconstexprint widest = constexprint_max(constexprint_negate(low), constexprint_add(high, one));
    n = constexprint_subtract(constexprint_multiply(constexprint_from_int64(2), widest), one);
  }
  // The exponent starts at -1 to mean that no power was found. It keeps that value when the count
  // overflowed or exceeds 2^62, so the conversion to a 64-bit integer is made with values that
  // fit.
  const Tconstexprint count = constexprint_add(n, one);
  std::int32_t exponent = -1;
  if (!count.overflow && constexprint_less_equal(count, constexprint_from_int64(std::int64_t{1} << 62)))
    round_up_to_power_of_two(constexprint_to_int64(count), exponent);
  // Beyond 2^62 values only the full width holds the range.
  return exponent < 0 ? 64 : exponent;
}

// Callers pass the name in upper case, such as "TEXTREC", and follow the result at once, so the
// type has to exist in the system unit.
tdef* system_type(const char* name) {
  if (system_type_definition == nullptr) report_internal_error(2013113001);
  return system_type_definition(name);
}

}  // namespace

std::int32_t ordinal_kind_size(tordtype kind) { return ord_kind_info[kind].size; }

// ---------------------------------------------------------------------------
// Strings

tstringdef::tstringdef(tstringtype kind, Tcompilerqxufile& f) : tstoreddef(stringdef, f), string_kind(kind) {
  // The length of a short string takes one byte, which limits it to 255; the other kinds store a
  // target-sized integer. The width read here must match the one in write_to_unit_file.
  max_length = kind == st_shortstring ? f.read_uint8() : static_cast<asizeint>(f.read_target_sizeint());
  // Ansi and Unicode strings carry their code page in the entry. A wide string does not, and gets
  // it from the byte order of the target.
  if (kind == st_ansistring || kind == st_unicodestring) code_page = f.read_uint16();
  if (kind == st_widestring) code_page = utf16_code_page();
  read_target_extra(f);
}

// The definition is constructed first and given its kind and length afterwards, so with
// register_now set, registration starts before the kind is known.
tstringdef* tstringdef::construct_short(std::uint8_t length, bool register_now) {
  auto* def = cstringdef->construct(register_now);
  def->string_kind = st_shortstring;
  def->max_length = length;
  return def;
}

tstringdef* tstringdef::construct_long(asizeint length, bool register_now) {
  auto* def = cstringdef->construct(register_now);
  def->string_kind = st_longstring;
  def->max_length = length;
  return def;
}

tstringdef* tstringdef::construct_ansi(std::uint16_t code_page, bool register_now) {
  auto* def = cstringdef->construct(register_now);
  def->string_kind = st_ansistring;
  def->code_page = code_page;
  // Marks a string without a maximum length; the wide and Unicode kinds use the same value.
  def->max_length = -1;
  return def;
}

tstringdef* tstringdef::construct_wide(bool register_now) {
  auto* def = cstringdef->construct(register_now);
  def->string_kind = st_widestring;
  def->code_page = utf16_code_page();
  def->max_length = -1;
  return def;
}

// Starts as a wide string to obtain the UTF-16 code page and the open length, then changes the
// kind. From then on it is written and named as a Unicode string.
tstringdef* tstringdef::construct_unicode(bool register_now) {
  auto* def = construct_wide(register_now);
  def->string_kind = st_unicodestring;
  return def;
}

shortstring tstringdef::type_display_name() { return string_kind_info[string_kind].name; }

std::int32_t tstringdef::variant_type_code() { return string_kind_info[string_kind].variant_code; }

shortstring tstringdef::helper_name_part() const { return string_kind_info[string_kind].helper_part; }

// A short string holds its characters in place behind a length byte, so a maximum of 255 gives 256
// bytes. The other kinds are a pointer to data held elsewhere.
asizeint tstringdef::byte_size() {
  switch (string_kind) {
    case st_shortstring:
      return max_length + 1;
    case st_longstring:
    case st_ansistring:
    case st_widestring:
    case st_unicodestring:
      return build_pointer_size;
  }
  report_internal_error(2014032301);
}

// Kinds that are managed pointers align like a pointer. The short and long kinds need 2 on targets
// that require proper alignment and in Mac mode, and 1 otherwise.
std::int8_t tstringdef::natural_alignment() {
  switch (string_kind) {
    case st_ansistring:
    case st_widestring:
    case st_unicodestring:
      return static_cast<std::int8_t>(size_alignment_class(build_pointer_size));
    case st_shortstring:
    case st_longstring:
      return target_system.flags.contains(tf_requires_proper_alignment) ||
                     current_settings.mode_switches.contains(m_mac)
                 ? 2
                 : 1;
  }
  report_internal_error(200412301);
}

// Long strings are left out although byte_size gives them the size of a pointer too.
bool tstringdef::needs_managed_init() {
  return string_kind == st_ansistring || string_kind == st_widestring || string_kind == st_unicodestring;
}

tstoreddef* tstringdef::make_distinct_copy() {
  auto* def = cstringdef->construct(true);
  def->string_kind = string_kind;
  def->code_page = code_page;
  def->max_length = max_length;
  return def;
}

void tstringdef::write_to_unit_file(Tcompilerqxufile& f) {
  tstoreddef::write_to_unit_file(f);
  if (string_kind == st_shortstring)
    f.write_uint8(static_cast<std::uint8_t>(max_length));
  else
    f.write_target_sizeint(max_length);
  // Must name the same kinds as the reading constructor does, or the fields after it would be read
  // from the wrong place.
  if (string_kind == st_ansistring || string_kind == st_unicodestring) f.write_uint16(code_page);
  finish_entry(f, string_kind_info[string_kind].entry_number);
}

// Zero means that the source sets no code page of its own. The two switches are the same ones that
// current_ansistring_type tests.
std::uint16_t current_string_code_page() {
  const tmoduleswitches& s = current_settings.module_switches;
  return s.contains(cs_explicit_codepage) || s.contains(cs_system_codepage) ? current_settings.source_code_page : 0;
}

// Without a code page switch this is the shared default type. Otherwise the module gets one
// definition of its own, made on the first call with the code page in force then, and later calls
// return that same definition.
tdef* current_ansistring_type() {
  const tmoduleswitches& s = current_settings.module_switches;
  if (!s.contains(cs_explicit_codepage) && !s.contains(cs_system_codepage)) return default_ansistring_type;
  tsymbolmodule* module = symbol_module();
  if (module == nullptr) report_internal_error(2011101301);
  if (module->ansistring_def == nullptr) {
    // A lookup stack of the module's own table alone, so that the new
    // definition lands there whatever scope is being parsed.
    TSymtable* home = module->in_interface_part() || module->implementation_symtable == nullptr ? module->interface_symtable
                                                                                       : module->implementation_symtable;
    TSymtablestack* saved = symtable_stack;
    auto* temporary = create<TSymtablestack>();
    temporary->push_table(home);
    symtable_stack = temporary;
    module->ansistring_def = tstringdef::construct_ansi(current_settings.source_code_page, true);
    // The table is taken off before the temporary stack is freed, and the previous stack is
    // restored last, so parsing goes on in the scope it was in.
    temporary->pop_table(home);
    free_object(temporary);
    symtable_stack = saved;
  }
  return static_cast<tdef*>(module->ansistring_def);
}

// ---------------------------------------------------------------------------
// Enumerations

tenumdef::tenumdef(bool with_table) : tstoreddef(enumdef, true) {
  compute_size();
  // Subranges and copies pass false and share the table of an existing enumeration instead of
  // making one.
  if (with_table) enum_table = create<tenumsymtable>(this);
}

tenumdef::tenumdef() : tenumdef(true) {}

tenumdef::tenumdef(Tcompilerqxufile& f) : tstoreddef(enumdef, f) {
  min_value = static_cast<asizeint>(f.read_target_int());
  max_value = static_cast<asizeint>(f.read_target_int());
  // The stored size is used as it stands, since the enum packing of the current compilation may
  // differ from that of the unit.
  size = static_cast<asizeint>(f.read_target_int());
  // The options come from the base part of the entry. A copy or subrange stores a reference to its
  // base; an enumeration of its own stores its members in a table after the entry.
  if (options.contains(df_copied_def)) {
    base_def_ref = f.read_reference();
    read_target_extra(f);
  } else {
    read_target_extra(f);
    auto* table = create<tenumsymtable>(this);
    enum_table = table;
    load_owned_table(table, f);
  }
}

// Makes a type with narrower bounds over the members of base. The size is computed again once the
// bounds are set, so it can be smaller than that of base.
tenumdef* tenumdef::construct_subrange(tenumdef* base, asizeint low, asizeint high) {
  auto* def = cenumdef->construct(false);
  def->min_value = low;
  def->max_value = high;
  def->base_def = base;
  def->compute_size();
  def->enum_table = base->enum_table;
  // Counts one more holder of the table. The destructor releases it once per definition, so the
  // table would otherwise be freed while another definition still uses it.
  if (def->enum_table != nullptr) def->enum_table->share();
  def->options.include(df_copied_def);
  return def;
}

tenumdef::~tenumdef() { TSymtable::release(enum_table); }

void tenumdef::compute_size() {
  const std::int8_t packing = current_settings.enum_packing;
  const std::int64_t lo = min_value;
  const std::int64_t hi = max_value;
  if (packing == 8 || lo < -2147483648LL || hi > 4294967295LL)
    size = 8;
  else if (packing == 4 || lo < -32768 || hi > 65535)
    size = 4;
  else if (packing == 2 || lo < -128 || hi > 255)
    size = 2;
  else
    size = 1;
}

// Works from the bounds and the given minimum and ignores the packing setting: 0..300 needs 2
// bytes, and a minimum of 4 makes it 4. Call it after the bounds are final, since set_min_value
// and set_max_value recompute the size.
void tenumdef::set_storage_size(asizeint minimum) {
  const std::int64_t lo = min_value;
  const std::int64_t hi = max_value;
  asizeint needed = 1;
  if (lo < -2147483648LL || hi > 4294967295LL)
    needed = 8;
  else if (lo < -32768 || hi > 65535)
    needed = 4;
  else if (lo < -128 || hi > 255)
    needed = 2;
  size = needed < minimum ? minimum : needed;
}

void tenumdef::set_min_value(asizeint v) {
  min_value = v;
  compute_size();
}

void tenumdef::set_max_value(asizeint v) {
  max_value = v;
  compute_size();
}

namespace {

// The first enumeration member of the table, in table order, with the value.
tsym* first_member_with_value(TSymtable* table, asizeint value) {
  if (table == nullptr) return nullptr;
  for (std::int32_t i = 0; i < table->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(table->symbols->item_at(i));
    if (sym->sym_kind == enumsym && static_cast<tenumsym*>(sym)->value == value) return sym;
  }
  return nullptr;
}

}  // namespace

// The bounds of this type decide first, then the members of the root enumeration are searched. For
// a subrange 2..4 the value 7 gives null even if the root has such a member. Gaps in the numbering
// give null as well.
tsym* tenumdef::symbol_of_value(asizeint value) {
  if (value < min_value || value > max_value) return nullptr;
  return first_member_with_value(root_enumeration()->enum_table, value);
}

tsym* tenumdef::first_value_symbol() { return first_member_with_value(enum_table, min_value); }

asizeint tenumdef::bits_when_packed() {
  // Settles the small ranges before range_bits is asked, which would give 0 bits for 0..0. A range
  // of 0..5 goes on and gives 3 bits.
  if (min_value >= 0 && max_value <= 1) return 1;
  return range_bits(constexprint_from_int64(min_value), constexprint_from_int64(max_value));
}

void tenumdef::build_reference_records() {
  tstoreddef::build_reference_records();
  if (options.contains(df_copied_def))
    base_def_ref.record_target(base_def);
  else if (enum_table != nullptr)
    static_cast<tstoredsymtable*>(enum_table)->build_reference_records();
}

// A copy was stored without members, so it can take the table from its base as soon as the base is
// known. The null test keeps a definition that already holds a table from taking a second share.
void tenumdef::resolve_reference_records() {
  tstoreddef::resolve_reference_records();
  if (options.contains(df_copied_def)) {
    base_def = resolve_reference<tenumdef>(base_def_ref);
    if (enum_table == nullptr && base_def != nullptr && base_def->enum_table != nullptr) {
      enum_table = base_def->enum_table;
      enum_table->share();
    }
  } else if (enum_table != nullptr) {
    static_cast<tstoredsymtable*>(enum_table)->resolve_reference_records(false);
  }
}

tstoreddef* tenumdef::make_distinct_copy() {
  tenumdef* def;
  // A copy of a subrange hangs on the same base as the original, while a copy of an independent
  // enumeration uses the original as its base. Both share the member table instead of duplicating
  // it.
  if (base_def != nullptr) {
    def = construct_subrange(base_def, min_value, max_value);
  } else {
    def = cenumdef->construct(false);
    def->min_value = min_value;
    def->max_value = max_value;
    def->compute_size();
    def->base_def = this;
    def->enum_table = enum_table;
    if (enum_table != nullptr) enum_table->share();
  }
  def->has_gaps = has_gaps;
  def->base_def_ref = base_def_ref;
  def->options.include(df_copied_def);
  return def;
}

void tenumdef::write_to_unit_file(Tcompilerqxufile& f) {
  tstoreddef::write_to_unit_file(f);
  f.write_target_int(min_value);
  f.write_target_int(max_value);
  f.write_target_int(size);
  if (options.contains(df_copied_def)) f.write_reference(base_def_ref);
  finish_entry(f, 49);
  // Members are written for an independent enumeration alone; copies find theirs through
  // base_def_ref. The table follows the finished entry, as the reading constructor expects.
  if (!options.contains(df_copied_def)) static_cast<tstoredsymtable*>(enum_table)->write_to_unit_file(f);
}

// ---------------------------------------------------------------------------
// Ordinals

torddef::torddef(tordtype kind, Tconstexprint low, Tconstexprint high, bool register_now)
    : tstoreddef(orddef, register_now), low(low), high(high), ord_kind(kind) {
  // The size follows from the kind and not from the bounds, so a LongInt limited to 0..10 still
  // takes 4 bytes.
  size = ordinal_kind_size(kind);
}

torddef::torddef(Tcompilerqxufile& f) : tstoreddef(orddef, f) {
  const std::uint8_t kind = f.read_uint8();
  // An unknown kind is flagged as a read error and replaced by uvoid, because the value is used as
  // an index into ord_kind_info a few lines below.
  if (kind >= tordtype_count) f.flag_read_error(2019022202);
  ord_kind = kind < tordtype_count ? static_cast<tordtype>(kind) : uvoid;
  low = f.read_constexprint();
  high = f.read_constexprint();
  size = ordinal_kind_size(ord_kind);
  read_target_extra(f);
}

shortstring torddef::type_display_name() { return ord_kind_info[ord_kind].name; }

std::int32_t torddef::variant_type_code() { return ord_kind_info[ord_kind].variant_code; }

// The order of the tests counts: an untyped ordinal has no bits, an unsigned 64-bit kind takes 64
// whatever its bounds, and Boolean kinds take 1 bit even when their bounds are wider than 0..1.
asizeint torddef::bits_when_packed() {
  if (ord_kind == uvoid) return 0;
  if (ord_kind == u64bit) return 64;
  // The limits are -2^62 and 2^62 - 1. A signed 64-bit type that reaches the first or goes past
  // the second takes the full width without going through range_bits.
  if (ord_kind == s64bit && (constexprint_less_equal(low, constexprint_from_int64(-4611686018427387904LL)) ||
                            constexprint_greater(high, constexprint_from_int64(4611686018427387903LL))))
    return 64;
  if ((constexprint_greater_equal(low, constexprint_from_int64(0)) &&
       constexprint_less_equal(high, constexprint_from_int64(1))) ||
      (ord_kind >= pasbool1 && ord_kind <= bool64bit))
    return 1;
  return range_bits(low, high);
}

std::int8_t torddef::natural_alignment() {
  // On the 32-bit Darwin targets 8-byte integers align to 4; the natural alignment of a float
  // makes the same exception.
  if ((ord_kind == u64bit || ord_kind == s64bit) && is_darwin_32(target_system.system)) return 4;
  return tstoreddef::natural_alignment();
}

tstoreddef* torddef::make_distinct_copy() {
  auto* def = corddef->construct(ord_kind, low, high, true);
  def->size = size;
  return def;
}

void torddef::write_to_unit_file(Tcompilerqxufile& f) {
  tstoreddef::write_to_unit_file(f);
  f.write_uint8(ord_kind);
  f.write_constexprint(low);
  f.write_constexprint(high);
  finish_entry(f, 40);
}

// ---------------------------------------------------------------------------
// Floats

tfloatdef::tfloatdef(tfloattype kind, bool register_now) : tstoreddef(floatdef, register_now), float_kind(kind) {
  set_size();
}

tfloatdef::tfloatdef(Tcompilerqxufile& f) : tstoreddef(floatdef, f) {
  const std::uint8_t kind = f.read_uint8();
  // An unknown kind is flagged and read as s64real, so that set_size and the name table are given
  // a valid kind. The size is not stored in the entry and has to be set again here.
  if (kind > s128real) f.flag_read_error(2019022203);
  float_kind = kind <= s128real ? static_cast<tfloattype>(kind) : s64real;
  set_size();
  read_target_extra(f);
}

void tfloatdef::set_size() {
  switch (float_kind) {
    case s32real:
      size = 4;
      break;
    case s64real:
    case s64comp:
    case s64currency:
      size = 8;
      break;
    case s80real:
      size = 10;
      break;
    case sc80real:
      // The C form of the 80-bit type is padded, and the amount depends on the target: 16 bytes on
      // those listed, 12 on the others. s80real above keeps its bare 10 bytes.
      switch (target_system.system) {
        case system_x86_64_linux:
        case system_x86_64_freebsd:
        case system_i386_darwin:
        case system_x86_64_embedded:
        case system_x86_64_darwin:
        case system_x86_64_solaris:
        case system_i386_iphonesim:
        case system_x86_64_openbsd:
        case system_x86_64_netbsd:
        case system_x86_64_dragonfly:
        case system_x86_64_iphonesim:
          size = 16;
          break;
        default:
          size = 12;
      }
      break;
    case s128real:
      size = 0;
      break;
  }
}

shortstring tfloatdef::type_display_name() { return float_kind_info[float_kind].name; }

std::int8_t tfloatdef::natural_alignment() {
  if (is_darwin_32(target_system.system)) {
    // On these targets the 80-bit kinds align to 16 and the 8-byte kinds to 4. s32real and
    // s128real fall through to the general rule.
    if (float_kind == s80real || float_kind == sc80real) return 16;
    if (float_kind == s64real || float_kind == s64comp || float_kind == s64currency) return 4;
  }
  return tstoreddef::natural_alignment();
}

// On AIX a Double inside a record aligns to 4, while natural_alignment still gives its usual
// result for one that stands alone. The exception covers s64real and not the other 8-byte kinds.
std::int8_t tfloatdef::member_alignment() {
  if (float_kind == s64real &&
      (target_system.system == system_powerpc_aix || target_system.system == system_powerpc64_aix))
    return 4;
  return natural_alignment();
}

// TDateTime of the system unit has its own code, recognised by name since its float kind alone
// does not set it apart. A type of that name declared elsewhere gets the code of its kind, such as
// 5 for a Double.
std::int32_t tfloatdef::variant_type_code() {
  if (upcase_shortstring(type_name_with_owner()) == shortstring("TDATETIME") && owner != nullptr &&
      !owner->name.is_nil() && owner->name.value() == shortstring("SYSTEM"))
    return 7;
  return float_kind_info[float_kind].variant_code;
}

tstoreddef* tfloatdef::make_distinct_copy() {
  auto* def = cfloatdef->construct(float_kind, true);
  def->size = size;
  return def;
}

void tfloatdef::write_to_unit_file(Tcompilerqxufile& f) {
  tstoreddef::write_to_unit_file(f);
  f.write_uint8(float_kind);
  finish_entry(f, 52);
}

// ---------------------------------------------------------------------------
// Files

tfiledef::tfiledef(tfiletyp kind, tdef* element) : tstoreddef(filedef, true), file_kind(kind), element_def(element) {}

// Text and untyped files have no element type, so element_def is null for them, and code that
// follows it must check the kind first.
tfiledef* tfiledef::construct_text() { return cfiledef->construct(ft_text, nullptr); }
tfiledef* tfiledef::construct_untyped() { return cfiledef->construct(ft_untyped, nullptr); }
tfiledef* tfiledef::construct_typed(tdef* element) { return cfiledef->construct(ft_typed, element); }

tfiledef::tfiledef(Tcompilerqxufile& f) : tstoreddef(filedef, f), element_def(nullptr) {
  const std::uint8_t kind = f.read_uint8();
  // The fallback is the untyped kind, which has no element reference, so no further reference is
  // read from a damaged entry.
  if (kind > ft_untyped) f.flag_read_error(2019022204);
  file_kind = kind <= ft_untyped ? static_cast<tfiletyp>(kind) : ft_untyped;
  if (file_kind == ft_typed) element_def_ref = f.read_reference();
  read_target_extra(f);
}

void tfiledef::build_reference_records() {
  tstoreddef::build_reference_records();
  // The same kind test guards recording, resolving, reading and writing, so the element reference
  // is present in an entry exactly when the file is typed.
  if (file_kind == ft_typed) element_def_ref.record_target(element_def);
}

void tfiledef::resolve_reference_records() {
  tstoreddef::resolve_reference_records();
  if (file_kind == ft_typed) element_def = resolve_reference<tdef>(element_def_ref);
}

shortstring tfiledef::type_display_name() {
  switch (file_kind) {
    case ft_text:
      return "Text";
    case ft_typed:
      return shortstring("File Of ") + element_def->type_name_with_owner();
    case ft_untyped:
      return "File";
  }
  report_internal_error(2013113002);
}

shortstring tfiledef::parameter_mangling_name() {
  switch (file_kind) {
    case ft_text:
      return "TEXT";
    case ft_typed:
      return shortstring("FILE$OF$") + element_def->mangling_type_name();
    case ft_untyped:
      return "FILE";
  }
  report_internal_error(2013113003);
}

// The size comes from the record types of the system unit and is looked up on first use, with 0
// meaning not yet known. Later calls return the stored value, so the I/O mode in force at the
// first call decides.
asizeint tfiledef::byte_size() {
  if (size == 0) {
    switch (file_kind) {
      case ft_text:
        size = system_type("TEXTREC")->byte_size();
        break;
      case ft_untyped:
        size = system_type("FILEREC")->byte_size();
        break;
      case ft_typed:
        size = system_type("FILEREC")->byte_size();
        // In this mode a typed file also has room for one element behind its FILEREC.
        if (current_settings.mode_switches.contains(m_isolike_io) && element_def != nullptr)
          size += element_def->byte_size();
        break;
    }
  }
  return size;
}

// Follows the alignment of the record that byte_size takes the size from. Unlike the size, it is
// looked up again on each call.
std::int8_t tfiledef::natural_alignment() {
  if (file_kind >= 3) report_internal_error(2018120101);
  return system_type(file_kind == ft_text ? "TEXTREC" : "FILEREC")->natural_alignment();
}

// The size is not copied, so the copy works out its own when first asked.
tstoreddef* tfiledef::make_distinct_copy() { return cfiledef->construct(file_kind, element_def); }

void tfiledef::write_to_unit_file(Tcompilerqxufile& f) {
  tstoreddef::write_to_unit_file(f);
  f.write_uint8(file_kind);
  if (file_kind == ft_typed) f.write_reference(element_def_ref);
  finish_entry(f, 46);
}

// ---------------------------------------------------------------------------
// Variants

tvariantdef::tvariantdef(tvarianttype kind) : tstoreddef(variantdef, true), variant_kind(kind) {
  // The size depends on the target's word size alone and is the same for both variant kinds.
  size = build_is_64bit ? 24 : 16;
}

tvariantdef::tvariantdef(Tcompilerqxufile& f) : tstoreddef(variantdef, f) {
  const std::uint8_t kind = f.read_uint8();
  if (kind > vt_olevariant) f.flag_read_error(2019022205);
  // Values other than vt_olevariant become a normal variant; those above it are flagged as a read
  // error first.
  variant_kind = kind == vt_olevariant ? vt_olevariant : vt_normalvariant;
  size = build_is_64bit ? 24 : 16;
  read_target_extra(f);
}

shortstring tvariantdef::type_display_name() {
  switch (variant_kind) {
    case vt_normalvariant:
      return "Variant";
    case vt_olevariant:
      return "OleVariant";
  }
  report_internal_error(2013113004);
}

// Taken from the TVARDATA record, so system_type_definition must be set, although the size above
// does not need it.
std::int8_t tvariantdef::natural_alignment() { return system_type("TVARDATA")->natural_alignment(); }

tstoreddef* tvariantdef::make_distinct_copy() { return cvariantdef->construct(variant_kind); }

void tvariantdef::write_to_unit_file(Tcompilerqxufile& f) {
  tstoreddef::write_to_unit_file(f);
  f.write_uint8(variant_kind);
  finish_entry(f, 57);
}

}  // namespace qxc
