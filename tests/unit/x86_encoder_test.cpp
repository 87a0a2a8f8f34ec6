// The x86 encoder: the bytes of instructions (prefixes, ModRM and SIB,
// displacements, immediates, VEX), its messages, the relocations of
// symbols, and the choice of short and near jumps over the sizing passes.
#include <gtest/gtest.h>

#if defined(QXC_CPU_I386)

#include <map>
#include <string>
#include <vector>

#include "codegen/aasmdata.h"
#include "cpu/x86/aasmcpu.h"
#include "cpu/x86/cpubase.h"
#include "formats/cpuelf.h"
#include "output/ogelf.h"
#include "x86_fixture.h"
#include "x86_object_fixture.h"

namespace qxc {
namespace {

using qxc_test::hex_bytes;
using qxc_test::x86_reference;
using qxc_test::x86_xmm;
using qxc_test::x86_ymm;

class X86Encoder : public qxc_test::X86ObjectFixture {
 protected:
  void SetUp() override {
    X86ObjectFixture::SetUp();
    object = create<TElfObjData>("direct.o");
    object->create_section_of_type(sec_code, "", secorder_default);
  }
  void TearDown() override {
    free_object(object);
    for (taicpu* i : made) free_object(i);
    X86ObjectFixture::TearDown();
  }

  // The bytes of one instruction sized and written into a section of its
  // own (no file); its relocations stay in the section.
  std::string bytes_of(taicpu* instruction) {
    made.push_back(instruction);
    TObjSection* section = object->create_section("." + std::to_string(made.size()), 16,
                                                  TObjSectionOptions{oso_Data, oso_load, oso_executable}, false);
    object->current_pass = 0;
    const std::int32_t size = instruction->compute_encoded_size(object);
    object->current_pass = 2;
    instruction->write_encoded_bytes(object);
    EXPECT_EQ(section->size, static_cast<std::uint64_t>(size)) << hex_bytes(contents(section));
    return hex_bytes(contents(section));
  }
  static std::vector<std::uint8_t> contents(TObjSection* section) {
    std::vector<std::uint8_t> bytes(section->data->total_size());
    section->data->seek_to(0);
    section->data->read_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return bytes;
  }

  TElfObjData* object = nullptr;
  std::vector<taicpu*> made;
};

TEST_F(X86Encoder, InstructionBytes) {
  const treference indexed = x86_reference(NR_EBX, NR_ESI, 4, 8);
  struct Case {
    const char* what;
    taicpu* instruction;
    const char* bytes;
  };
  const Case cases[] = {
      // The accumulator form, no operand-size prefix, a dword immediate.
      {"add eax, 300", taicpu::create_with_constant_then_register(A_ADD, S_L, 300, NR_EAX), "05 2C 01 00 00"},
      {"add ecx, 3", taicpu::create_with_constant_then_register(A_ADD, S_L, 3, NR_ECX), "83 C1 03"},
      {"mov ax, 1234h", taicpu::create_with_constant_then_register(A_MOV, S_W, 0x1234, NR_AX), "66 B8 34 12"},
      {"mov al, [ebx+esi*4+8]", taicpu::create_with_reference_then_register(A_MOV, S_B, indexed, NR_AL),
       "8A 44 B3 08"},
      // ebp as base needs a displacement, esp a SIB byte.
      {"mov eax, [ebp]", taicpu::create_with_reference_then_register(A_MOV, S_L, x86_reference(NR_EBP), NR_EAX),
       "8B 45 00"},
      {"mov eax, [esp]", taicpu::create_with_reference_then_register(A_MOV, S_L, x86_reference(NR_ESP), NR_EAX),
       "8B 04 24"},
      {"mov eax, [ecx+1000]",
       taicpu::create_with_reference_then_register(A_MOV, S_L, x86_reference(NR_ECX, NR_NO, 0, 1000), NR_EAX),
       "8B 81 E8 03 00 00"},
      {"mov eax, [esi*2]",
       taicpu::create_with_reference_then_register(A_MOV, S_L, x86_reference(NR_NO, NR_ESI, 2, 0), NR_EAX),
       "8B 04 75 00 00 00 00"},
      {"mov eax, [1234h]",
       taicpu::create_with_reference_then_register(A_MOV, S_L, x86_reference(NR_NO, NR_NO, 0, 0x1234), NR_EAX),
       "A1 34 12 00 00"},
      // A 16-bit reference: the address-size prefix and the 16-bit forms.
      {"mov eax, [bx+si]",
       taicpu::create_with_reference_then_register(A_MOV, S_L, x86_reference(NR_BX, NR_SI), NR_EAX), "67 8B 00"},
      {"mov eax, [bp]", taicpu::create_with_reference_then_register(A_MOV, S_L, x86_reference(NR_BP), NR_EAX),
       "67 8B 46 00"},
      {"push es", taicpu::create_with_register(A_PUSH, S_L, NR_ES), "06"},
      {"pop ds", taicpu::create_with_register(A_POP, S_L, NR_DS), "1F"},
      {"push fs", taicpu::create_with_register(A_PUSH, S_L, NR_FS), "0F A0"},
      {"pushw gs", taicpu::create_with_register(A_PUSH, S_W, NR_GS), "66 0F A8"},
      {"push esi", taicpu::create_with_register(A_PUSH, S_L, NR_ESI), "56"},
      {"mov ah, 1", taicpu::create_with_constant_then_register(A_MOV, S_B, 1, NR_AH), "B4 01"},
      {"int 80h", taicpu::create_with_constant(A_INT, S_B, 0x80), "CD 80"},
      {"setne cl", [] {
         taicpu* i = taicpu::create_with_register(A_SETcc, S_B, NR_CL);
         i->condition = C_NE;
         return i;
       }(), "0F 95 C1"},
      {"shl eax, 1", taicpu::create_with_constant_then_register(A_SHL, S_L, 1, NR_EAX), "D1 E0"},
      {"shl eax, 5", taicpu::create_with_constant_then_register(A_SHL, S_L, 5, NR_EAX), "C1 E0 05"},
      {"movzx ecx, byte [ebx+esi*4+8]", taicpu::create_with_reference_then_register(A_MOVZX, S_BL, indexed, NR_ECX),
       "0F B6 4C B3 08"},
      {"mov es:[ebx], eax", [] {
         treference ref = x86_reference(NR_EBX);
         ref.segment = NR_ES;
         return taicpu::create_with_register_then_reference(A_MOV, S_L, NR_EAX, ref);
       }(), "26 89 03"},
      {"movss xmm1, [ebx+esi*4+8]", taicpu::create_with_reference_then_register(A_MOVSS, S_NO, indexed, x86_xmm(1)),
       "F3 0F 10 4C B3 08"},
      // VEX: vvvv is the inverted number of the second source.
      {"vaddpd ymm0, ymm1, ymm2", taicpu::create_with_three_registers(A_VADDPD, S_NO, x86_ymm(2), x86_ymm(1), x86_ymm(0)),
       "C5 F5 58 C2"},
      {"vaddps xmm3, xmm2, xmm1", taicpu::create_with_three_registers(A_VADDPS, S_NO, x86_xmm(1), x86_xmm(2), x86_xmm(3)),
       "C5 E8 58 D9"},
  };
  for (const Case& c : cases) EXPECT_EQ(bytes_of(c.instruction), c.bytes) << c.what << " " << message_numbers();
  EXPECT_EQ(message_numbers(), "");
}

TEST_F(X86Encoder, OutOfRangeValuesAreReportedAndStillWritten) {
  // jecxz to the absolute place 130: a byte displacement of 128.
  EXPECT_EQ(bytes_of(taicpu::create_with_constant(A_JECXZ, S_B, 130)), "E3 80");
  EXPECT_EQ(message_numbers(), "8012;");
  testing_scanner::shown_messages.clear();
  // An unsigned byte immediate of 300.
  EXPECT_EQ(bytes_of(taicpu::create_with_constant(A_INT, S_B, 300)), "CD 2C");
  EXPECT_EQ(message_numbers(), "8011;");
  EXPECT_NE(testing_scanner::shown_messages.back().text.find("300 value exceeds bounds unsigned byte"),
            std::string::npos);
}

TEST_F(X86Encoder, SymbolsAreRelocated) {
  TAsmSymbol* got = external("_GLOBAL_OFFSET_TABLE_", AT_DATA);
  TAsmSymbol* var = external("var", AT_DATA);
  TAsmSymbol* routine = external("routine");
  // The global offset table: relative to the instruction's start.
  EXPECT_EQ(bytes_of(taicpu::create_with_symbol_offset_then_register(A_ADD, S_L, got, 0, NR_EBX)),
            "81 C3 02 00 00 00");
  // An absolute reference and a call.
  treference ref = x86_reference(NR_NO, NR_NO, 0, 4);
  ref.symbol = var;
  EXPECT_EQ(bytes_of(taicpu::create_with_reference_then_register(A_MOV, S_L, ref, NR_ECX)), "8B 0D 04 00 00 00");
  EXPECT_EQ(bytes_of(taicpu::create_with_symbol_operand(A_CALL, S_NO, routine)), "E8 FC FF FF FF");
  // Through the global offset table and the procedure linkage table.
  treference pic = x86_reference(NR_EBX);
  pic.symbol = var;
  pic.address_kind = addr_pic;
  EXPECT_EQ(bytes_of(taicpu::create_with_reference_then_register(A_MOV, S_L, pic, NR_EAX)), "8B 83 00 00 00 00");
  taicpu* call = taicpu::create_with_symbol_operand(A_CALL, S_NO, routine);
  call->operands[0]->ref->address_kind = addr_pic;
  EXPECT_EQ(bytes_of(call), "E8 FC FF FF FF");
  const std::vector<std::pair<std::string, TObjRelocationType>> expected = {
      {"_GLOBAL_OFFSET_TABLE_", RELOC_GOTPC}, {"var", RELOC_ABSOLUTE}, {"routine", RELOC_RELATIVE},
      {"var", RELOC_GOT32},                  {"routine", RELOC_PLT32}};
  std::vector<std::pair<std::string, TObjRelocationType>> shown;
  std::vector<std::uint64_t> offsets;
  for (std::int32_t s = 0; s < object->sections->item_count(); ++s) {
    auto* section = static_cast<TObjSection*>(object->sections->item_at(s));
    for (std::int32_t r = 0; r < section->relocations->item_count(); ++r) {
      auto* relocation = static_cast<TObjRelocation*>(section->relocations->item_at(r));
      shown.emplace_back(std::string(relocation->symbol->name_text().view()), relocation->effective_type());
      offsets.push_back(relocation->data_offset);
    }
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(offsets, (std::vector<std::uint64_t>{2, 2, 1, 2, 1}));
  EXPECT_EQ(message_numbers(), "");
}

// The distance of each jump: what the bytes say and where its label is.
struct x86jump {
  std::uint64_t at;
  std::uint64_t target;
  int length;
};

std::vector<x86jump> x86_decode_jumps(const std::vector<std::uint8_t>& code) {
  std::vector<x86jump> jumps;
  for (std::size_t i = 0; i < code.size();) {
    if (code[i] == 0xEB) {
      jumps.push_back({i, i + 2 + static_cast<std::uint64_t>(static_cast<std::int8_t>(code[i + 1])), 2});
      i += 2;
    } else if (code[i] == 0xE9) {
      std::int32_t d = static_cast<std::int32_t>(code[i + 1] | code[i + 2] << 8 | code[i + 3] << 16 |
                                                 static_cast<std::uint32_t>(code[i + 4]) << 24);
      jumps.push_back({i, i + 5 + static_cast<std::uint64_t>(static_cast<std::int64_t>(d)), 5});
      i += 5;
    } else {
      ++i;  // padding (nop)
    }
  }
  return jumps;
}

taicpu* x86_jump_to(TAsmSymbol* target) {
  taicpu* jump = taicpu::create_with_symbol_operand(A_JMP, S_NO, target);
  jump->is_jump = true;
  return jump;
}

tai_string* x86_nops(int count) {
  char* bytes = new char[count + 1];
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<char>(0x90);
  bytes[count] = 0;
  return tai_string::create_from_buffer(bytes, count);
}

TEST_F(X86Encoder, JumpsAreShortWhileTheirTargetIsNear) {
  for (int gap : {127, 128}) {
    for (TAsmListType kind : {al_procedures}) list(kind)->free_all_items();
    TAsmLabel* after = new_label();
    emit(code_section(), x86_jump_to(after), x86_nops(gap), create<tai_label>(after));
    const std::vector<std::uint8_t> code = section_bytes(read_object(assemble("gap" + std::to_string(gap))), ".text");
    ASSERT_GE(code.size(), 2u);
    if (gap == 127)
      EXPECT_EQ(hex_bytes({code[0], code[1]}), "EB 7F");
    else
      EXPECT_EQ(hex_bytes({code.begin(), code.begin() + 5}), "E9 80 00 00 00");
  }
  // Backwards: 128 bytes before the jump's end is the last short one.
  list()->free_all_items();
  TAsmLabel* before = new_label();
  TAsmLabel* far_before = new_label();
  emit(code_section(), create<tai_label>(far_before), x86_nops(1), create<tai_label>(before), x86_nops(126),
       x86_jump_to(before), x86_jump_to(far_before));
  const std::vector<std::uint8_t> code = section_bytes(read_object(assemble("back")), ".text");
  const std::vector<x86jump> jumps = x86_decode_jumps({code.begin() + 127, code.end()});
  ASSERT_EQ(jumps.size(), 2u);
  EXPECT_EQ(jumps[0].length, 2);
  EXPECT_EQ(jumps[0].target + 127, 1u);
  EXPECT_EQ(jumps[1].length, 5);
  EXPECT_EQ(jumps[1].target + 127, 0u);
  EXPECT_EQ(message_numbers(), "");
}

TEST_F(X86Encoder, AChainOfJumpsThatGrowSettles) {
  // Twelve jumps in a row, then their labels.  Were all short, the last
  // jump's label would be 128 bytes on and each jump 4 to 10 one byte less
  // than 127 further than its label: the last one grows, which moves the
  // labels of the others by 3 and makes the one before it grow, and so on
  // down to jump 4.  The first four stay short.
  constexpr int count = 12;
  std::vector<TAsmSymbol*> labels;
  for (int k = 0; k < count; ++k)
    labels.push_back(data->enter_plain_symbol_definition(shortstring("L" + std::to_string(k)), AB_LOCAL, AT_FUNCTION,
                                                         nullptr));
  // The distance of each jump's label with every jump short.
  auto short_distance = [](int k) { return k < 4 ? 50 : k == count - 1 ? 128 : 127 - (count - 1 - k); };
  emit(code_section());
  for (int k = 0; k < count; ++k) emit(x86_jump_to(labels[k]));
  int position = 2 * count;
  for (int k = 0; k < count; ++k) {
    const int place = short_distance(k) + 2 * k + 2;
    ASSERT_GE(place, position);
    if (place > position) emit(x86_nops(place - position));
    emit(create<tai_symbol>(labels[k], 0, false));
    position = place;
  }
  emit(x86_nops(1));
  TObjData* read = read_object(assemble());
  ASSERT_NE(read, nullptr);
  const std::vector<std::uint8_t> code = section_bytes(read, ".text");
  const std::vector<x86jump> jumps = x86_decode_jumps({code.begin(), code.begin() + 4 * 2 + 8 * 5});
  ASSERT_EQ(jumps.size(), static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    auto* symbol = static_cast<TObjSymbol*>(read->symbols->find_by_name(shortstring("L" + std::to_string(k))));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(jumps[k].target, symbol->offset) << k;
    EXPECT_EQ(jumps[k].length, k < 4 ? 2 : 5) << k;
  }
  EXPECT_EQ(message_numbers(), "");
}

}  // namespace
}  // namespace qxc

#endif
