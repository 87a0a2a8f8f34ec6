// The compiler's wide strings and code-page conversions: the registry of
// character maps (built-in tables and map files), UTF-8 decoding and
// encoding, and the conversions the scanner and the constant folding use.
#include "driver/widechars.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "driver/classes/cstreams.h"
#include "driver/globals.h"
#include "driver/utilroutines.h"

namespace qxc {

// Converts text between code pages by way of 16-bit units, using a registry of character maps that
// is filled with built-in maps on first lookup and can grow or change from map files. Each map
// turns a byte into a unit by direct indexing and a unit back into a byte by a search in a sorted
// reverse table, which must be built after the map's last change. UTF-8 has no map and takes its
// own decoder and encoder. The conversions share the registry, the source code page in the current
// settings and the default system code page set here.
std::uint16_t default_system_code_page = cp_ascii;

namespace {

// ---------------------------------------------------------------------------
// Built-in tables: the Unicode values of the bytes 0x80 to 0xFF (the lower
// half is ASCII in every built-in map).  0 marks a byte the code page leaves
// undefined.

constexpr std::uint16_t cp1252_high[128] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

// Compared with ISO 8859-2 the bytes 0xC0 to 0xFF agree, but some letters below them sit
// elsewhere: 0x0104 is byte 0xA5 here and byte 0xA1 there. One table cannot stand in for the
// other.
constexpr std::uint16_t cp1250_high[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// The bytes 0xC0 to 0xFF run straight through 0x0410 to 0x044F (byte + 0x350); the other letters
// are scattered below them, so the whole half is listed.
constexpr std::uint16_t cp1251_high[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

constexpr std::uint16_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Equal to code page 437 up to byte 0x9A; after that several box-drawing characters give way to
// letters, for example byte 0xB5 is 0x00C1 here and 0x2561 there.
constexpr std::uint16_t cp850_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The small Cyrillic letters are split: 0xA0 to 0xAF give 0x0430 to 0x043F and 0xE0 to 0xEF go on
// with 0x0440. The box-drawing bytes 0xB0 to 0xDF between them match code page 437.
constexpr std::uint16_t cp866_high[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 88
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 98
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // E8
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // F8
};

// The letters do not follow Unicode order (0xC0 is 0x044E, 0xC1 is 0x0430), which is why a reverse
// table has to be sorted and cannot be taken in byte order. A capital letter of the rows E0 to F8
// is 0x20 above its small letter: 0xE1 is 0x0410, 0xC1 is 0x0430.
constexpr std::uint16_t koi8r_high[128] = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,  // 80
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,  // 88
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,  // 90
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,  // 98
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,  // A0
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,  // A8
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,  // B0
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,  // B8
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,  // C0
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,  // C8
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,  // D0
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,  // D8
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,  // E0
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,  // E8
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,  // F0
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,  // F8
};

// ISO 8859-2: the bytes 0xA0 to 0xFF (0x80 to 0x9F are the C1 controls).
constexpr std::uint16_t iso8859_2_top[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,  // A0
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,  // A8
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,  // B0
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// Changes of a map against ISO 8859-1.
struct tbytechange {
  // Index into the whole 256-entry map, not into its upper half as in the tables above.
  std::uint8_t byte;
  std::uint16_t unicode;
};

// Applied on top of the identity map that new_map makes, so just the bytes that differ are listed;
// the rest keep their own value.
constexpr tbytechange iso8859_9_changes[] = {
    {0xD0, 0x011E}, {0xDD, 0x0130}, {0xDE, 0x015E}, {0xF0, 0x011F}, {0xFD, 0x0131}, {0xFE, 0x015F},
};
constexpr tbytechange iso8859_15_changes[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

// ---------------------------------------------------------------------------
// The registry.

std::vector<std::unique_ptr<tcodepagemap>>& registry() {
  // Made on the first call, so the registry can be used whatever the order in which static objects
  // are initialized. The maps are held by pointer, so a map's address survives growth of the
  // vector; it ends when the map is erased or the registry is cleared.
  static std::vector<std::unique_ptr<tcodepagemap>> maps;
  return maps;
}

// Set once the built-in maps are in the registry. Lookups test it through ensure_builtins, so that
// registration, which clears the registry, does not run again and drop maps loaded from files.
bool builtins_registered = false;

// Starts every byte at its own value, which is ISO 8859-1; callers then overwrite what differs.
// The reverse table is not built yet, so a map has to pass through add_map after its last change.
// Name and aliases must be in lower case, with blanks between the aliases, because has_name
// compares them exactly.
std::unique_ptr<tcodepagemap> new_map(std::uint16_t code_page, const char* name, const char* aliases) {
  auto map = std::make_unique<tcodepagemap>();
  map->code_page = code_page;
  map->name = name;
  map->aliases = aliases;
  map->last_char = 255;
  for (int i = 0; i < 256; ++i) map->to_unicode[i] = static_cast<tcompilerwidechar>(i);
  return map;
}

// Entry i belongs to byte 128 + i: in code page 1252, byte 0x99 takes high[25], which is 0x2122. A
// 0 becomes the replacement unit, so the byte decodes to a visible mark and is left out of the
// reverse table. The array reference makes the compiler insist on 128 entries.
void set_high_half(tcodepagemap& map, const std::uint16_t (&high)[128]) {
  for (int i = 0; i < 128; ++i) map.to_unicode[128 + i] = high[i] == 0 ? replacement_unit : high[i];
}

// Takes ownership. The reverse table is built here, once the units are final; a later change to
// to_unicode would not show in unicode_to_byte.
void add_map(std::unique_ptr<tcodepagemap> map) {
  map->build_reverse_table();
  registry().push_back(std::move(map));
}

// Clearing first makes a repeated call a full reset: maps loaded from files are dropped, and
// pointers handed out earlier no longer point to a map.
void register_builtin_maps() {
  registry().clear();
  {
    auto m = new_map(cp_ascii, "us-ascii", "ascii cp20127 ansi_x3.4-1968");
    // ASCII ends at 127. The limit keeps the upper bytes out of the reverse table; without it
    // their 0 entries would be listed there as further bytes for the unit 0.
    m->last_char = 127;
    for (int i = 128; i < 256; ++i) m->to_unicode[i] = 0;
    add_map(std::move(m));
  }
  add_map(new_map(cp_latin1, "iso-8859-1", "iso8859-1 latin1 cp28591"));
  {
    auto m = new_map(28592, "iso-8859-2", "iso8859-2 latin2 cp28592");
    // The bytes 0x80 to 0x9F keep the identity values from new_map, so the table starts at 0xA0.
    for (int i = 0; i < 96; ++i) m->to_unicode[0xA0 + i] = iso8859_2_top[i];
    add_map(std::move(m));
  }
  {
    auto m = new_map(28595, "iso-8859-5", "iso8859-5 cyrillic cp28595");
    m->to_unicode[0xA0] = 0x00A0;
    // The Cyrillic block is laid out in runs, broken at 0xAD, 0xF0 and 0xFD by characters from
    // elsewhere. For example 0xAC gives 0x0401 + 11 = 0x040C, and in the next long run 0xD0 gives
    // 0x0410 + 0x20 = 0x0430.
    for (int i = 0xA1; i <= 0xAC; ++i) m->to_unicode[i] = static_cast<tcompilerwidechar>(0x0401 + (i - 0xA1));
    m->to_unicode[0xAD] = 0x00AD;
    m->to_unicode[0xAE] = 0x040E;
    m->to_unicode[0xAF] = 0x040F;
    for (int i = 0xB0; i <= 0xEF; ++i) m->to_unicode[i] = static_cast<tcompilerwidechar>(0x0410 + (i - 0xB0));
    m->to_unicode[0xF0] = 0x2116;
    // Starts at 0x0451, not 0x0450: the byte 0xF0, which would continue the run before it, is
    // 0x2116. The run ends with 0xFC at 0x045C.
    for (int i = 0xF1; i <= 0xFC; ++i) m->to_unicode[i] = static_cast<tcompilerwidechar>(0x0451 + (i - 0xF1));
    m->to_unicode[0xFD] = 0x00A7;
    m->to_unicode[0xFE] = 0x045E;
    m->to_unicode[0xFF] = 0x045F;
    add_map(std::move(m));
  }
  {
    auto m = new_map(28599, "iso-8859-9", "iso8859-9 latin5 cp28599");
    for (const tbytechange& c : iso8859_9_changes) m->to_unicode[c.byte] = c.unicode;
    add_map(std::move(m));
  }
  {
    auto m = new_map(28605, "iso-8859-15", "iso8859-15 latin9 cp28605");
    for (const tbytechange& c : iso8859_15_changes) m->to_unicode[c.byte] = c.unicode;
    add_map(std::move(m));
  }
  struct {
    std::uint16_t code_page;
    const char* name;
    const char* aliases;
    // A pointer to the whole array keeps the length 128 in the type, which set_high_half needs; a
    // plain element pointer would not bind to its parameter.
    const std::uint16_t (*high)[128];
  } const tables[] = {
      {1250, "cp1250", "windows-1250", &cp1250_high},
      {1251, "cp1251", "windows-1251", &cp1251_high},
      {1252, "cp1252", "windows-1252", &cp1252_high},
      {437, "cp437", "ibm437", &cp437_high},
      {850, "cp850", "ibm850", &cp850_high},
      {866, "cp866", "ibm866", &cp866_high},
      {20866, "koi8-r", "koi8r cp20866", &koi8r_high},
  };
  for (const auto& t : tables) {
    auto m = new_map(t.code_page, t.name, t.aliases);
    set_high_half(*m, *t.high);
    add_map(std::move(m));
  }
  builtins_registered = true;
}

// Each lookup that reads the registry comes through here first. register_builtin_maps works on the
// registry directly and does not call a lookup, so the two do not recurse.
void ensure_builtins() {
  if (!builtins_registered) register_builtin_maps();
}

// The hook may be unset; then the error goes unreported. In both cases control can come back, so
// callers need a fallback for the failed conversion.
void report_conversion_error(std::int32_t code) {
  if (utility_internal_error_procedure != nullptr) utility_internal_error_procedure(code);
}

// The map of a code page, or an internal error (and nil) when there is none.
const tcodepagemap* required_map(std::uint16_t code_page) {
  // Looks at registered maps and does not try the map directory. A code page that exists just as a
  // file must have been loaded before, for instance by code_page_supported.
  const tcodepagemap* map = find_code_page_map(code_page);
  if (map == nullptr) report_conversion_error(ie_no_code_page_map);
  return map;
}

// Code page 0 and 0xFFFF stand for the source code page.
std::uint16_t effective_code_page(std::uint16_t code_page) {
  if (code_page == cp_none || code_page == cp_raw) return current_settings.source_code_page;
  return code_page;
}

// Takes 32 bits so that a number too large for a code page is refused before it is narrowed; 65537
// would otherwise turn into 1. The Unicode encodings are refused because a table of 256 units
// cannot describe them.
bool valid_map_code_page(std::uint32_t code_page) {
  return code_page != cp_none && code_page < cp_raw && code_page != cp_utf8 && code_page != cp_utf16 &&
         code_page != cp_utf16be;
}

// Reads a whole file through the compiler's streams; false when it cannot
// be read.
bool read_whole_file(const std::string& file_name, std::string& contents) {
  // The error state is shared by the compiler's streams. It is put back at the end, so a missing
  // map file shows up in the result alone and an error noted earlier by the caller is kept.
  std::int32_t saved_error = stream_error;
  TCFileStream stream(file_name, stream_mode_open_read);
  bool ok = stream_error == 0 && stream.is_open();
  if (ok) {
    std::int32_t size = stream.size_by_seeking();
    // An empty file counts as read and gives empty contents; a size below zero must not reach
    // assign as a huge unsigned number.
    contents.assign(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) stream.read_buffer(contents.data(), size);
    ok = stream_error == 0;
  }
  stream_error = saved_error;
  return ok;
}

// The carriage return counts as blank, so map files with CR LF line ends parse the same way. The
// line feed is absent because lines are split before words are.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Splits a line (comment removed) into blank-separated words.
std::vector<std::string_view> words_of(std::string_view line) {
  // The words are views into the line and copy nothing, so the text behind the line has to outlive
  // them.
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    // Trailing blanks leave an empty stretch at the end of the line; without this test it would
    // count as a word and upset the word counts of the map parser.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// "0x" and one to eight hexadecimal digits.
bool parse_hex(std::string_view word, std::uint32_t& value) {
  // Ten characters leave at most eight digits, so the value below cannot overflow 32 bits. On
  // failure the value may already be partly changed and must not be used.
  if (word.size() < 3 || word.size() > 10 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return false;
  value = 0;
  for (std::size_t i = 2; i < word.size(); ++i) {
    char c = word[i];
    std::uint32_t d;
    if (c >= '0' && c <= '9')
      d = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<std::uint32_t>(c - 'A' + 10);
    else
      return false;
    value = value * 16 + d;
  }
  return true;
}

bool parse_decimal(std::string_view word, std::uint32_t& value) {
  // Five digits reach at most 99999, which fits in 32 bits but may exceed a code page number;
  // callers check the range with valid_map_code_page.
  if (word.empty() || word.size() > 5) return false;
  value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return true;
}

// A name usable as a file name in the map directory.
bool valid_map_name(std::string_view name) {
  // The name becomes one component of a path. Separators and the two dot names would lead out of
  // the map directory, and blanks cannot occur in a name that is looked up as one word.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0' || is_blank(c)) return false;
  return true;
}

// The code page of a name "cp<number>", 0 for any other name.
std::uint16_t code_page_of_cp_name(std::string_view name) {
  std::uint32_t value;
  // Expects lower case: "cp1253" gives 1253, while "cp", "cp12x" and the numbers of the Unicode
  // encodings give 0. As 0 is no valid map number, it can serve as the failure value.
  if (name.size() > 2 && name.substr(0, 2) == "cp" && parse_decimal(name.substr(2), value) &&
      valid_map_code_page(value))
    return static_cast<std::uint16_t>(value);
  return 0;
}

// Lower case without '-' and '_', for matching the character sets of
// locale names ("ISO8859-1", "iso88591", "UTF-8", "utf8").
std::string folded_charset_name(std::string_view name) {
  std::string folded;
  // Both sides of a comparison have to be folded: "ISO8859-1" and the registered "iso-8859-1" meet
  // at "iso88591".
  for (char c : name)
    if (c != '-' && c != '_') folded += lowercase_char(c);
  return folded;
}

std::string line_error(int line_number, std::string_view what) {
  return "line " + std::to_string(line_number) + ": " + std::string(what);
}

}  // namespace

// ---------------------------------------------------------------------------
// Wide strings.

void widestring_create(tcompilerwidecharptr& ws) {
  // The caller owns the string and gives it back with widestring_free. An old value of the pointer
  // is overwritten, not freed. The unit buffer stays null until the first unit needs room.
  ws = new _tcompilerwidestring{nullptr, 0, 0};
}

void widestring_free(tcompilerwidecharptr& ws) {
  if (ws == nullptr) return;
  // The units come from realloc and the record from new, so each needs its own way of release.
  // Setting the pointer to null makes a second call do nothing.
  std::free(ws->units);
  delete ws;
  ws = nullptr;
}

// The index is not checked; it must lie from 0 to length - 1.
tcompilerwidechar widestring_unit_at(const _tcompilerwidestring* ws, std::int64_t index) { return ws->units[index]; }

std::int64_t widestring_unit_count(const _tcompilerwidestring* ws) { return ws->length; }

// Grows to exactly the count asked for and never shrinks; the length is left alone. Growth may
// move the buffer, so pointers into the units must be fetched again afterwards.
void widestring_ensure_capacity(tcompilerwidecharptr ws, std::int64_t units) {
  if (ws->capacity >= units) return;
  void* grown = std::realloc(ws->units, static_cast<std::size_t>(units) * sizeof(tcompilerwidechar));
  // The old buffer is still owned by the string when realloc fails, so the string stays intact for
  // whoever catches the exception.
  if (grown == nullptr) throw std::bad_alloc();
  ws->units = static_cast<tcompilerwidechar*>(grown);
  ws->capacity = units;
}

// Shrinking keeps the buffer. Units gained by growing have no defined value until the caller
// writes them, as widestring_from_code_page_text does.
void widestring_resize(tcompilerwidecharptr ws, std::int64_t length) {
  widestring_ensure_capacity(ws, length);
  ws->length = length;
}

void widestring_append_unit(tcompilerwidecharptr ws, tcompilerwidechar unit) {
  // Spare room for 16 units saves a reallocation on each appended unit; at length 16 the capacity
  // goes to 32 and the next 15 appends are free.
  if (ws->length >= ws->capacity) widestring_ensure_capacity(ws, ws->length + 16);
  ws->units[ws->length] = unit;
  ++ws->length;
}

void widestring_append(tcompilerwidecharptr ws, const _tcompilerwidestring* other) {
  std::int64_t old_length = ws->length;
  std::int64_t added = other->length;
  // Also keeps memmove from being called with the null buffer of an empty string.
  if (added == 0) return;
  widestring_ensure_capacity(ws, old_length + added);
  // `other` may be `ws` itself: its units were moved by the reallocation.
  std::memmove(ws->units + old_length, other->units, static_cast<std::size_t>(added) * sizeof(tcompilerwidechar));
  ws->length = old_length + added;
}

void widestring_copy_to(const _tcompilerwidestring* source, tcompilerwidecharptr target) {
  // Copying a string onto itself would give memcpy overlapping ranges.
  if (source == target) return;
  widestring_ensure_capacity(target, source->length);
  // An empty source may have no buffer at all, and memcpy must not be given a null pointer even
  // for zero bytes.
  if (source->length > 0)
    std::memcpy(target->units, source->units, static_cast<std::size_t>(source->length) * sizeof(tcompilerwidechar));
  target->length = source->length;
}

// Only the sign of the result matters to an ordering: the first differing unit decides, and if one
// string is the start of the other, the shorter comes first ("ab" against "abc" gives -1). The
// order is by 16-bit unit, so surrogates sort below 0xE000 to 0xFFFF.
std::int64_t widestring_order(const _tcompilerwidestring* a, const _tcompilerwidestring* b) {
  if (a == b) return 0;
  std::int64_t common = a->length < b->length ? a->length : b->length;
  for (std::int64_t i = 0; i < common; ++i)
    if (a->units[i] != b->units[i]) return static_cast<std::int64_t>(a->units[i]) - b->units[i];
  return a->length - b->length;
}

bool widestring_has_non_ascii(const _tcompilerwidestring* ws) {
  for (std::int64_t i = 0; i < ws->length; ++i)
    if (ws->units[i] > 127) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Character maps.

char tcodepagemap::unicode_to_byte(tcompilerwidechar unicode) const {
  // Each reverse entry holds the unit above its byte, so shifting the unit by 8 gives the smallest
  // entry it could have. The search finds the first entry not below that key. In code page 1252,
  // 0x20AC gives the key 0x20AC00 and lands on 0x20AC80, so the result is byte 0x80.
  int lo = 0, hi = reverse_count_;
  std::uint32_t key = static_cast<std::uint32_t>(unicode) << 8;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (reverse_[mid] < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  // The entry found may belong to a larger unit, or lie past the end, when the unit has no byte.
  // If several bytes share a unit, the lowest byte is the one returned.
  if (lo < reverse_count_ && (reverse_[lo] >> 8) == unicode) return static_cast<char>(reverse_[lo] & 0xFF);
  return unmappable_char;
}

// Compares exactly, so the caller has to lower the name first, as find_code_page_map_by_name does.
// Aliases are matched as whole words, not as parts of the list.
bool tcodepagemap::has_name(std::string_view lower_name) const {
  if (lower_name.empty()) return false;
  if (name == lower_name) return true;
  for (std::string_view alias : words_of(aliases))
    if (alias == lower_name) return true;
  return false;
}

// Starts from an empty table, so it can be run again after a map has changed. It reads last_char
// and to_unicode, which must both be set before.
void tcodepagemap::build_reverse_table() {
  reverse_count_ = 0;
  // The counter is an int because last_char may be 255; a byte counter would wrap to 0 and never
  // end the loop.
  for (int b = 0; b <= last_char; ++b) {
    tcompilerwidechar u = to_unicode[b];
    // Undefined bytes carry the replacement unit. Listing them would make that unit convert to
    // some undefined byte instead of the unmappable character.
    if (u == replacement_unit) continue;
    reverse_[reverse_count_++] = static_cast<std::uint32_t>(u) << 8 | static_cast<std::uint32_t>(b);
  }
  // Insertion sort: at most 256 entries, sorted by value, then by byte.
  for (int i = 1; i < reverse_count_; ++i) {
    std::uint32_t v = reverse_[i];
    int j = i;
    // Comparing the packed numbers sorts by unit first and by byte second, since the byte sits in
    // the low 8 bits. This order is what the search in unicode_to_byte relies on.
    while (j > 0 && reverse_[j - 1] > v) {
      reverse_[j] = reverse_[j - 1];
      --j;
    }
    reverse_[j] = v;
  }
}

// The first match in registration order wins, so a map added later with the same number stays
// hidden behind the earlier one. The registry keeps ownership; the pointer lasts until the map is
// replaced or the registry is reset. Returns null without reporting an error.
const tcodepagemap* find_code_page_map(std::uint16_t code_page) {
  ensure_builtins();
  for (const auto& map : registry())
    if (map->code_page == code_page) return map.get();
  return nullptr;
}

// Accepts any letter case and matches names and aliases, but not spelling variants without hyphens
// unless they are listed as aliases. It does not look for files.
const tcodepagemap* find_code_page_map_by_name(std::string_view name) {
  ensure_builtins();
  std::string lower = lowercase_ansistring(name);
  for (const auto& map : registry())
    if (map->has_name(lower)) return map.get();
  return nullptr;
}

// Works line by line on "codepage", "alias" and byte lines, with # starting a comment. Everything
// is gathered in local variables and stored at the end, so an error leaves the map as it was. The
// name is not set here; both loaders fill it in afterwards.
bool parse_code_page_map(std::string_view text, tcodepagemap& map, std::string& error_text) {
  bool listed[256] = {};
  bool any = false;
  int last = 0;
  std::uint32_t code_page = 0;
  std::string aliases;
  tcompilerwidechar units[256] = {};
  int line_number = 0;
  std::size_t pos = 0;
  // The test includes the end position so that a last line without a line feed is still read;
  // setting pos to end + 1 then ends the loop.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words = words_of(line);
    if (words.empty()) continue;
    std::string keyword = lowercase_ansistring(words[0]);
    if (keyword == "codepage") {
      std::uint32_t value;
      if (words.size() != 2 || !parse_decimal(words[1], value)) {
        error_text = line_error(line_number, "\"codepage\" needs one decimal number");
        return false;
      }
      if (!valid_map_code_page(value)) {
        error_text = line_error(line_number, "code page " + std::to_string(value) + " cannot have a map");
        return false;
      }
      // Stays 0 if the text has no such line, which tells the loaders to find the number
      // elsewhere. If the line is repeated, the last one counts.
      code_page = value;
    } else if (keyword == "alias") {
      if (words.size() < 2) {
        error_text = line_error(line_number, "\"alias\" needs a name");
        return false;
      }
      for (std::size_t i = 1; i < words.size(); ++i) {
        if (!aliases.empty()) aliases += ' ';
        // Stored in lower case and parted by one blank, the form has_name expects; several alias
        // lines add up to one list.
        aliases += lowercase_ansistring(words[i]);
      }
    } else {
      // A line with just a byte marks it as undefined, so the replacement unit is the value unless
      // a second word overrides it.
      std::uint32_t byte, unicode = replacement_unit;
      if (!parse_hex(words[0], byte) || byte > 0xFF) {
        error_text = line_error(line_number, "a byte from 0x00 to 0xFF, \"codepage\" or \"alias\" expected");
        return false;
      }
      if (words.size() > 2) {
        error_text = line_error(line_number, "more than a byte and its Unicode value");
        return false;
      }
      if (words.size() == 2 && (!parse_hex(words[1], unicode) || unicode > 0xFFFF)) {
        error_text = line_error(line_number, "a Unicode value from 0x0000 to 0xFFFF expected");
        return false;
      }
      // Needs its own array, because no unit value could tell a byte that was listed as undefined
      // from one not listed at all.
      if (listed[byte]) {
        error_text = line_error(line_number, "byte listed twice");
        return false;
      }
      listed[byte] = true;
      any = true;
      units[byte] = static_cast<tcompilerwidechar>(unicode);
      if (static_cast<int>(byte) > last) last = static_cast<int>(byte);
    }
  }
  // The highest byte alone cannot show this: it is 0 both for no byte and for a map that lists
  // byte 0 only.
  if (!any) {
    error_text = "no byte is mapped";
    return false;
  }
  map.code_page = static_cast<std::uint16_t>(code_page);
  map.aliases = aliases;
  map.last_char = static_cast<std::uint8_t>(last);
  // Beyond the highest listed byte the units are 0, as in the ASCII map; gaps below it get the
  // replacement unit. With 0x41 and 0x43 listed, 0x42 is a gap and 0x44 lies beyond. The code just
  // above must set last_char first, since the reverse table stops there.
  for (int b = 0; b < 256; ++b) map.to_unicode[b] = b > last ? 0 : (listed[b] ? units[b] : replacement_unit);
  map.build_reverse_table();
  return true;
}

// Loads "<name>.txt" on demand and keeps it, so a second request is met from the registry. A map
// already known by name or alias comes back without touching the disk. Each failure, from an
// unreadable file to a parse error, gives null without a message.
const tcodepagemap* load_code_page_map_from_directory(const std::string& directory, std::string_view name) {
  std::string lower = lowercase_ansistring(name);
  if (const tcodepagemap* known = find_code_page_map_by_name(lower)) return known;
  if (directory.empty() || !valid_map_name(lower)) return nullptr;
  std::string file_name = directory;
  if (file_name.back() != '/') file_name += '/';
  file_name += lower + ".txt";
  std::string contents;
  if (!read_whole_file(file_name, contents)) return nullptr;
  auto map = std::make_unique<tcodepagemap>();
  std::string error_text;
  if (!parse_code_page_map(contents, *map, error_text)) return nullptr;
  // A number given in the file has priority; otherwise the name may supply it, as "cp1253" gives
  // 1253. A map without any number is dropped, because other code refers to maps by number.
  if (map->code_page == 0) map->code_page = code_page_of_cp_name(lower);
  if (map->code_page == 0) return nullptr;
  map->name = lower;
  const tcodepagemap* result = map.get();
  // Goes in without add_map because parsing has already built the reverse table. The raw pointer
  // was taken before the move, which leaves the local owner empty.
  registry().push_back(std::move(map));
  return result;
}

// Unlike loading from the directory, this replaces maps that are already registered and tells the
// caller why it failed. All checks come before the first erase, so a failure leaves the registry
// unchanged.
bool load_code_page_map_file(const std::string& file_name, std::uint16_t code_page, std::string& error_text) {
  // Must come before the new map goes in: a later first lookup would otherwise register the
  // built-in maps, clear the registry and lose it.
  ensure_builtins();
  if (!valid_map_code_page(code_page)) {
    error_text = "code page " + std::to_string(code_page) + " cannot have a map";
    return false;
  }
  std::string contents;
  if (!read_whole_file(file_name, contents)) {
    error_text = "cannot read \"" + file_name + "\"";
    return false;
  }
  auto map = std::make_unique<tcodepagemap>();
  if (!parse_code_page_map(contents, *map, error_text)) return false;
  // A file without a number fits any code page; one that states a different number is refused.
  if (map->code_page != 0 && map->code_page != code_page) {
    error_text = "the file describes code page " + std::to_string(map->code_page);
    return false;
  }
  map->code_page = code_page;
  map->name = "cp" + std::to_string(code_page);
  auto& maps = registry();
  // Maps with the same number or name have to go, since lookups return the first match and would
  // never reach the new one. Their names go too: after a load for 28592, "iso-8859-2" is found
  // only if the file gives it as an alias. Pointers to the erased maps become invalid.
  for (auto it = maps.begin(); it != maps.end();) {
    if ((*it)->code_page == code_page || (*it)->name == map->name)
      it = maps.erase(it);
    else
      ++it;
  }
  maps.push_back(std::move(map));
  return true;
}

// An empty result means that no directory is set, and callers then skip files altogether.
// Otherwise it ends in a slash.
std::string code_page_map_directory() {
  if (code_page_map_dir.empty()) return std::string();
  std::string dir = code_page_map_dir;
  if (dir.back() != '/') dir += '/';
  return dir + "charset/";
}

// ---------------------------------------------------------------------------
// UTF-8.

std::int64_t utf8_decode(const char* text, std::int64_t count, tcompilerwidechar* target, std::int64_t* code_points) {
  // Bytes are read as unsigned, since plain char may be signed and the range tests would fail for
  // 0x80 and up. With a null target the units are counted but not stored. The result never has
  // more units than the input has bytes (four bytes make at most two units), so a target of count
  // units is enough.
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  std::int64_t i = 0, produced = 0, characters = 0;
  auto put = [&](std::uint32_t unit) {
    if (target != nullptr) target[produced] = static_cast<tcompilerwidechar>(unit);
    ++produced;
  };
  while (i < count) {
    unsigned b = s[i++];
    // Counts once per sequence, valid or not, so a character that needs two units still counts as
    // one.
    ++characters;
    if (b < 0x80) {
      put(b);
      continue;
    }
    int needed;
    std::uint32_t value;
    // Narrowed for four lead bytes and reset after the first continuation byte. This rejects
    // overlong forms, surrogates and values beyond 0x10FFFF without testing the finished value.
    unsigned lo = 0x80, hi = 0xBF;  // range of the first continuation byte
    if (b >= 0xC2 && b <= 0xDF) {
      needed = 1;
      value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      needed = 2;
      value = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;       // below: overlong
      else if (b == 0xED) hi = 0x9F;  // above: surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      needed = 3;
      value = b & 0x07;
      if (b == 0xF0) lo = 0x90;       // below: overlong
      else if (b == 0xF4) hi = 0x8F;  // above: beyond 0x10FFFF
    } else {
      // A continuation byte without a lead, or C0, C1, F5..FF.
      put(replacement_unit);
      continue;
    }
    bool complete = true;
    for (int k = 0; k < needed; ++k) {
      // The byte that does not fit is not consumed but examined again as a possible lead. E2 82 41
      // therefore gives one replacement unit and then "A"; skipping it would swallow a good
      // character.
      if (i >= count || s[i] < lo || s[i] > hi) {
        complete = false;
        break;
      }
      value = value << 6 | (s[i] & 0x3F);
      ++i;
      lo = 0x80;
      hi = 0xBF;
    }
    if (!complete) {
      put(replacement_unit);
    } else if (value > 0xFFFF) {
      // Splits into a surrogate pair: F0 9F 98 80 decodes to 0x1F600, which leaves 0xF600 and
      // gives 0xD83D and 0xDE00.
      value -= 0x10000;
      put(0xD800 + (value >> 10));
      put(0xDC00 + (value & 0x3FF));
    } else {
      put(value);
    }
  }
  if (code_points != nullptr) *code_points = characters;
  return produced;
}

// With a null target it only counts, so callers can size a buffer first and encode in a second
// call. A unit needs at most three bytes and a surrogate pair four. No terminating zero is
// written.
std::int64_t utf8_encode(const tcompilerwidechar* units, std::int64_t count, char* target) {
  std::int64_t produced = 0;
  auto put = [&](std::uint32_t byte) {
    if (target != nullptr) target[produced] = static_cast<char>(byte);
    ++produced;
  };
  for (std::int64_t i = 0; i < count; ++i) {
    std::uint32_t u = units[i];
    // Joins a high surrogate with the low one after it: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
    // 0x200 = 0x1F600. The index test keeps a high surrogate at the very end from reading past the
    // units.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // A surrogate without its partner has no valid UTF-8 form, so it is replaced.
      u = replacement_unit;
    }
    if (u < 0x80) {
      put(u);
    } else if (u < 0x800) {
      put(0xC0 | u >> 6);
      put(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      // The top four bits go into the lead and two groups of six follow: 0x20AC becomes E2 82 AC.
      put(0xE0 | u >> 12);
      put(0x80 | ((u >> 6) & 0x3F));
      put(0x80 | (u & 0x3F));
    } else {
      put(0xF0 | u >> 18);
      put(0x80 | ((u >> 12) & 0x3F));
      put(0x80 | ((u >> 6) & 0x3F));
      put(0x80 | (u & 0x3F));
    }
  }
  return produced;
}

// ---------------------------------------------------------------------------
// The default system code page.

std::uint16_t code_page_of_locale() {
  // The first variable that is set and not empty decides alone. If it has no character set part,
  // the result is ASCII even when a later variable has one.
  const char* value = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(variable);
    if (v != nullptr && *v != '\0') {
      value = v;
      break;
    }
  }
  if (value == nullptr) return cp_ascii;
  std::string_view locale(value);
  std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return cp_ascii;
  std::string_view charset = locale.substr(dot + 1);
  std::size_t at = charset.find('@');
  // Cuts off a modifier: "de_DE.ISO8859-1@euro" leaves "ISO8859-1", which folds to "iso88591" and
  // finds the ISO 8859-1 map.
  if (at != std::string_view::npos) charset = charset.substr(0, at);
  std::string folded = folded_charset_name(charset);
  // UTF-8 is tested by itself because the registry has no map for it. Other names are compared
  // with registered maps only; map files are not loaded for a locale.
  if (folded == "utf8") return cp_utf8;
  ensure_builtins();
  for (const auto& map : registry()) {
    if (folded_charset_name(map->name) == folded) return map->code_page;
    for (std::string_view alias : words_of(map->aliases))
      if (folded_charset_name(alias) == folded) return map->code_page;
  }
  return cp_ascii;
}

void set_default_system_code_page_from_locale() { default_system_code_page = code_page_of_locale(); }

// ---------------------------------------------------------------------------
// Conversions.

tcompilerwidechar char_to_unicode_current_code_page(char c) {
  // The cast avoids a negative index for bytes from 0x80 up. A single byte of UTF-8 text cannot be
  // decoded alone, so it is passed on as its own value; the same happens, after an internal error,
  // when the code page has no map.
  std::uint8_t b = static_cast<std::uint8_t>(c);
  std::uint16_t code_page = current_settings.source_code_page;
  if (code_page == cp_utf8) return b;
  const tcodepagemap* map = required_map(code_page);
  return map != nullptr ? map->to_unicode[b] : b;
}

char unicode_to_char_current_code_page(tcompilerwidechar u) {
  std::uint16_t code_page = current_settings.source_code_page;
  // Mirror of the case above: a unit that holds a raw UTF-8 byte gives that byte back. Larger
  // units lose their upper half here.
  if (code_page == cp_utf8) return static_cast<char>(u & 0xFF);
  const tcodepagemap* map = required_map(code_page);
  return map != nullptr ? map->unicode_to_byte(u) : (u < 256 ? static_cast<char>(u) : unmappable_char);
}

void widestring_from_code_page_text(const char* text, std::int64_t count, std::uint16_t code_page,
                                    tcompilerwidecharptr ws, bool convert) {
  // Resized to one unit per byte up front, which is exact for mapped text and an upper bound for
  // UTF-8. Old contents are overwritten, and the text must not lie in the string's own buffer.
  widestring_resize(ws, count);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  if (!convert) {
    // Without conversion each byte is widened to a unit of the same value, whatever the code page.
    for (std::int64_t i = 0; i < count; ++i) ws->units[i] = s[i];
    return;
  }
  code_page = effective_code_page(code_page);
  if (code_page == cp_utf8) {
    // Several bytes may form one unit, so the length is cut back to what the decoder produced; the
    // capacity stays.
    ws->length = utf8_decode(text, count, ws->units);
    return;
  }
  const tcodepagemap* map = required_map(code_page);
  for (std::int64_t i = 0; i < count; ++i) ws->units[i] = map != nullptr ? map->to_unicode[s[i]] : s[i];
}

void widestring_to_code_page_text(const _tcompilerwidestring* ws, char* buffer, std::uint16_t code_page) {
  // Checked before and after the code page is resolved, since a request for the source code page
  // may turn out to mean UTF-8. The output is one byte per unit, which UTF-8 cannot keep to; the
  // buffer is then left unwritten.
  if (code_page == cp_utf8) {
    report_conversion_error(ie_convert_to_utf8);
    return;
  }
  code_page = effective_code_page(code_page);
  if (code_page == cp_utf8) {
    report_conversion_error(ie_convert_to_utf8);
    return;
  }
  const tcodepagemap* map = required_map(code_page);
  // The caller provides at least length bytes, and no terminating zero is added. A surrogate pair
  // is treated as two separate units and so takes two bytes.
  for (std::int64_t i = 0; i < ws->length; ++i) {
    tcompilerwidechar u = ws->units[i];
    buffer[i] = map != nullptr ? map->unicode_to_byte(u) : (u < 256 ? static_cast<char>(u) : unmappable_char);
  }
}

// Text without a known code page, or already in the target one, comes back unchanged. Otherwise it
// goes through units: decoded from its own code page, then encoded to the target.
std::string convert_to_default_system_code_page(std::string_view text, std::uint16_t code_page) {
  std::uint16_t target = default_system_code_page;
  if (code_page == cp_none || code_page == cp_raw || code_page == target || text.empty()) return std::string(text);
  // Without a map on either side nothing can be converted; the internal
  // error of a missing map is for the compiler's own conversions.
  if ((code_page != cp_utf8 && !code_page_supported(code_page)) || (target != cp_utf8 && !code_page_supported(target)))
    return std::string(text);
  tcompilerwidecharptr units = nullptr;
  widestring_create(units);
  widestring_from_code_page_text(text.data(), static_cast<std::int64_t>(text.size()), code_page, units, true);
  std::string result;
  if (target == cp_utf8) {
    // The first call measures and the second writes; both see the same units, so the size is
    // exact.
    result.resize(static_cast<std::size_t>(utf8_encode(units->units, units->length, nullptr)));
    utf8_encode(units->units, units->length, result.data());
  } else {
    result.resize(static_cast<std::size_t>(units->length));
    widestring_to_code_page_text(units, result.data(), target);
  }
  widestring_free(units);
  return result;
}

// Not a pure question: if the name is unknown but a fitting map file exists, the map is loaded and
// stays registered.
bool charset_name_available(std::string_view name) {
  if (find_code_page_map_by_name(name) != nullptr) return true;
  std::string directory = code_page_map_directory();
  if (directory.empty()) return false;
  return load_code_page_map_from_directory(directory, name) != nullptr;
}

// Tells whether a map can be had, so the answer for UTF-8 is false although it can be converted.
// As with names, asking may load a file, here "cp<number>.txt".
bool code_page_supported(std::uint16_t code_page) {
  if (code_page == cp_utf8) return false;
  if (find_code_page_map(code_page) != nullptr) return true;
  std::string directory = code_page_map_directory();
  if (directory.empty()) return false;
  const tcodepagemap* map = load_code_page_map_from_directory(directory, "cp" + std::to_string(code_page));
  // The file may state a number other than the one in its name; then it does not serve the code
  // page asked for.
  return map != nullptr && map->code_page == code_page;
}

// Maps byte to unit to byte, one for one, so the buffer needs count bytes. Both code pages are
// taken literally: 0 does not mean the source code page here, and UTF-8 has no map. A side without
// a map is reported and then treated as if byte and unit were equal.
void convert_between_code_pages(const char* text, std::int64_t count, std::uint16_t from_code_page, char* buffer,
                                std::uint16_t to_code_page) {
  const tcodepagemap* from = required_map(from_code_page);
  const tcodepagemap* to = required_map(to_code_page);
  for (std::int64_t i = 0; i < count; ++i) {
    std::uint8_t b = static_cast<std::uint8_t>(text[i]);
    tcompilerwidechar u = from != nullptr ? from->to_unicode[b] : b;
    buffer[i] = to != nullptr ? to->unicode_to_byte(u) : (u < 256 ? static_cast<char>(u) : unmappable_char);
  }
}

// Gives 0 for an unknown name, a number no map can have. Map files are not tried, so a caller that
// wants them asks charset_name_available first.
std::uint16_t code_page_by_name(std::string_view name) {
  const tcodepagemap* map = find_code_page_map_by_name(name);
  return map != nullptr ? map->code_page : 0;
}

std::int64_t text_length_in_characters(const char* text, std::int64_t count) {
  if (count <= 0) return 0;
  if (default_system_code_page == cp_utf8) {
    std::int64_t characters = 0;
    // The null target runs the decoder for its character count alone.
    utf8_decode(text, count, nullptr, &characters);
    return characters;
  }
  // Tested here so that a default code page without a map gives the byte count and not an internal
  // error from the conversion.
  if (find_code_page_map(default_system_code_page) == nullptr) return count;
  // The extra zero byte ends the text for strlen, since the conversion writes exactly count bytes.
  std::vector<char> converted(static_cast<std::size_t>(count) + 1, '\0');
  convert_between_code_pages(text, count, default_system_code_page, converted.data(), cp_latin1);
  return static_cast<std::int64_t>(std::strlen(converted.data()));
}

std::int64_t shortstring_length_in_characters(const shortstring& s) {
  return text_length_in_characters(s.data(), s.length());
}

// Returns to the starting state: only built-in maps and ASCII as default. Map pointers obtained
// before this call must not be used after it.
void reset_widechars_state() {
  register_builtin_maps();
  default_system_code_page = cp_ascii;
}

}  // namespace qxc
