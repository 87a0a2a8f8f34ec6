// Token recording and replay: the scanner writes the tokens of a declaration
// with the settings, message states and positions in force into a byte
// buffer, and later reads them back instead of the source, also from a
// buffer written with the other byte order.
#include <cstring>
#include <vector>

#include "driver/classes/cclasses.h"
#include "driver/messageout.h"
#include "driver/utilroutines.h"
#include "scanner/scanner.h"

namespace qxc {

namespace {

// last_recorded_message_states points here from begin_token_capture until
// the first token is recorded: that token gets the complete state in front.
tmessagestaterecord nothing_recorded_yet;

// The message-state lists that replays created; the settings of a replay
// point to them until the replay ends.
std::vector<pmessagestaterecord> replayed_message_states;

// The fields of the settings that the recording compares (all before
// message_state_changes).
bool same_recorded_settings(const tsettings& a, const tsettings& b) {
  // The message-state list is left out because record_token tracks it separately, so a change
  // there alone does not cost a new settings block. A field missing from this comparison could
  // change between two tokens without a new block being written.
  return a.alignment == b.alignment && a.global_switches == b.global_switches &&
         a.target_switches == b.target_switches && a.module_switches == b.module_switches &&
         a.local_switches == b.local_switches && a.mode_switches == b.mode_switches &&
         a.optimizer_switches == b.optimizer_switches && a.wpo_generate_switches == b.wpo_generate_switches &&
         a.wpo_use_switches == b.wpo_use_switches && a.debug_switches == b.debug_switches &&
         a.set_packing == b.set_packing && a.enum_packing == b.enum_packing &&
         a.record_packing == b.record_packing && a.max_fpu_registers == b.max_fpu_registers &&
         a.cpu_type == b.cpu_type && a.optimize_cpu_type == b.optimize_cpu_type &&
         a.asm_cpu_type == b.asm_cpu_type && a.fpu_type == b.fpu_type && a.asm_mode == b.asm_mode &&
         a.interface_type == b.interface_type && a.default_calling_convention == b.default_calling_convention &&
         a.source_code_page == b.source_code_page && a.min_float_const_precision == b.min_float_const_precision &&
         a.disable_directory_cache == b.disable_directory_cache;
}

// Works on a byte copy made with memcpy, so T has to be a trivially copyable type. The 16-bit
// value 0x0102 comes back as 0x0201.
template <class T>
T byte_reversed(T v) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  // Swaps pairs from the outside inwards. Running over the full size instead of half would swap
  // each pair twice and give the value back unchanged.
  for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
    unsigned char t = b[i];
    b[i] = b[sizeof(T) - 1 - i];
    b[sizeof(T) - 1 - i] = t;
  }
  std::memcpy(&v, b, sizeof(T));
  return v;
}

// The index is the field's place in the recorded settings block. This table and the one in
// set_alignment_field must keep the same order, or a replay would put a value into a different
// field. Valid indexes are 0 to 11; there is no range check.
std::int32_t alignment_field(const talignmentinfo& a, int i) {
  const std::int32_t fields[12] = {a.proc_align,      a.loop_align,      a.jump_align,       a.const_align_min,
                                   a.const_align_max, a.var_align_min,   a.var_align_max,    a.local_align_min,
                                   a.local_align_max, a.record_align_min, a.record_align_max, a.max_c_record_align};
  return fields[i];
}

// Holds pointers rather than values, so that the store below reaches the caller's record.
void set_alignment_field(talignmentinfo& a, int i, std::int32_t v) {
  std::int32_t* fields[12] = {&a.proc_align,      &a.loop_align,      &a.jump_align,       &a.const_align_min,
                              &a.const_align_max, &a.var_align_min,   &a.var_align_max,    &a.local_align_min,
                              &a.local_align_max, &a.record_align_min, &a.record_align_max, &a.max_c_record_align};
  *fields[i] = v;
}

}  // namespace

// ---------------------------------------------------------------------------

treplaystack::treplaystack(ttoken token, ttoken id_token, const shortstring& original_text,
                           const shortstring& upper_text, const std::string& string_text,
                           const _tcompilerwidestring* wide_text, const tsettings& settings,
                           tdynamicarray* replay_buffer, bool replay_needs_swapping, treplaystack* below)
    : token(token),
      id_token(id_token),
      original_text(original_text),
      upper_text(upper_text),
      string_text(string_text),
      wide_text(nullptr),
      settings(settings),
      replay_buffer(replay_buffer),
      replay_needs_swapping(replay_needs_swapping),
      below(below) {
  // The entry needs a string object of its own: replayed wide tokens are read into the scanner's
  // existing object, which would overwrite a merely shared one. The parameter hides the member,
  // hence this->. With a null source the string is still created, so the restore can copy from it
  // without a test.
  widestring_create(this->wide_text);
  if (wide_text != nullptr) widestring_copy_to(wide_text, this->wide_text);
}

treplaystack::~treplaystack() { widestring_free(wide_text); }

// A replay that ends leaves its lists in the vector, so they are freed here and not in
// replay_token. Call this when no settings still in use point to one of them. Clearing the vector
// keeps a second call from disposing the same lists again.
void release_replayed_message_states() {
  for (pmessagestaterecord& list : replayed_message_states) dispose_message_state_list(list);
  replayed_message_states.clear();
}

// ---------------------------------------------------------------------------
// Recording.

void tscannerfile::begin_token_capture(tdynamicarray* buffer) {
  // Captures do not nest: a second begin before end_token_capture is an internal error, as is a
  // null buffer.
  if (buffer == nullptr) report_internal_error(200511172);
  if (record_buffer != nullptr) report_internal_error(200511173);
  record_buffer = buffer;
  last_recorded_settings = tsettings{};
  // A null pointer could not serve as the marker, because null is a valid, empty message-state
  // list.
  last_recorded_message_states = &nothing_recorded_yet;
  // These zeros do not decide what the first token writes. A real position may also be 0, so
  // record_token tests its `first` flag as well.
  last_recorded_line = 0;
  last_recorded_column = 0;
  last_recorded_file_index = 0;
}

// Just detaches the buffer; it is neither freed nor rewound here. start_replay does the seek to
// the beginning itself.
void tscannerfile::end_token_capture() {
  if (record_buffer == nullptr) report_internal_error(200511174);
  record_buffer = nullptr;
}

bool tscannerfile::is_capturing() const { return record_buffer != nullptr; }

// Writes only what changed since the previous token, each change as a _GENERICSPECIALTOKEN, a kind
// byte and its data, and then the token itself. A second token on the same line at column 12, with
// the same settings, messages and file, is preceded by just the marker and the byte 140.
void tscannerfile::record_token() {
  if (record_buffer == nullptr) report_internal_error(200511176);
  // Kept in a variable because the message-state step below overwrites the marker, while the line,
  // column and file steps still need to know that this is the first token.
  bool first = last_recorded_message_states == &nothing_recorded_yet;

  if (first || !same_recorded_settings(current_settings, last_recorded_settings)) {
    write_token_value(_GENERICSPECIALTOKEN);
    write_uint8(ST_LOADSETTINGS);
    write_settings();
    last_recorded_settings = current_settings;
  }

  // Compares list heads, not contents. For the first token even a null list differs from the
  // marker, so a count of 0 is written and the replay starts with an empty list instead of the one
  // in force where it is started.
  if (current_settings.message_state_changes != last_recorded_message_states) {
    write_token_value(_GENERICSPECIALTOKEN);
    write_uint8(ST_LOADMESSAGES);
    std::int64_t count = 0;
    // The count has to precede the nodes in the stream, so the list is walked once to count and
    // once to write. The second walk keeps the list's order.
    for (pmessagestaterecord node = current_settings.message_state_changes; node != nullptr; node = node->next) {
      if (count == INT64_MAX) report_internal_error(2011090401);
      ++count;
    }
    write_int64(count);
    for (pmessagestaterecord node = current_settings.message_state_changes; node != nullptr; node = node->next) {
      write_int32(node->number);
      write_int32(static_cast<std::int32_t>(node->state));
    }
    last_recorded_message_states = current_settings.message_state_changes;
  }

  const tfileposinfo& pos = current_token_position;
  if (first || pos.line != last_recorded_line) {
    write_token_value(_GENERICSPECIALTOKEN);
    write_uint8(ST_LINE);
    write_int32(pos.line);
    last_recorded_line = pos.line;
  }
  if (first || pos.column != last_recorded_column) {
    write_token_value(_GENERICSPECIALTOKEN);
    // Small columns share the kind byte: 5 becomes 133 and 127 becomes 255, while 128 and above
    // need ST_COLUMN and two more bytes. The replay tests the top bit first, so the ST_ codes must
    // stay below 128.
    if (pos.column < 128) {
      write_uint8(static_cast<std::uint8_t>(128 + pos.column));
    } else {
      write_uint8(ST_COLUMN);
      write_uint16(pos.column);
    }
    last_recorded_column = pos.column;
  }
  if (first || pos.file_index != last_recorded_file_index) {
    write_token_value(_GENERICSPECIALTOKEN);
    write_uint8(ST_FILEINDEX);
    write_uint16(pos.file_index);
    last_recorded_file_index = pos.file_index;
  }

  write_token_value(current_token);
  // Written for every token, identifier or not, because replay_token reads a second token value
  // unconditionally.
  write_token_value(current_id_token);
  switch (current_token) {
    case _ID:
      // One length byte limits the text to 255 characters. The upper-case form is not stored; the
      // replay derives it again from the original spelling.
      write_uint8(static_cast<std::uint8_t>(token_original_text.length()));
      write_bytes(token_original_text.data(), static_cast<std::uint32_t>(token_original_text.length()));
      break;
    case _INTCONST:
      // A sign the parser folded into the text is not part of the token.
      if (token_upper_text.length() > 0 && token_upper_text[1] == '-') token_upper_text.erase(1, 1);
      // The erase above changes the scanner's own token_upper_text, not a copy: after "-12" has
      // been recorded, the current token's text is "12" as well.
      [[fallthrough]];
    case _REALNUMBER:
    case _CCHAR:
      write_uint8(static_cast<std::uint8_t>(token_upper_text.length()));
      write_bytes(token_upper_text.data(), static_cast<std::uint32_t>(token_upper_text.length()));
      break;
    case _CSTRING:
      // String constants may be longer than 255 characters, so their length takes eight bytes
      // instead of one.
      write_int64(static_cast<std::int64_t>(string_token_text.size()));
      write_bytes(string_token_text.data(), static_cast<std::uint32_t>(string_token_text.size()));
      break;
    case _CWSTRING:
    case _CWCHAR: {
      std::int64_t n = widestring_unit_count(wide_token_text);
      write_int64(n);
      // Written unit by unit, not as one block, so that a reader with the other byte order can
      // swap each 16-bit unit.
      for (std::int64_t i = 0; i < n; ++i) write_uint16(widestring_unit_at(wide_token_text, i));
      break;
    }
    // Any other token is complete with its two token values; the matching default in replay_token
    // reads nothing more.
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Replay.

void tscannerfile::start_replay(tdynamicarray* buffer, bool needs_swapping) {
  // Saves the whole token state on replay_stack before switching buffers, so a replay may begin
  // while another is running. The buffer must outlive its replay; this code does not free it.
  if (buffer == nullptr) report_internal_error(200511175);
  replay_stack = create<treplaystack>(current_token, current_id_token, token_original_text, token_upper_text,
                                      string_token_text, wide_token_text, current_settings, replay_buffer,
                                      replay_needs_swapping, replay_stack);
  // Has to be taken before the seek below: if the same buffer is started again from within its own
  // replay, that seek would lose the outer position.
  if (replay_buffer != nullptr) replay_stack->replay_position = replay_buffer->position;
  if (input_file != nullptr && read_pointer != nullptr && read_pointer > buffer_base) {
    // The current character is read again when the replay ends.
    --read_pointer;
    // Remembered per entry, because the step is skipped without input or at the start of the
    // buffer. The read_char at the end of the replay must run just when a step was made.
    replay_stack->input_stepped_back = true;
  }
  replay_buffer = buffer;
  replay_needs_swapping = needs_swapping;
  buffer->seek_to(0);
  // Loads the first token, so on return the current token is already a recorded one. With an empty
  // buffer this call ends the replay at once and restores the saved state.
  replay_token();
}

void tscannerfile::replay_token() {
  // Applies state entries until a real token turns up, loads that one token and returns. When the
  // buffer is used up it restores the state saved by start_replay, so the current token is then
  // the one that was current before the replay, not a new one from the source.
  if (replay_buffer == nullptr) report_internal_error(200511177);
  while (replay_buffer->position < replay_buffer->total_size()) {
    ttoken t = read_token_value();
    if (t == _GENERICSPECIALTOKEN) {
      std::uint8_t kind = read_uint8();
      // The column is in the low seven bits: the byte 140 gives column 12.
      if (kind & 0x80) {
        current_token_position.column = static_cast<std::uint16_t>(kind & 0x7F);
      } else {
        switch (kind) {
          case ST_LOADSETTINGS:
            // Settings and message lists do not move the position, so they skip the update of
            // current_file_position that follows the switch.
            read_settings();
            continue;
          case ST_LINE:
            current_token_position.line = read_int32();
            break;
          case ST_COLUMN:
            current_token_position.column = read_uint16();
            break;
          case ST_FILEINDEX:
            current_token_position.file_index = read_uint16();
            break;
          case ST_LOADMESSAGES: {
            std::int64_t count = read_int64();
            pmessagestaterecord list = nullptr;
            pmessagestaterecord* tail = &list;
            // The second condition stops at the end of the buffer, so a count larger than the data
            // left does not go on creating nodes.
            for (std::int64_t i = 0; i < count && replay_buffer->position < replay_buffer->total_size(); ++i) {
              pmessagestaterecord node = new tmessagestaterecord;
              node->number = read_int32();
              node->state = static_cast<tmsgstate>(read_int32());
              *tail = node;
              // Appending through the tail pointer keeps the recorded order without walking the
              // list for each node.
              tail = &node->next;
            }
            // The list replaced here is not freed: it either belongs to the settings saved on the
            // replay stack or is already held in replayed_message_states.
            current_settings.message_state_changes = list;
            if (list != nullptr) replayed_message_states.push_back(list);
            continue;
          }
          default:
            // The length of an unknown entry cannot be told, so there is no way to skip it and go
            // on.
            report_internal_error(2006103010);
        }
      }
      // Reached after a line, column or file entry, so current_file_position follows each part of
      // the position as it is read.
      current_file_position = current_token_position;
      continue;
    }

    current_token = t;
    current_id_token = read_token_value();
    switch (t) {
      case _ID: {
        std::uint8_t n = read_uint8();
        token_original_text.set_length(n);
        read_bytes(token_original_text.data(), n);
        token_upper_text = upcase_shortstring(token_original_text);
        break;
      }
      case _REALNUMBER:
      case _INTCONST:
      case _CCHAR: {
        std::uint8_t n = read_uint8();
        token_upper_text.set_length(n);
        read_bytes(token_upper_text.data(), n);
        // Cleared so that the spelling of an earlier identifier does not stay attached to a number
        // or character.
        token_original_text.set_length(0);
        break;
      }
      case _CSTRING: {
        std::int64_t n = read_int64();
        // Sized first because the bytes are read straight into the string's storage.
        string_token_text.assign(static_cast<std::size_t>(n), '\0');
        read_bytes(string_token_text.data(), static_cast<std::uint32_t>(n));
        token_original_text.set_length(0);
        token_upper_text.set_length(0);
        break;
      }
      case _CWSTRING:
      case _CWCHAR: {
        std::int64_t n = read_int64();
        // The scanner may not have met a wide string yet, in which case there is no object to read
        // into.
        if (wide_token_text == nullptr) widestring_create(wide_token_text);
        widestring_resize(wide_token_text, n);
        for (std::int64_t i = 0; i < n; ++i) wide_token_text->units[i] = read_uint16();
        token_original_text.set_length(0);
        token_upper_text.set_length(0);
        string_token_text.clear();
        break;
      }
      default:
        break;
    }
    return;
  }

  // The buffer is at its end: back to the state before the replay.
  treplaystack* entry = replay_stack;
  // pop_replay leaves replay_buffer set, so the stack can be empty here while a buffer is still in
  // use. Nothing is left to restore then, and the replay just stops.
  if (entry == nullptr) {
    replay_buffer = nullptr;
    replay_needs_swapping = false;
    return;
  }
  current_token = entry->token;
  current_id_token = entry->id_token;
  token_original_text = entry->original_text;
  token_upper_text = entry->upper_text;
  string_token_text = entry->string_text;
  if (wide_token_text == nullptr) widestring_create(wide_token_text);
  // A copy, not a handover of the pointer: pop_replay deletes the entry, whose destructor frees
  // its wide string.
  widestring_copy_to(entry->wide_text, wide_token_text);
  replay_buffer = entry->replay_buffer;
  // An interrupted outer replay goes on at the token after the one restored here.
  if (replay_buffer != nullptr) replay_buffer->seek_to(entry->replay_position);
  replay_needs_swapping = entry->replay_needs_swapping;
  current_settings = entry->settings;
  // Read before pop_replay, which frees the entry. read_char comes last and takes again the
  // character that start_replay stepped back over.
  bool stepped_back = entry->input_stepped_back;
  pop_replay();
  if (stepped_back) read_char();
}

// Drops the top entry without restoring anything from it; replay_token copies the saved state back
// before calling this. The entry is unlinked before it is freed, so replay_stack does not point to
// freed memory.
void tscannerfile::pop_replay() {
  treplaystack* entry = replay_stack;
  if (entry == nullptr) return;
  replay_stack = entry->below;
  free_object(entry);
}

std::int32_t tscannerfile::replay_depth() const {
  std::int32_t n = 0;
  for (treplaystack* e = replay_stack; e != nullptr; e = e->below) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// Typed writers and readers.  Values are written in the byte order of this
// compiler's host; a buffer of the other byte order is read with swapping.

void tscannerfile::write_token_value(ttoken t) {
  // Values below 128 take one byte; larger ones take two, high byte first, with the top bit of the
  // first as the mark. 300 (0x012C) becomes 129, 44. The byte order is fixed by the shifts, so a
  // replay needs no swapping here. The scheme has room for values up to 32767.
  std::uint16_t v = static_cast<std::uint16_t>(t);
  if (v < 128) {
    write_uint8(static_cast<std::uint8_t>(v));
  } else {
    write_uint8(static_cast<std::uint8_t>((v >> 8) | 128));
    write_uint8(static_cast<std::uint8_t>(v & 0xFF));
  }
}

void tscannerfile::write_int64(std::int64_t v) { write_bytes(&v, 8); }
void tscannerfile::write_int32(std::int32_t v) { write_bytes(&v, 4); }
void tscannerfile::write_uint32(std::uint32_t v) { write_bytes(&v, 4); }
void tscannerfile::write_uint16(std::uint16_t v) { write_bytes(&v, 2); }
void tscannerfile::write_uint8(std::uint8_t v) { write_bytes(&v, 1); }
// All writers end here and none checks record_buffer, so they may be used only between
// begin_token_capture and end_token_capture.
void tscannerfile::write_bytes(const void* data, std::uint32_t count) { record_buffer->write_bytes(data, count); }

ttoken tscannerfile::read_token_value() {
  std::uint8_t first = read_uint8();
  if ((first & 0x80) == 0) return static_cast<ttoken>(first);
  // The mask removes the two-byte mark: 129, 44 gives 0x8100, then 0x0100, and with the low byte
  // 0x012C, which is 300.
  std::uint16_t v = static_cast<std::uint16_t>(((first << 8) & 0x7FFF) | read_uint8());
  return static_cast<ttoken>(v);
}

std::int64_t tscannerfile::read_int64() {
  std::int64_t v = 0;
  read_bytes(&v, 8);
  // The flag belongs to the running replay; start_replay and the end of a replay change it
  // together with the buffer, so nested buffers may differ in byte order.
  return replay_needs_swapping ? byte_reversed(v) : v;
}

std::int32_t tscannerfile::read_int32() {
  std::int32_t v = 0;
  read_bytes(&v, 4);
  return replay_needs_swapping ? byte_reversed(v) : v;
}

std::uint32_t tscannerfile::read_uint32() {
  std::uint32_t v = 0;
  read_bytes(&v, 4);
  return replay_needs_swapping ? byte_reversed(v) : v;
}

std::uint16_t tscannerfile::read_uint16() {
  std::uint16_t v = 0;
  read_bytes(&v, 2);
  return replay_needs_swapping ? byte_reversed(v) : v;
}

std::uint8_t tscannerfile::read_uint8() {
  std::uint8_t v = 0;
  read_bytes(&v, 1);
  return v;
}

void tscannerfile::read_bytes(void* data, std::uint32_t count) {
  std::uint32_t got = replay_buffer->read_bytes(data, count);
  // A truncated buffer reads as zeros.
  if (got < count) std::memset(static_cast<unsigned char*>(data) + got, 0, count - got);
}

// ---------------------------------------------------------------------------
// The settings block.

void tscannerfile::write_settings() {
  // The fields have no tags, so read_settings must take them in exactly this order and with these
  // widths. Any change here needs the same change there.
  const tsettings& s = current_settings;
  std::uint32_t size_position = record_buffer->position;
  // Reserves room for the size, which is filled in after the fields are written. It counts the
  // bytes after itself: 48 for alignments, 120 for switch sets and 14 for the rest, 182 in all.
  write_int64(0);
  std::uint32_t start = record_buffer->position;
  for (int i = 0; i < 12; ++i) write_int32(alignment_field(s.alignment, i));
  write_bytes(s.global_switches.bytes(), 32);
  write_bytes(s.target_switches.bytes(), 4);
  write_bytes(s.module_switches.bytes(), 4);
  write_bytes(s.local_switches.bytes(), 32);
  write_bytes(s.mode_switches.bytes(), 32);
  write_bytes(s.optimizer_switches.bytes(), 4);
  write_bytes(s.wpo_generate_switches.bytes(), 4);
  write_bytes(s.wpo_use_switches.bytes(), 4);
  write_bytes(s.debug_switches.bytes(), 4);
  write_uint8(static_cast<std::uint8_t>(s.set_packing));
  write_uint8(static_cast<std::uint8_t>(s.enum_packing));
  write_uint8(static_cast<std::uint8_t>(s.record_packing));
  write_uint8(static_cast<std::uint8_t>(s.max_fpu_registers));
  write_uint8(static_cast<std::uint8_t>(s.cpu_type));
  write_uint8(static_cast<std::uint8_t>(s.optimize_cpu_type));
  write_uint8(static_cast<std::uint8_t>(s.fpu_type));
  write_uint8(static_cast<std::uint8_t>(s.asm_mode));
  write_uint8(static_cast<std::uint8_t>(s.interface_type));
  write_uint8(static_cast<std::uint8_t>(s.default_calling_convention));
  write_uint16(s.source_code_page);
  write_uint8(static_cast<std::uint8_t>(s.min_float_const_precision));
  write_uint8(s.disable_directory_cache ? 1 : 0);
  std::uint32_t end = record_buffer->position;
  record_buffer->seek_to(size_position);
  write_int64(static_cast<std::int64_t>(end - start));
  // Back to the end; otherwise the next write would overwrite the start of the block just
  // recorded.
  record_buffer->seek_to(end);
}

void tscannerfile::read_settings() {
  // Reads directly into the settings in force and leaves message_state_changes alone, since that
  // list has its own entry. The former settings return from the replay stack when the replay ends.
  tsettings& s = current_settings;
  std::int64_t size = read_int64();
  std::uint32_t start = replay_buffer->position;
  // Sets are byte arrays, so their bytes keep their order; with swapping it is the bits inside
  // each byte that are reversed, turning 0x01 into 0x80.
  auto read_set = [this](std::uint8_t* bytes, std::uint32_t n) {
    read_bytes(bytes, n);
    if (replay_needs_swapping)
      for (std::uint32_t i = 0; i < n; ++i) bytes[i] = mirror_byte_bits(bytes[i]);
  };
  for (int i = 0; i < 12; ++i) set_alignment_field(s.alignment, i, read_int32());
  read_set(s.global_switches.bytes(), 32);
  read_set(s.target_switches.bytes(), 4);
  read_set(s.module_switches.bytes(), 4);
  read_set(s.local_switches.bytes(), 32);
  read_set(s.mode_switches.bytes(), 32);
  read_set(s.optimizer_switches.bytes(), 4);
  read_set(s.wpo_generate_switches.bytes(), 4);
  read_set(s.wpo_use_switches.bytes(), 4);
  read_set(s.debug_switches.bytes(), 4);
  // The cast through int8_t brings back negative values: -1 is written as 255 and read as -1
  // again.
  s.set_packing = static_cast<std::int8_t>(read_uint8());
  s.enum_packing = static_cast<std::int8_t>(read_uint8());
  s.record_packing = static_cast<std::int8_t>(read_uint8());
  s.max_fpu_registers = static_cast<std::int8_t>(read_uint8());
  s.cpu_type = static_cast<tcputype>(read_uint8());
  s.optimize_cpu_type = static_cast<tcputype>(read_uint8());
  s.fpu_type = static_cast<tfputype>(read_uint8());
  s.asm_mode = static_cast<tasmmode>(read_uint8());
  s.interface_type = static_cast<tinterfacetypes>(read_uint8());
  s.default_calling_convention = static_cast<tproccalloption>(read_uint8());
  s.source_code_page = read_uint16();
  s.min_float_const_precision = static_cast<tfloattype>(read_uint8());
  s.disable_directory_cache = read_uint8() != 0;
  // The size does not bound the reading; it is compared afterwards. On a mismatch an error is
  // reported, the values read stay in force and reading goes on from the current position.
  if (static_cast<std::int64_t>(replay_buffer->position - start) != size)
    report_message_text(vl_error, "Wrong size of Settings read-in");
}

}  // namespace qxc
