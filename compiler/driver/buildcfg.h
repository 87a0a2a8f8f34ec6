// The processor selection of the deliverable being built.  Every shared unit
// reads target properties (pointer and word size, best real type, byte order)
// from here; nothing in the compiler may derive them from the host.
#pragma once

#include <cstdint>

namespace qxc {

enum class tbuild_cpu : std::uint8_t { aarch64, i386, powerpc64 };

#if defined(QXC_CPU_AARCH64)
inline constexpr tbuild_cpu build_cpu = tbuild_cpu::aarch64;
inline constexpr int build_pointer_size = 8;
inline constexpr bool build_is_64bit = true;
inline constexpr bool build_big_endian = false;
inline constexpr const char* build_cpu_name = "aarch64";
inline constexpr const char* build_default_tool_prefix = "aarch64-linux-gnu-";
#elif defined(QXC_CPU_I386)
inline constexpr tbuild_cpu build_cpu = tbuild_cpu::i386;
inline constexpr int build_pointer_size = 4;
inline constexpr bool build_is_64bit = false;
inline constexpr bool build_big_endian = false;
inline constexpr const char* build_cpu_name = "i386";
inline constexpr const char* build_default_tool_prefix = "";
#elif defined(QXC_CPU_POWERPC64)
inline constexpr tbuild_cpu build_cpu = tbuild_cpu::powerpc64;
inline constexpr int build_pointer_size = 8;
inline constexpr bool build_is_64bit = true;
inline constexpr bool build_big_endian = false;
inline constexpr const char* build_cpu_name = "powerpc64";
inline constexpr const char* build_default_tool_prefix = "powerpc64le-linux-gnu-";
#else
#error "one of QXC_CPU_AARCH64, QXC_CPU_I386 or QXC_CPU_POWERPC64 must be defined"
#endif

// Native-width integers of the target: 64-bit on the 64-bit builds, 32-bit on i386.
inline constexpr int build_word_size = build_pointer_size;

// Size in bytes of the best real type of the target: an 8-byte double on the
// 64-bit builds, the 10-byte extended on i386.
inline constexpr int build_bestreal_size = build_is_64bit ? 8 : 10;

}  // namespace qxc
