// Tests of token recording and replay: a stream recorded from a source file
// replays the same tokens, positions, settings and message states, also
// when written with the other byte order; the record layout; nested
// replays; the return to the source; and the failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/classes/cclasses.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "scanner/localswitch.h"
#include "scanner/scanner.h"
#include "scanner_fixture.h"

using namespace qxc;
using namespace qxc::testing_scanner;

namespace {

// Codes passed to the internal-error hook, in order. SetUp empties the list, and
// MisuseIsAnInternalError empties it again before each case so that it can compare against exactly
// one code.
std::vector<std::int32_t> scanner_record_internal_errors;
bool capture_internal_error(std::int32_t code) {
  scanner_record_internal_errors.push_back(code);
  return true;
}

std::vector<std::string> all_texts;
// Takes texts of every level, because the level is ignored; a test that counts entries therefore
// also notices messages it did not expect.
bool capture_every_text(std::uint32_t /*level*/, const std::string& text) {
  all_texts.push_back(text);
  return false;
}

template <std::size_t N>
std::string hex_bytes(const std::uint8_t (&bytes)[N]) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (std::uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// Two digits per byte, high half first: 0x3A gives 3 from the shift and 10 from the mask, so "3A".
// The caller passes the set's size in bytes, and nothing checks it.
std::string hex_set(const std::uint8_t* bytes, std::size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

// Every field of the settings that a recording carries, and the message
// states in force.
std::string settings_dump() {
  const tsettings& s = current_settings;
  std::string out = std::to_string(s.alignment.proc_align) + "," + std::to_string(s.alignment.record_align_max);
  out += " g" + hex_set(s.global_switches.bytes(), 32) + " t" + hex_set(s.target_switches.bytes(), 4);
  out += " m" + hex_set(s.module_switches.bytes(), 4) + " l" + hex_set(s.local_switches.bytes(), 32);
  out += " d" + hex_set(s.mode_switches.bytes(), 32) + " o" + hex_set(s.optimizer_switches.bytes(), 4);
  out += " w" + hex_set(s.wpo_generate_switches.bytes(), 4) + hex_set(s.wpo_use_switches.bytes(), 4);
  out += " x" + hex_set(s.debug_switches.bytes(), 4);
  out += " p" + std::to_string(s.set_packing) + std::to_string(s.enum_packing) + std::to_string(s.record_packing) +
         std::to_string(s.max_fpu_registers);
  out += " c" + std::to_string(s.cpu_type) + std::to_string(s.optimize_cpu_type) + std::to_string(s.fpu_type) +
         std::to_string(s.asm_mode) + std::to_string(s.interface_type) +
         std::to_string(s.default_calling_convention);
  out += " cp" + std::to_string(s.source_code_page) + " f" + std::to_string(s.min_float_const_precision) +
         std::to_string(s.disable_directory_cache);
  out += " msgs";
  // The list is printed in link order, so two lists with the same states in a different order give
  // different dumps.
  for (pmessagestaterecord p = s.message_state_changes; p != nullptr; p = p->next)
    out += " " + std::to_string(p->number) + "=" + std::to_string(p->state);
  return out;
}

// The token with the texts that belong to its kind, its word and its
// position.
std::string token_dump() {
  // Only the text that is meaningful for the kind is shown. Wide strings take the default branch,
  // where current_token_dump prints their 16-bit units, which the replay test looks for as
  // "WSTR:$D83D$DE00".
  std::string text;
  switch (current_token) {
    case _ID: text = "ID:" + token_original_text.str() + "/" + token_upper_text.str(); break;
    case _INTCONST: text = "INT:" + token_upper_text.str(); break;
    case _REALNUMBER: text = "REAL:" + token_upper_text.str(); break;
    case _CCHAR: text = "CHAR:" + token_upper_text.str(); break;
    case _CSTRING: text = "STR:" + shown_bytes(string_token_text); break;
    default: text = current_token_dump(); break;
  }
  return text + " id" + std::to_string(current_id_token) + " @" + position_text(current_token_position);
}

// Copies the whole content and puts the position back, so it can be called in the middle of a
// recording; RecordLayout does so after every token and goes on appending.
std::vector<std::uint8_t> bytes_of(tdynamicarray& buffer) {
  std::vector<std::uint8_t> bytes(buffer.total_size());
  std::uint32_t keep = buffer.position;
  buffer.seek_to(0);
  buffer.read_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  buffer.seek_to(keep);
  return bytes;
}

void fill(tdynamicarray& buffer, const std::vector<std::uint8_t>& bytes) {
  buffer.reset_contents();
  buffer.write_bytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Reads a value in the host's own byte order. The copy avoids an unaligned access, as values in
// the stream lie at arbitrary offsets. The caller must make sure that sizeof(T) bytes exist from
// there on.
template <class T>
T host_value(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  T v;
  std::memcpy(&v, bytes.data() + at, sizeof(T));
  return v;
}

// Rewrites a recorded stream into the byte order of the other kind of host:
// every multi-byte value reversed, the bits of every byte of a settings set
// mirrored.  It walks the records by the stream format alone.
std::vector<std::uint8_t> in_other_byte_order(const std::vector<std::uint8_t>& in) {
  // The cursor i is shared by all the lambdas below: each one appends to the output and moves i
  // past what it consumed, so the order of the calls is the order of the stream.
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  auto copy = [&](std::size_t n) {
    out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i), in.begin() + static_cast<std::ptrdiff_t>(i + n));
    i += n;
  };
  // A 64-bit 182 on a little-endian host, B6 followed by seven zero bytes, comes out as seven zero
  // bytes followed by B6.
  auto reversed = [&](std::size_t n) {
    for (std::size_t k = n; k > 0; --k) out.push_back(in[i + k - 1]);
    i += n;
  };
  auto mirrored = [&](std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) out.push_back(mirror_byte_bits(in[i + k]));
    i += n;
  };
  // A value below 128 takes one byte; a larger one takes two, high byte first with its top bit
  // set. The bytes 81 2C give 0x8100, masked to 0x0100, then 0x012C, which is 300. The high byte
  // comes first on either kind of host, so the bytes are copied unchanged.
  auto token_value = [&]() {
    std::uint16_t v = in[i];
    if (v & 0x80) {
      v = static_cast<std::uint16_t>(((v << 8) & 0x7FFF) | in[i + 1]);
      copy(2);
    } else {
      copy(1);
    }
    return v;
  };
  auto length64 = [&]() {
    // The value must be fetched before reversed() moves the cursor. It is read in host order, so
    // the input has to be a stream recorded on this host.
    std::int64_t n = host_value<std::int64_t>(in, i);
    reversed(8);
    return n;
  };
  while (i < in.size()) {
    std::uint16_t t = token_value();
    if (t == _GENERICSPECIALTOKEN) {
      std::uint8_t kind = in[i];
      copy(1);
      // A kind with the top bit set is a complete column record, with the column in the low seven
      // bits: 133 means column 5. No payload follows.
      if (kind & 0x80) continue;
      switch (kind) {
        case ST_LOADSETTINGS:
          // The payload is walked by its fixed layout, not by the length just read: 12 values of 4
          // bytes make 48, the sets 120, then 10 single bytes, a 2-byte code page and 2 more
          // bytes, 182 in all. A field added to the recorded settings must be added here too.
          length64();
          for (int k = 0; k < 12; ++k) reversed(4);
          for (std::size_t set_size : {32, 4, 4, 32, 32, 4, 4, 4, 4}) mirrored(set_size);
          copy(10);
          reversed(2);
          copy(2);
          break;
        case ST_LINE:
          reversed(4);
          break;
        case ST_COLUMN:
        case ST_FILEINDEX:
          reversed(2);
          break;
        case ST_LOADMESSAGES:
          // The 64-bit count gives the number of entries; each is a 4-byte message number followed
          // by a 4-byte state.
          for (std::int64_t n = length64(); n > 0; --n) {
            reversed(4);
            reversed(4);
          }
          break;
        default:
          // Without knowing the kind, the length of its payload is unknown too, so the walk cannot
          // find the next record and stops.
          ADD_FAILURE() << "unknown record kind " << int(kind);
          return out;
      }
      continue;
    }
    // Each ordinary token is followed by a second token value, its word; it is present even when
    // it is _NOID.
    token_value();
    switch (t) {
      case _ID:
      case _REALNUMBER:
      case _INTCONST:
      case _CCHAR:
        // The text is stored as a length byte and its characters, so 3 'F' 'o' 'o' copies four
        // bytes. Single bytes have no byte order.
        copy(1 + in[i]);
        break;
      case _CSTRING:
        // length64() runs before copy() is entered, so the cursor already stands on the first
        // character when the text is copied.
        copy(static_cast<std::size_t>(length64()));
        break;
      case _CWSTRING:
      case _CWCHAR:
        // Here the length counts 16-bit units, not bytes, and each unit is reversed on its own.
        for (std::int64_t n = length64(); n > 0; --n) reversed(2);
        break;
      default:
        break;
    }
  }
  return out;
}

// Gives each test a fresh scanner, clean switch state and an empty buffer, with helpers to record
// from a source or from hand-made tokens. Message-state lists made by the helpers are owned here
// and freed in TearDown.
class ScannerRecord : public ScannerFixture {
 protected:
  void SetUp() override {
    ScannerFixture::SetUp();
    use_module();
    reset_localswitch_state();
    init_scanner();
    scanner_record_internal_errors.clear();
    internal_error_hook = capture_internal_error;
    buffer = create<tdynamicarray>(64u);
  }
  void TearDown() override {
    // Replays may have installed lists of their own; the rest is the test's.
    if (scanner != nullptr) {
      while (scanner->replay_depth() > 0) scanner->pop_replay();
    }
    // Both settings must let go of their lists before the nodes are freed below, otherwise they
    // would point to released memory. The replays are popped first because popping brings back the
    // settings from before them, list included.
    current_settings.message_state_changes = nullptr;
    initial_settings.message_state_changes = nullptr;
    for (pmessagestaterecord& list : own_lists) dispose_message_state_list(list);
    free_object(buffer);
    ScannerFixture::TearDown();
    done_scanner();
    reset_localswitch_state();
  }

  // Builds a list in the order of the entries; tail always points to the link to fill next, so no
  // case is needed for the first node. An empty list gives null. The result stays owned by
  // own_lists, so callers must not free it.
  pmessagestaterecord message_list(std::initializer_list<std::pair<std::int32_t, tmsgstate>> entries) {
    pmessagestaterecord head = nullptr;
    pmessagestaterecord* tail = &head;
    for (const auto& e : entries) {
      pmessagestaterecord node = new tmessagestaterecord;
      node->number = e.first;
      node->state = e.second;
      *tail = node;
      tail = &node->next;
    }
    own_lists.push_back(head);
    return head;
  }

  // Records a source file with an include file in it, switch changes and a
  // message-state change on the way; returns the tokens and settings each
  // recorded token carried.
  void record_fixture(std::vector<std::string>& tokens, std::vector<std::string>& settings) {
    // The switches lie between tokens so that settings change during the recording. The 150 spaces
    // put the word "far" in column 151, beyond the 127 that fit the compact column record.
    open("program p; {$R+} x := 1.5e3 + $ff;\n"
         "  s := 'it''s' + #$1F600 + 'c' {$Z+} + #$41;\n" +
         std::string(150, ' ') + "far {$A-}\n"
         "  include here\n"
         "end.");
    // The first token is read before the capture starts. A token is recorded when the next read
    // begins, so this one still gets into the buffer.
    next();
    tokens.push_back(token_dump());
    scanner->begin_token_capture(buffer);
    EXPECT_TRUE(scanner->is_capturing());
    // Each round stores the settings of the token that is already current, then reads the next
    // one. At the end of the source the loop leaves before adding a token, so both vectors have
    // the same length and index i means the same token in each.
    for (int n = 0;; ++n) {
      // The recording takes the settings after the flush that starts the
      // next read.
      if (n == 12) record_pending_message_state(scan_w_unsupported_switch, ms_error);
      // Flushing here makes pending switches visible to settings_dump() before next() records the
      // current token with them.
      flush_pending_switches();
      settings.push_back(settings_dump());
      // The trigger is the plain word "include" in the source, not a directive. The file is pushed
      // while that word is current, so the following tokens come from inc.pp with another file
      // index.
      if (token_upper_text == shortstring("INCLUDE")) push_include("inc.pp", "inner\n  tokens");
      next();
      if (current_token == _EOF) break;
      tokens.push_back(token_dump());
    }
    scanner->end_token_capture();
    EXPECT_FALSE(scanner->is_capturing());
    // The list built up during the recording is kept for TearDown, since expect_replay overwrites
    // the pointer in current_settings.
    own_lists.push_back(current_settings.message_state_changes);
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(tokens.size(), settings.size());
  }

  // Replays the buffer from a different starting state and compares every
  // token with the recording; afterwards the state from before the replay
  // is back.
  void expect_replay(bool swapped, const std::vector<std::string>& tokens,
                     const std::vector<std::string>& settings) {
    // The starting state differs on purpose in packing and message states from the recorded one,
    // so matching dumps have to come from the stream and not from values left over by the
    // recording.
    current_settings = default_settings;
    current_settings.enum_packing = 2;
    current_settings.message_state_changes = message_list({{scan_w_illegal_compiler_directive, ms_off}});
    std::string settings_before = settings_dump();
    current_token = _SEMICOLON;
    std::string token_before = current_token_dump();

    // start_replay already makes the first token current, which is why the loop reads only from
    // the second token on.
    scanner->start_replay(buffer, swapped);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (i > 0) scanner->read_next_token();
      EXPECT_EQ(token_dump(), tokens[i]) << "token " << i;
      EXPECT_EQ(settings_dump(), settings[i]) << "token " << i;
      EXPECT_EQ(position_text(current_file_position), position_text(current_token_position)) << "token " << i;
    }
    // After the last token the replay is still active. It ends only at the following read, which
    // finds the buffer used up and restores the earlier token and settings.
    EXPECT_EQ(scanner->replay_depth(), 1);
    scanner->read_next_token();
    EXPECT_EQ(scanner->replay_depth(), 0);
    EXPECT_EQ(scanner->replay_buffer, nullptr);
    EXPECT_EQ(current_token_dump(), token_before);
    EXPECT_EQ(settings_dump(), settings_before);
  }

  // Records one token with the given texts at a position.
  void record(ttoken token, ttoken id, const char* text, std::int32_t line, std::uint16_t column,
              std::uint16_t file = 1) {
    // Sets the scanner's global token state by hand and records it, without reading any source.
    // All the text variables are filled, and record_token() takes the one that fits the kind; a
    // capture must be running.
    current_token = token;
    current_id_token = id;
    token_original_text = token == _ID ? text : "";
    token_upper_text = upcase_shortstring(shortstring(text));
    string_token_text = text;
    current_token_position.line = line;
    current_token_position.column = column;
    current_token_position.file_index = file;
    scanner->record_token();
  }

  tdynamicarray* buffer = nullptr;
  // Heads of the lists to free in TearDown. A list may be entered only once, or its nodes would be
  // freed twice.
  std::vector<pmessagestaterecord> own_lists;
};

// ---------------------------------------------------------------------------

TEST_F(ScannerRecord, RecordedSourceReplaysIdentically) {
  std::vector<std::string> tokens, settings;
  record_fixture(tokens, settings);
  // The fixture holds what it should: a wide string, a column of 150, a
  // token of the include file, a switch change and the message state.
  ASSERT_GE(tokens.size(), 25u);
  EXPECT_NE(settings.front(), settings.back());
  // The 3 is the numeric value of ms_error, the state set at token 12.
  EXPECT_NE(settings.back().find(std::to_string(scan_w_unsupported_switch) + "=3"), std::string::npos);
  bool wide = false, far_column = false, included = false;
  for (const std::string& t : tokens) {
    // rfind with start 0 tests for a prefix. The character $1F600 does not fit in 16 bits and
    // appears as the pair D83D DE00.
    wide |= t.rfind("WSTR:$D83D$DE00", 0) == 0;
    far_column |= t.find("/3:151") != std::string::npos;
    // Positions print as file/line:column, so "@2/" marks a token from the include file.
    included |= t.find("@2/") != std::string::npos;
  }
  EXPECT_TRUE(wide && far_column && included);

  expect_replay(false, tokens, settings);
  // A buffer replays as often as it is asked to.
  expect_replay(false, tokens, settings);
}

TEST_F(ScannerRecord, StreamOfTheOtherByteOrderReplaysIdentically) {
  std::vector<std::string> tokens, settings;
  record_fixture(tokens, settings);
  std::vector<std::uint8_t> original = bytes_of(*buffer);
  std::vector<std::uint8_t> other = in_other_byte_order(original);
  ASSERT_EQ(other.size(), original.size());
  // Guards the test itself: if the conversion changed nothing, the replay below would not show
  // that swapping works.
  ASSERT_NE(other, original);
  fill(*buffer, other);
  expect_replay(true, tokens, settings);
}

TEST_F(ScannerRecord, RecordLayout) {
  open("");
  // Set before the capture starts, so the first token has exactly one message state to write.
  current_settings.message_state_changes = message_list({{scan_w_unsupported_switch, ms_off}});
  scanner->begin_token_capture(buffer);
  // _IMPLEMENTATION needs two bytes as a token value.
  ASSERT_GE(static_cast<int>(_IMPLEMENTATION), 128);
  record(_ID, _IMPLEMENTATION, "Foo", 3, 5);
  std::vector<std::uint8_t> b = bytes_of(*buffer);

  // The first token carries the complete state: settings, message states,
  // line, column and file index.
  ASSERT_GT(b.size(), 222u);
  EXPECT_EQ(b[0], _GENERICSPECIALTOKEN);
  EXPECT_EQ(b[1], ST_LOADSETTINGS);
  EXPECT_EQ(host_value<std::int64_t>(b, 2), 182);
  std::size_t at = 10 + 182;
  EXPECT_EQ(host_value<std::int32_t>(b, 10), default_settings.alignment.proc_align);
  // The sets start after the twelve 4-byte values, at 48 within the payload.
  EXPECT_EQ(b[10 + 48], current_settings.global_switches.bytes()[0]);
  EXPECT_EQ(host_value<std::uint16_t>(b, at - 4), current_settings.source_code_page);
  const std::vector<std::uint8_t> rest(b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
  std::vector<std::uint8_t> expected = {_GENERICSPECIALTOKEN, ST_LOADMESSAGES};
  // Appends the bytes as they lie in memory, so the expected stream is in host order like the
  // recorded one and the test holds on either kind of host.
  auto append = [&expected](const void* p, std::size_t n) {
    const auto* q = static_cast<const std::uint8_t*>(p);
    expected.insert(expected.end(), q, q + n);
  };
  std::int64_t count = 1;
  std::int32_t number = scan_w_unsupported_switch, state = ms_off, line = 3;
  std::uint16_t file = 1;
  append(&count, 8);
  append(&number, 4);
  append(&state, 4);
  expected.insert(expected.end(), {_GENERICSPECIALTOKEN, ST_LINE});
  append(&line, 4);
  expected.insert(expected.end(), {_GENERICSPECIALTOKEN, 128 + 5, _GENERICSPECIALTOKEN, ST_FILEINDEX});
  append(&file, 2);
  // The word needs two bytes, high byte first with the top bit set. The text keeps its case, as an
  // identifier is recorded from token_original_text.
  expected.insert(expected.end(), {_ID, static_cast<std::uint8_t>((_IMPLEMENTATION >> 8) | 128),
                                   static_cast<std::uint8_t>(_IMPLEMENTATION & 0xFF), 3, 'F', 'o', 'o'});
  EXPECT_EQ(rest, expected);

  // Same line and file: only the column, in its compact form.
  std::size_t mark = b.size();
  record(_SEMICOLON, _NOID, "", 3, 9);
  b = bytes_of(*buffer);
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(mark), b.end()),
            (std::vector<std::uint8_t>{_GENERICSPECIALTOKEN, 128 + 9, _SEMICOLON, _NOID}));

  // A column of 200 takes the 16-bit form; a minus sign leaves an integer.
  mark = b.size();
  record(_INTCONST, _NOID, "-12", 3, 200);
  // The sign is removed from token_upper_text itself, not just from the recorded bytes.
  EXPECT_EQ(token_upper_text.str(), "12");
  b = bytes_of(*buffer);
  std::uint16_t column = 200;
  expected = {_GENERICSPECIALTOKEN, ST_COLUMN};
  append(&column, 2);
  expected.insert(expected.end(), {_INTCONST, _NOID, 2, '1', '2'});
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(mark), b.end()), expected);

  // A changed setting and a new line come before the token; an 8-bit
  // string carries a 64-bit length.
  mark = b.size();
  current_settings.enum_packing = 1;
  record(_CSTRING, _NOID, "ab", 4, 200);
  b = bytes_of(*buffer);
  // Settings take 2 + 8 + 182 bytes, the line record 2 + 4, the two token values 2, the length 8
  // and the text 2. Column 200 is unchanged, so no column record is written.
  ASSERT_EQ(b.size(), mark + 2 + 8 + 182 + 2 + 4 + 2 + 8 + 2);
  EXPECT_EQ(b[mark], _GENERICSPECIALTOKEN);
  EXPECT_EQ(b[mark + 1], ST_LOADSETTINGS);
  EXPECT_EQ(b[mark + 10 + 169], 1);  // enum_packing
  EXPECT_EQ(b[mark + 192 + 1], ST_LINE);
  // 192 bytes of settings, 6 of line record and 2 of token values put the length at offset 200.
  EXPECT_EQ(host_value<std::int64_t>(b, mark + 200), 2);
  scanner->end_token_capture();
}

TEST_F(ScannerRecord, NestedReplayResumesTheOuterOne) {
  open("");
  tdynamicarray* inner = create<tdynamicarray>(64u);
  scanner->begin_token_capture(buffer);
  // The packing value serves as a marker: each group of tokens gets its own, so the steps below
  // show whose settings are in force.
  current_settings.enum_packing = 1;
  record(_ID, _ID, "a1", 1, 1);
  record(_ID, _ID, "a2", 1, 4);
  current_settings.enum_packing = 2;
  record(_ID, _ID, "a3", 2, 1);
  scanner->end_token_capture();
  scanner->begin_token_capture(inner);
  current_settings.enum_packing = 4;
  record(_ID, _ID, "b1", 7, 1);
  record(_ID, _ID, "b2", 7, 4);
  scanner->end_token_capture();

  current_settings.enum_packing = 0;
  current_token = _EOF;
  scanner->start_replay(buffer, false);
  EXPECT_EQ(token_original_text.str(), "a1");
  scanner->read_next_token();
  EXPECT_EQ(token_original_text.str(), "a2");
  // The inner replay starts while a2 is current. When it runs out, a2 comes back with packing 1,
  // and only the read after that goes on to a3.
  scanner->start_replay(inner, false);
  EXPECT_EQ(scanner->replay_depth(), 2);
  struct Step {
    const char* text;
    std::int8_t enum_packing;
    std::int32_t depth;
  } steps[] = {{"b1", 4, 2}, {"b2", 4, 2}, {"a2", 1, 1}, {"a3", 2, 1}};
  for (std::size_t i = 0; i < 4; ++i) {
    if (i > 0) scanner->read_next_token();
    EXPECT_EQ(token_original_text.str(), steps[i].text);
    EXPECT_EQ(current_settings.enum_packing, steps[i].enum_packing) << steps[i].text;
    EXPECT_EQ(scanner->replay_depth(), steps[i].depth) << steps[i].text;
  }
  scanner->read_next_token();
  EXPECT_EQ(current_token, _EOF);
  EXPECT_EQ(current_settings.enum_packing, 0);
  EXPECT_EQ(scanner->replay_depth(), 0);
  // The inner buffer may be freed only here, after its replay has been left.
  free_object(inner);
}

TEST_F(ScannerRecord, SourceReadingGoesOnAfterTheReplay) {
  open("x y\nz");
  scanner->begin_token_capture(buffer);
  record(_ID, _ID, "p", 9, 1);
  record(_ID, _ID, "q", 9, 3);
  scanner->end_token_capture();
  // Reads x from the source after the capture has ended, so x is not recorded and is the token the
  // replay has to bring back.
  next();
  scanner->start_replay(buffer, false);
  std::string seen = current_token_dump();
  for (int i = 0; i < 4; ++i) {
    next();
    seen += " " + current_token_dump() + "@" + position_text(current_token_position);
  }
  // After the replay the token from before it is current again, then the
  // source goes on where it stood.
  EXPECT_EQ(seen, "ID:P ID:Q@1/9:3 ID:X@1/9:3 ID:Y@1/1:3 ID:Z@1/2:1");
}

TEST_F(ScannerRecord, WrongSettingsSizeIsReportedAndTheReplayGoesOn) {
  open("");
  scanner->begin_token_capture(buffer);
  record(_ID, _ID, "p", 1, 1);
  record(_ID, _ID, "q", 1, 3);
  scanner->end_token_capture();
  std::vector<std::uint8_t> b = bytes_of(*buffer);
  // The length field follows the two header bytes. Only the number is changed; the payload keeps
  // its 182 bytes, so the records after it can still be found.
  std::int64_t wrong = 181;
  std::memcpy(b.data() + 2, &wrong, 8);
  fill(*buffer, b);

  comment_hook = capture_every_text;
  all_texts.clear();
  std::int32_t errors = compiler_status.error_count;
  scanner->start_replay(buffer, false);
  EXPECT_EQ(token_original_text.str(), "p");
  scanner->read_next_token();
  EXPECT_EQ(token_original_text.str(), "q");
  // One message for both tokens: q was recorded with unchanged settings and so has no settings
  // record to complain about.
  ASSERT_EQ(all_texts.size(), 1u);
  EXPECT_NE(all_texts[0].find("Wrong size of Settings read-in"), std::string::npos);
  EXPECT_EQ(compiler_status.error_count, errors + 1);
}

TEST_F(ScannerRecord, MisuseIsAnInternalError) {
  open("");
  struct Case {
    std::int32_t code;
    std::function<void(tscannerfile&, tdynamicarray&)> action;
  } cases[] = {
      {200511172, [](tscannerfile& s, tdynamicarray&) { s.begin_token_capture(nullptr); }},
      {200511173,
       [](tscannerfile& s, tdynamicarray& b) {
         // The first call is legal; the second fails because a capture is already running.
         s.begin_token_capture(&b);
         s.begin_token_capture(&b);
       }},
      {200511174, [](tscannerfile& s, tdynamicarray&) { s.end_token_capture(); }},
      {200511175, [](tscannerfile& s, tdynamicarray&) { s.start_replay(nullptr, false); }},
      {200511176, [](tscannerfile& s, tdynamicarray&) { s.record_token(); }},
      {200511177, [](tscannerfile& s, tdynamicarray&) { s.replay_token(); }},
      {2006103010,
       [](tscannerfile& s, tdynamicarray& b) {
         // The record is rejected inside start_replay, since that call reads the first token at
         // once.
         fill(b, {_GENERICSPECIALTOKEN, 5});
         s.start_replay(&b, false);
       }},
  };
  for (const Case& c : cases) {
    scanner_record_internal_errors.clear();
    // The case that captures twice leaves its capture open. Clearing the pointer lets the
    // following cases start with none, which end_token_capture() and record_token() need in order
    // to fail.
    scanner->record_buffer = nullptr;
    EXPECT_THROW(c.action(*scanner, *buffer), ECompilerAbort) << c.code;
    // Comparing the whole list also proves that no second error was raised on the way out.
    EXPECT_EQ(scanner_record_internal_errors, (std::vector<std::int32_t>{c.code})) << c.code;
  }
}

}  // namespace
