// The 64-bit pair tests' kit.
#include "x86_pair_fixture.h"

#if defined(QXC_CPU_I386)

#include "codegen/aasmtai.h"
#include "cpu/x86/cpupara.h"
#include "cpu/x86/itcpugas.h"

namespace qxc_test {

using namespace qxc;

namespace {

// Both allocators get such an array together with the index of its last entry, not its length: 5
// for these six registers and 3 for the four vector ones.
constexpr TSuperRegister x86pair_usable[] = {0, 2, 1, 3, 4, 5};

// The signedness flag picks the member to read. The upper bound of u64bit would come out as -1 if
// it were read as signed.
std::string x86pair_constant_text(const Tconstexprint& v) {
  return v.is_signed ? std::to_string(v.svalue) : std::to_string(v.uvalue);
}

const char* x86pair_kind_name(tdef* def) {
  if (def->def_kind != orddef) return "?";
  switch (static_cast<torddef*>(def)->ord_kind) {
    case u32bit: return "u32bit";
    case s32bit: return "s32bit";
    case u64bit: return "u64bit";
    case s64bit: return "s64bit";
    default: return "ordinal";
  }
}

// The text goes to the item as a heap array that isn't freed here, since listing reads it from the
// item after the caller's string is gone.
void x86pair_note(TAsmList* list, const std::string& text) {
  char* owned = new char[text.size() + 1];
  std::copy(text.begin(), text.end(), owned);
  owned[text.size()] = '\0';
  list->append_item(tai_comment::create_with_text(owned));
}

// A load of 5 bits from bit 3 at offset 4 into eax reads "field load 4 bit 3 length 5 %eax".
std::string x86pair_field_text(const char* what, const tsubsetreference& sref, const std::string& operand) {
  return std::string("field ") + what + " " + std::to_string(sref.ref.offset) + " bit " +
         std::to_string(sref.start_bit) + " length " + std::to_string(sref.bit_length) + " " + operand;
}

std::string x86pair_register_text(TRegister r) { return att_register_name(r).str(); }

}  // namespace

// These overrides write a note in place of instructions. A test thus sees which field, offset and
// register the code for pairs asked for, without depending on how a bit field is really accessed.
void x86pair_test_hlcg::load_memory_bitfield_to_register(TAsmList* list, tdef*, tdef*, const tsubsetreference& sref,
                                                         TRegister r) {
  x86pair_note(list, x86pair_field_text("load", sref, x86pair_register_text(r)));
}

void x86pair_test_hlcg::store_register_to_memory_bitfield(TAsmList* list, tdef*, tdef*, TRegister r,
                                                          const tsubsetreference& sref) {
  x86pair_note(list, x86pair_field_text("store", sref, x86pair_register_text(r)));
}

void x86pair_test_hlcg::load_constant_to_memory_bitfield(TAsmList* list, tdef*, aint value,
                                                         const tsubsetreference& sref) {
  x86pair_note(list, x86pair_field_text("const", sref, std::to_string(value)));
}

// Notes the range of the source type and where the value is, for example "check u32bit
// [0,4294967295] mem4 to s32bit". The offset tells which half of a pair in memory is checked.
// fromdef must be an ordinal type, since it is cast without a test.
void x86pair_test_hlcg::emit_range_check(TAsmList* list, const tlocation& loc, tdef* fromdef, tdef* todef) {
  auto* from = static_cast<torddef*>(fromdef);
  std::string text = std::string("check ") + x86pair_kind_name(fromdef) + " [" + x86pair_constant_text(from->low) +
                     "," + x86pair_constant_text(from->high) + "] ";
  if (is_integer_register_kind(loc.kind)) text += "reg";
  else text += "mem" + std::to_string(loc.reference.offset);
  text += std::string(" to ") + x86pair_kind_name(todef);
  x86pair_note(list, text);
}

void X86PairFixture::SetUp() {
  X86WriterFixture::SetUp();
  saved_settings_ = current_settings;
  saved_procinfo_ = current_procinfo;
  saved_cg_ = current_cg;
  saved_hlcg_ = current_hlcg;
  saved_tg_ = current_tg;
  saved_ulong_ = ulong_type;
  current_settings.module_switches.exclude(cs_create_pic);
  // The test generator gets its integer and vector allocators one by one here, limited to the
  // registers listed, so it has to exist before them.
  cg = create<x86pair_test_generator>();
  current_cg = cg;
  cg->allocators[R_INTREGISTER] =
      create<trgcpu>(R_INTREGISTER, R_SUBD, x86pair_usable, 5, first_virtual_int_superregister, tcpuregisterset());
  const TSuperRegister vector_usable[] = {0, 1, 2, 3};
  cg->allocators[R_MMREGISTER] =
      create<trgcpu>(R_MMREGISTER, R_SUBMMX, vector_usable, 3, first_virtual_mm_superregister, tcpuregisterset());
  routine = create<tcpuprocinfo>(nullptr);
  routine->frame_pointer = NR_EBP;
  current_procinfo = routine;
  tg_ = create<ttgobj>();
  current_tg = tg_;
  saved_manager_ = paramanager;
  manager_ = create<tcpuparamanager>();
  paramanager = manager_;
  hlcg_ = create<x86pair_test_hlcg>();
  current_hlcg = hlcg_;
  s32 = ordinal(s32bit, INT32_MIN, INT32_MAX);
  u32 = ordinal(u32bit, 0, UINT32_MAX);
  s64 = ordinal(s64bit, INT64_MIN, INT64_MAX);
  // The upper bound doesn't fit a signed 64-bit value, so this type alone asks for an unsigned
  // one.
  u64 = ordinal(u64bit, 0, UINT64_MAX, true);
  ulong_type = u32;
}

// The items go first, while the generator and the types still exist. ulong_type points at u32,
// which is in owned_, so it is restored before that list is freed.
void X86PairFixture::TearDown() {
  list.free_all_items();
  ulong_type = saved_ulong_;
  for (TObject* o : owned_) free_object(o);
  current_hlcg = saved_hlcg_;
  free_object(hlcg_);
  paramanager = saved_manager_;
  free_object(manager_);
  current_tg = saved_tg_;
  free_object(tg_);
  cg->tear_down_register_allocators();
  current_cg = saved_cg_;
  free_object(cg);
  current_procinfo = saved_procinfo_;
  free_object(routine);
  current_settings = saved_settings_;
  X86WriterFixture::TearDown();
}

// high arrives as 64 unsigned bits and is read as signed unless high_unsigned is set; UINT64_MAX
// would otherwise turn into -1, below the lower bound 0. The fixture owns the result.
torddef* X86PairFixture::ordinal(tordtype kind, std::int64_t low, std::uint64_t high, bool high_unsigned) {
  const Tconstexprint h =
      high_unsigned ? constexprint_from_qword(high) : constexprint_from_int64(static_cast<std::int64_t>(high));
  auto* def = create<torddef>(kind, constexprint_from_int64(low), h, false);
  owned_.push_back(def);
  return def;
}

// Runs the operation and turns the list into text, emptying it on the way, so a second call shows
// only its own code. Instructions, labels, notes and the marks of the flags register appear, in
// list order.
std::string X86PairFixture::listing(const std::function<void()>& operation) {
  operation();
  std::string text;
  while (list.first != nullptr) {
    auto* item = static_cast<tai*>(list.first);
    list.unlink_item(item);
    switch (item->item_kind) {
      case ait_instruction:
        text += line_of(static_cast<taicpu*>(item));
        // This continue skips the free_object at the end of the loop, which the other kinds reach
        // through break. An instruction is therefore not freed here once line_of has had it.
        continue;
      case ait_label:
        text += static_cast<tai_label*>(item)->label->name_text().str() + std::string(":\n");
        break;
      case ait_comment:
        text += std::string("\t; ") + static_cast<tai_comment*>(item)->text + "\n";
        break;
      case ait_regalloc: {
        auto* mark = static_cast<tai_regalloc*>(item);
        // Only the life of the flags is shown, because a carry between the two halves of a pair is
        // lost if something else uses them in between. Marks of other registers are dropped from
        // the text but still freed.
        if (mark->register_ == NR_EFLAGS && (mark->allocation_type == ra_alloc || mark->allocation_type == ra_dealloc))
          text += mark->allocation_type == ra_alloc ? "\t+eflags\n" : "\t-eflags\n";
        break;
      }
      default:
        break;
    }
    free_object(item);
  }
  return text;
}

}  // namespace qxc_test

#endif
