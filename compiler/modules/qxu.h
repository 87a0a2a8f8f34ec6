// The compiled-unit file: its header and checksums.  For now only the module
// flag word is here; every flag keeps the fixed bit value it has in the file.
#pragma once

#include <cstdint>

namespace qxc {

inline constexpr std::uint32_t mf_init = 0x1;
inline constexpr std::uint32_t mf_finalize = 0x2;
inline constexpr std::uint32_t mf_big_endian = 0x4;
inline constexpr std::uint32_t mf_in_library = 0x20;
inline constexpr std::uint32_t mf_smart_linked = 0x40;
inline constexpr std::uint32_t mf_static_linked = 0x80;
inline constexpr std::uint32_t mf_shared_linked = 0x100;
inline constexpr std::uint32_t mf_checkpointer_called = 0x200;
inline constexpr std::uint32_t mf_no_link = 0x400;
inline constexpr std::uint32_t mf_has_resourcestrings = 0x800;
inline constexpr std::uint32_t mf_little_endian = 0x1000;
inline constexpr std::uint32_t mf_release = 0x2000;
inline constexpr std::uint32_t mf_threadvars = 0x4000;
inline constexpr std::uint32_t mf_has_stabs_debuginfo = 0x10000;
inline constexpr std::uint32_t mf_local_symtable = 0x20000;
inline constexpr std::uint32_t mf_uses_variants = 0x40000;
inline constexpr std::uint32_t mf_has_resourcefiles = 0x80000;
inline constexpr std::uint32_t mf_has_exports = 0x100000;
inline constexpr std::uint32_t mf_has_dwarf_debuginfo = 0x200000;
inline constexpr std::uint32_t mf_wideinits = 0x400000;
inline constexpr std::uint32_t mf_classinits = 0x800000;
inline constexpr std::uint32_t mf_resstrinits = 0x1000000;
inline constexpr std::uint32_t mf_package_deny = 0x20000000;
inline constexpr std::uint32_t mf_package_weak = 0x40000000;

}  // namespace qxc
