// The fixture unit BLOCKRTL: the literal and descriptor records of blocks
// and the isa variables of global and stack blocks, as the block runtime's
// binding unit declares them.  Tests complete its interface with an
// implementation of their own.
#pragma once

namespace qxc::testing_blocks {

constexpr const char* blockrtl_interface =
    "{$mode objkzr}\n"
    "unit blockrtl;\n"
    "interface\n"
    "type\n"
    "  PChar = ^Char;\n"
    "  KZR_BLOCK_DESCRIPTOR_SIMPLE = record\n"
    "    reserved: QWord;\n"
    "    Block_size: QWord;\n"
    "    signature: PChar;\n"
    "  end;\n"
    "  PKZR_BLOCK_DESCRIPTOR_SIMPLE = ^KZR_BLOCK_DESCRIPTOR_SIMPLE;\n"
    "  KZR_BLOCK_LITERAL_BASE = record\n"
    "    isa: Pointer;\n"
    "    flags: LongInt;\n"
    "    reserved: LongInt;\n"
    "    invoke: Pointer;\n"
    "    descriptor: PKZR_BLOCK_DESCRIPTOR_SIMPLE;\n"
    "  end;\n"
    "  KZR_BLOCK_LITERAL_STATIC = record\n"
    "    base: KZR_BLOCK_LITERAL_BASE;\n"
    "  end;\n"
    "  KZR_BLOCK_LITERAL_COMPLEX_PROCVAR = record\n"
    "    base: KZR_BLOCK_LITERAL_BASE;\n"
    "    pv: record code, data: Pointer; end;\n"
    "  end;\n"
    "  PKZR_BLOCK_LITERAL_COMPLEX_PROCVAR = ^KZR_BLOCK_LITERAL_COMPLEX_PROCVAR;\n"
    "var\n"
    "  _NSConcreteGlobalBlock: array[0..31] of Pointer;\n"
    "  _NSConcreteStackBlock: array[0..31] of Pointer;\n";

}  // namespace qxc::testing_blocks
