// The ar archive writer and reader.
#include "output/owar.h"

#include <cstring>
#include <ctime>

#include "driver/classes/cstreams.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"

namespace qxc {

namespace {

// Builds a static library in memory and reads one back symbol by symbol. Members are appended to
// one array: create_file reserves a blank header, close_file fills it in, and write_symbol ties a
// name to the current header's offset. The writer's destructor joins the parts through
// archive_image and writes the file in one go. The reader loads the whole file, then its symbol
// index and long names; open_file looks a symbol up and narrows the base class's reading window to
// its member. Both sides share the 60-byte header layout, so ar_make_header and read_member_header
// must change together.
constexpr char ar_magic[] = "!<arch>\n";
constexpr std::uint32_t ar_header_size = 60;

// The creation time as the archive's date field has it: the local date and
// time as seconds since 1970, computed from the Julian day with 32-bit
// wrap-around.
std::string ar_creation_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::int64_t year = local.tm_year + 1900;
  const std::int64_t month = local.tm_mon + 1;
  const std::int64_t day = local.tm_mday;
  // The Julian day number of the civil date.
  const std::int64_t a = (14 - month) / 12;
  // Years are counted from March, which puts the leap day at their end: January and February give
  // a = 1 and belong to the year before. For 1970-01-01, y is 6769 and m is 10, and the sum below
  // is 2440588, the day number subtracted after it, so midnight of that day yields 0.
  const std::int64_t y = year + 4800 - a;
  const std::int64_t m = month + 12 * a - 3;
  const std::int64_t julian = day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
  const std::uint32_t seconds = static_cast<std::uint32_t>((julian - 2440588) * 86400 + local.tm_hour * 3600 +
                                                           local.tm_min * 60 + local.tm_sec);
  return std::to_string(seconds);
}

// A header field: the text left-aligned, blanks after it.
void ar_put_field(std::uint8_t* header, std::size_t offset, std::size_t width, const std::string& text) {
  // Longer text is cut without a message, as it would otherwise run into the next field. Nothing
  // is written after a shorter text: the blanks come from ar_make_header.
  const std::size_t n = text.size() < width ? text.size() : width;
  std::memcpy(header + offset, text.data(), n);
}

void ar_make_header(std::uint8_t (&header)[ar_header_size], const std::string& name, const std::string& date,
                    const std::string& owner, const std::string& mode, std::uint32_t size) {
  // The fields write only their own text, so the blanks must be there first. An empty string, as
  // in the "//" header, leaves its field blank.
  std::memset(header, ' ', sizeof header);
  ar_put_field(header, 0, 16, name);
  ar_put_field(header, 16, 12, date);
  ar_put_field(header, 28, 6, owner);
  ar_put_field(header, 34, 6, owner);
  ar_put_field(header, 40, 8, mode);
  // The modulo keeps the number to nine digits, within the ten columns of the field.
  ar_put_field(header, 48, 10, std::to_string(size % 1000000000u));
  header[58] = '`';
  header[59] = '\n';
}

// High byte first whatever the machine's own order: 80 becomes 0, 0, 0, 80.
void ar_append_u32_big_endian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

// ---------------------------------------------------------------------------
// Writer.

tarobjectwriter::tarobjectwriter(const std::string& name)
    : archive_name(name.size() > 255 ? name.substr(0, 255) : name),
      member_data(create<tdynamicarray>(65536)),
      symbol_offsets(create<tdynamicarray>(4096)),
      symbol_names(create<tdynamicarray>(8192)),
      long_names(create<tdynamicarray>(4096)),
      creation_time(ar_creation_time()) {}

// Members have to be closed by now: the image takes member_data as it stands, and an unclosed
// member would still have its zeroed header.
tarobjectwriter::~tarobjectwriter() {
  if (current_error_count() == 0) {
    const std::vector<std::uint8_t> image = archive_image();
    std::FILE* f = std::fopen(archive_name.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok) {
      ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
      // fclose comes before ok in the condition so that the file is closed after a failed write
      // too; a failure while closing counts as well.
      ok = std::fclose(f) == 0 && ok;
    }
    if (!ok) emit_message1(exec_e_cant_create_archive_file, archive_name);
  }
  free_object(member_data);
  free_object(symbol_offsets);
  free_object(symbol_names);
  free_object(long_names);
}

// Joins the blocks of a chunked array into one run of bytes, taking just the used part of each
// block.
std::vector<std::uint8_t> tarobjectwriter::contents_of(const tdynamicarray& data) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(data.total_size());
  for (const tdynamicblock* block = data.first_block; block != nullptr; block = block->next)
    bytes.insert(bytes.end(), block->data(), block->data() + block->used);
  return bytes;
}

bool tarobjectwriter::create_file(const std::string& name) {
  // Either kind of slash ends the directory part: "out/a.o" becomes the member "a.o".
  const std::size_t slash = name.find_last_of("/\\");
  member_name = slash == std::string::npos ? name : name.substr(slash + 1);
  // The header's offset within member_data, not yet within the archive: archive_image adds the
  // length of what precedes the members.
  member_start = member_data->total_size();
  member_data->seek_to(member_start);
  static const std::uint8_t blank_header[ar_header_size] = {};
  // Reserves the header's place, since the size is known only when the member is closed.
  member_data->write_bytes(blank_header, ar_header_size);
  object_size = 0;
  is_open = true;
  return true;
}

// Appends to the member array and leaves the base class's buffer and stream unused. The base's
// write_zeros and write_dynamic_array end up here too, because they call the virtual write.
void tarobjectwriter::write(const void* bytes, std::uint32_t length) {
  member_data->write_bytes(bytes, length);
  object_size += length;
  file_size += length;
}

void tarobjectwriter::close_file() {
  if (!is_open) return;
  // The padding comes before the end is taken, so the header's size includes it: an object of 5
  // bytes is recorded as 6. It also puts the next header at an even offset.
  if ((member_data->total_size() & 1) != 0) {
    const std::uint8_t zero = 0;
    member_data->write_bytes(&zero, 1);
  }
  std::string name_field = member_name + "/";
  // The slash counts, so 15 characters still fit. A longer name goes to the table and the field
  // holds its byte offset there: the first gets "/0", and if it has 17 characters it takes 19
  // bytes with its "/\n", so the next gets "/19".
  if (name_field.size() > 16) {
    name_field = "/" + std::to_string(long_names->total_size());
    long_names->seek_to(long_names->total_size());
    long_names->write_bytes(member_name.data(), static_cast<std::uint32_t>(member_name.size()));
    long_names->write_bytes("/\n", 2);
  }
  std::uint8_t header[ar_header_size];
  const std::uint32_t end = member_data->total_size();
  ar_make_header(header, name_field, creation_time, "42", "644", end - member_start - ar_header_size);
  // Goes back to the reserved place, then to the end again; otherwise the position would stay
  // right after the header, on the member's data.
  member_data->seek_to(member_start);
  member_data->write_bytes(header, ar_header_size);
  member_data->seek_to(end);
  is_open = false;
  object_size = 0;
}

// Adds one entry to each of two parallel lists, where the n-th offset belongs to the n-th name. It
// records member_start, so it must be called after create_file for the defining member and before
// the next one. Duplicates are not filtered here.
void tarobjectwriter::write_symbol(const shortstring& name) {
  symbol_offsets->seek_to(symbol_offsets->total_size());
  symbol_offsets->write_bytes(&member_start, sizeof member_start);
  symbol_names->seek_to(symbol_names->total_size());
  symbol_names->write_bytes(name.data(), name.length());
  const std::uint8_t zero = 0;
  symbol_names->write_bytes(&zero, 1);
}

// Lays out the magic, the symbol index, the long names and the members, in that order. An empty
// index or name table is left out together with its header.
std::vector<std::uint8_t> tarobjectwriter::archive_image() const {
  std::vector<std::uint8_t> image(ar_magic, ar_magic + 8);
  const std::vector<std::uint8_t> offsets = contents_of(*symbol_offsets);
  const std::vector<std::uint8_t> names = contents_of(*symbol_names);
  std::vector<std::uint8_t> long_table = contents_of(*long_names);
  if ((long_table.size() & 1) != 0) long_table.push_back(0);
  const std::uint32_t count = static_cast<std::uint32_t>(offsets.size() / 4);
  // The symbol index, padded to an even length: the padding byte counts in
  // the offsets of the members after it.
  std::uint32_t index_size = 4 + 4 * count + static_cast<std::uint32_t>(names.size());
  index_size += index_size & 1;
  // The stored offsets count from the first member, so its place must be known before the index is
  // written. One symbol "foo" gives an index of 4 + 4 + 4 = 12 bytes and first_member = 8 + 60 +
  // 12 = 80; for "ab" the 11 bytes are padded to the same 12.
  std::uint32_t first_member = 8;
  if (count > 0) first_member += ar_header_size + index_size;
  if (!long_table.empty()) first_member += ar_header_size + static_cast<std::uint32_t>(long_table.size());
  std::uint8_t header[ar_header_size];
  if (count > 0) {
    ar_make_header(header, "/", creation_time, "0", "0", index_size);
    image.insert(image.end(), header, header + ar_header_size);
    ar_append_u32_big_endian(image, count);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t offset;
      std::memcpy(&offset, offsets.data() + 4 * i, 4);
      ar_append_u32_big_endian(image, offset + first_member);
    }
    image.insert(image.end(), names.begin(), names.end());
    // Must pad in the same case as the rounding of index_size above, or the offsets just written
    // would miss their headers by one.
    if (((4 + 4 * count + names.size()) & 1) != 0) image.push_back(0);
  }
  if (!long_table.empty()) {
    ar_make_header(header, "//", "", "", "", static_cast<std::uint32_t>(long_table.size()));
    image.insert(image.end(), header, header + ar_header_size);
    image.insert(image.end(), long_table.begin(), long_table.end());
  }
  const std::vector<std::uint8_t> members = contents_of(*member_data);
  image.insert(image.end(), members.begin(), members.end());
  return image;
}

namespace {
tobjectwriter* construct_archive_writer(const std::string& file_name) {
  return create<tarobjectwriter>(file_name);
}
}  // namespace

const tobjectwriter_class tarobjectwriter_record = {tarobjectwriter::static_class(), &construct_archive_writer};

// ---------------------------------------------------------------------------
// Reader.

tarobjectreader::tarobjectreader(const std::string& file_name, bool failure_allowed)
    : symbols(create<TKZHashObjectList>(true)) {
  // The qualified call is needed: this class's own open_file takes a symbol name, not a file name.
  if (!tobjectreader::open_file(file_name)) return;
  read_archive(failure_allowed);
}

tarobjectreader::tarobjectreader(std::vector<std::uint8_t> contents, const std::string& file_name,
                                 bool failure_allowed)
    : symbols(create<TKZHashObjectList>(true)) {
  take_contents(std::move(contents), file_name);
  read_archive(failure_allowed);
}

tarobjectreader::~tarobjectreader() { free_object(symbols); }

// The magic alone decides about archive; an error in the index is reported but does not reset it.
// A file without the magic stays loaded and can be read whole through the base operations.
void tarobjectreader::read_archive(bool failure_allowed) {
  archive = file_length >= 8 && std::memcmp(buffer.data(), ar_magic, 8) == 0;
  if (archive)
    read_symbol_index();
  else if (!failure_allowed)
    report_message_text(vl_error, "Not a ar file, illegal magic: " + file_name);
  read_position = 0;
}

// A bad long-name index is reported and leaves the name empty, but only a bad offset or size makes
// the result false.
bool tarobjectreader::read_member_header(std::int64_t offset, std::string& name, std::int32_t& size) {
  name.clear();
  size = 0;
  std::uint8_t header[ar_header_size];
  // Calculated in 64 bits, so a file shorter than a header gives a negative limit and no offset
  // passes.
  if (offset < 0 || offset > file_length - static_cast<std::int64_t>(ar_header_size)) {
    report_message_text(vl_error, "Invalid ar member size in " + display_name());
    return false;
  }
  std::memcpy(header, buffer.data() + offset, ar_header_size);
  // The name: the field up to the first blank.
  std::string field;
  for (int i = 0; i < 16 && header[i] != ' '; ++i) field += static_cast<char>(header[i]);
  // A slash and digits, such as "/19", give an offset into the long-name table, where the name
  // runs up to the line feed.
  if (field.size() >= 2 && field[0] == '/' && field[1] >= '0' && field[1] <= '9') {
    std::int64_t index = 0;
    for (std::size_t i = 1; i < field.size() && field[i] >= '0' && field[i] <= '9' && index < 0x7FFFFFFF; ++i)
      index = index * 10 + (field[i] - '0');
    if (index < 0 || index >= static_cast<std::int64_t>(long_name_table.size())) {
      report_message_text(vl_error, "Invalid ar member lfn name index in " + display_name());
      field.clear();
    } else {
      field.clear();
      for (std::size_t i = static_cast<std::size_t>(index); i < long_name_table.size() && long_name_table[i] != '\n';
           ++i)
        field += static_cast<char>(long_name_table[i]);
    }
  }
  // Drops the slash that ends a name. The index's "/" thus becomes empty and the table's "//"
  // becomes "/", which read_symbol_index tests for.
  if (!field.empty() && field.back() == '/') field.pop_back();
  name = field;
  // The size: the decimal digits up to the first blank.
  std::int64_t value = 0;
  for (int i = 48; i < 58 && header[i] >= '0' && header[i] <= '9'; ++i) value = value * 10 + (header[i] - '0');
  // An empty member is refused like one that runs past the end of the file. The upper bound also
  // makes the value fit the 32-bit size.
  if (value < 1 || value > file_length - offset - static_cast<std::int64_t>(ar_header_size)) {
    report_message_text(vl_error, "Invalid ar member size in " + display_name());
    return false;
  }
  size = static_cast<std::int32_t>(value);
  return true;
}

bool tarobjectreader::read_symbol_index() {
  auto illegal = [this] {
    report_message_text(vl_error, "Illegal symtable in ar file " + display_name());
    return false;
  };
  std::string name;
  std::int32_t size = 0;
  if (!read_member_header(8, name, size)) return false;
  const std::int64_t start = 8 + ar_header_size;
  if (size < 4) return illegal();
  const std::uint8_t* p = buffer.data() + start;
  const std::uint32_t count = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                              (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
  // What remains for the names after the count and the offsets: size 12 with one symbol leaves 4
  // bytes. In 64 bits, a count too large for the member gives a negative number instead of
  // wrapping.
  const std::int64_t names_length = static_cast<std::int64_t>(size) - 4 * static_cast<std::int64_t>(count) - 4;
  if (names_length < 0) return illegal();
  const std::uint8_t* offsets = p + 4;
  const std::uint8_t* names = offsets + 4 * static_cast<std::int64_t>(count);
  std::int64_t at = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string symbol;
    while (at < names_length && names[at] != 0) symbol += static_cast<char>(names[at++]);
    // Each name needs its terminating zero inside the member; symbols entered before the failure
    // stay in the list.
    if (at >= names_length) return illegal();
    ++at;
    const std::uint8_t* o = offsets + 4 * i;
    const std::uint32_t offset = (std::uint32_t{o[0]} << 24) | (std::uint32_t{o[1]} << 16) |
                                 (std::uint32_t{o[2]} << 8) | std::uint32_t{o[3]};
    // The first of several equal names wins. A name too long for a shortstring is passed over,
    // while its offset is still stepped past by the loop.
    if (symbol.size() <= 255 && symbols->find_by_name(shortstring(symbol)) == nullptr)
      create<TArSymbol>(symbols, shortstring(symbol), offset);
  }
  // The long-name member follows when there is one.
  const std::int64_t next = start + size + (size & 1);
  // The text is compared before the header is read, because an ordinary member here is no error
  // and must not be reported as one.
  if (next + static_cast<std::int64_t>(ar_header_size) <= file_length &&
      std::memcmp(buffer.data() + next, "// ", 3) == 0 && read_member_header(next, name, size) && name == "/") {
    const std::uint8_t* table = buffer.data() + next + ar_header_size;
    long_name_table.assign(table, table + size);
  }
  return true;
}

std::string tarobjectreader::display_name() const {
  if (member_size > 0 || !member_name.empty()) return file_name + "(" + member_name + ")";
  return file_name;
}

std::int32_t tarobjectreader::position() const { return read_position - member_start; }

bool tarobjectreader::is_archive() const { return archive; }

bool tarobjectreader::open_file(const std::string& symbol_name) {
  if (symbol_name.size() > 255) return false;
  auto* symbol = static_cast<TArSymbol*>(symbols->find_by_name(shortstring(symbol_name)));
  if (symbol == nullptr) return false;
  // The old member is left first, so a failure below leaves no member current.
  close_file();
  std::string name;
  std::int32_t size = 0;
  if (!read_member_header(symbol->member_offset, name, size)) return false;
  member_name = name;
  // Data starts after the header. read_member_header has checked that header and data lie inside
  // the file, so the 32-bit sums hold.
  member_start = static_cast<std::int32_t>(symbol->member_offset + ar_header_size);
  member_size = size;
  read_position = member_start;
  read_end = member_start + member_size;
  return true;
}

// Unlike the base version this keeps the file's bytes, so another symbol can be opened next. The
// window is the whole file again.
void tarobjectreader::close_file() {
  member_start = 0;
  member_size = 0;
  member_name.clear();
  read_position = 0;
  read_end = file_length;
}

// The offset just past the last byte is allowed. With no member open member_start is 0, and
// offsets count from the start of the file.
bool tarobjectreader::seek(std::int64_t offset) {
  if (offset < 0 || offset > read_end - member_start) return false;
  read_position = static_cast<std::int32_t>(member_start + offset);
  return true;
}

namespace {
tobjectreader* construct_archive_reader(const std::string& file_name, bool failure_allowed) {
  return create<tarobjectreader>(file_name, failure_allowed);
}
}  // namespace

const tobjectreader_class tarobjectreader_record = {tarobjectreader::static_class(), &construct_archive_reader};

}  // namespace qxc
