#include "TavoFormat/GenBase.h"

#include <cstring>

#include "Unicode/QLVUnicode.h"

namespace {

constexpr uint32_t kMainHeaderLength = 208;
constexpr uint32_t kFormatVersion = 4;
constexpr uint32_t kUtf8TrailingRoom = 6;  // up to 5 overlap bytes + the count
constexpr uint32_t kPlaceholderChars = 8;
constexpr char kHref[] = "###HREF###";
constexpr uint32_t kHrefLength = 10;

void put_be16(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value);
}

void put_be32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
}

// Bytes of one digit in the encoding (digits are one unit everywhere).
uint32_t unit_size(String::EEncoding encoding) {
  return encoding == String::ENC_UTF16 ? 2 : 1;
}

// Position of the first "###" in text[from, length), or length.
uint32_t find_hashes(const char* text, uint32_t from, uint32_t length) {
  for (uint32_t i = from; i + 3 <= length; ++i) {
    if (text[i] == '#' && text[i + 1] == '#' && text[i + 2] == '#') return i;
  }
  return length;
}

}  // namespace

GenBase::GenBase() : placeholder_("00000000", String::ENC_ASCII7) {}

GenBase::~GenBase() {
  close();
}

void GenBase::fail() {
  failed_ = true;
}

void GenBase::drop_database() {
  release_record_in_pdb(false);
  database_.reset();
  failed_ = true;
}

void GenBase::release_record_in_pdb(bool changed) {
  if (current_ == nullptr) return;
  current_->Unlock();
  if (database_) database_->ReleaseRecord(current_, changed);
  current_ = nullptr;
  current_data_ = nullptr;
}

void GenBase::close() {
  release_record_in_pdb(false);
  database_.reset();
}

std::unique_ptr<PalmDatabase> GenBase::detach() {
  release_record_in_pdb(false);
  return std::move(database_);
}

int GenBase::generate_begin(const char* name, uint32_t title_space, String::EEncoding encoding) {
  if (name == nullptr) return 1;
  close();
  failed_ = false;
  used_ = 0;
  completed_ = 0;
  anchors_.empty();
  database_ =
      PalmDatabase::access_database(name, in_memory_ ? kAccessInMemory : kAccessNewFile,
                                    f_four_char_code("TAVO"), f_four_char_code("BOOK"), nullptr);
  if (!database_) return 1;
  encoding_ = encoding;
  record_capacity_ = kTextPerRecord + (encoding == String::ENC_UTF8 ? kUtf8TrailingRoom : 0);
  placeholder_ = String("00000000", String::ENC_ASCII7);
  if (!placeholder_.convert(encoding) || placeholder_.get_error() != 0 ||
      placeholder_.nb_bytes() != kPlaceholderChars * unit_size(encoding)) {
    drop_database();
    return 1;
  }
  PalmRecord* record0 =
      title_space <= 0xFFFF ? database_->NewRecord(0, title_space + kTitleOffset) : nullptr;
  if (record0 == nullptr) {
    drop_database();
    return 1;
  }
  database_->ReleaseRecord(record0, true);
  current_ = database_->NewRecord(1, record_capacity_);
  current_data_ = current_ ? current_->LockWrite(true) : nullptr;
  if (current_data_ == nullptr) {
    drop_database();
    return 1;
  }
  return 0;
}

void GenBase::add_new_record(uint32_t capacity) {
  if (!database_) return fail();
  current_ = database_->NewRecord(database_->RecordsCount(), capacity);
  current_data_ = current_ ? current_->LockWrite(true) : nullptr;
  if (current_data_ == nullptr) return drop_database();
  used_ = 0;
  ++completed_;
}

bool GenBase::end_current_record() {
  if (current_ == nullptr || !database_) return false;
  const uint16_t number = current_->GetIndex();
  release_record_in_pdb(true);
  return database_->ResizeRecord(number, used_);
}

void GenBase::write_to_rec(const unsigned char* data, uint32_t length) {
  if (data == nullptr || length == 0 || failed_) return;
  if (!database_ || current_data_ == nullptr) return fail();
  while (length >= text_per_record_ - used_) {
    const uint32_t room = text_per_record_ - used_;
    std::memcpy(current_data_ + used_, data, room);
    used_ += room;
    data += room;
    length -= room;
    if (encoding_ == String::ENC_UTF8) add_trailing_bytes(data, length);
    if (!end_current_record()) return drop_database();
    add_new_record(record_capacity_);
    if (failed_) return;
  }
  std::memcpy(current_data_ + used_, data, length);
  used_ += length;
}

// Multibyte trailing entry, at the end of a full UTF-8 record:
//
//   offset        size  meaning
//   4096          n     the bytes of the cut character that follow the
//                       boundary (also the first n bytes of the next record)
//   4096 + n      1     n & 0x0F
//
// When the input ends inside the cut character, only the bytes that exist
// are copied (n counts those).
void GenBase::add_trailing_bytes(const unsigned char* rest, uint32_t rest_length) {
  uint32_t n = 0;
  for (uint32_t k = 1; k <= 5 && k <= used_; ++k) {
    uint8_t window[6];
    uint32_t size = 0;
    for (uint32_t i = used_ - k; i < used_ && size < 6; ++i) window[size++] = current_data_[i];
    for (uint32_t i = 0; i < rest_length && size < 6; ++i) window[size++] = rest[i];
    uint32_t code = 0;
    QLVUnicode::read_char_utf8(window, size, code);
    if (code == 0) continue;
    const uint32_t char_size = QLVUnicode::size_char_utf8(code);
    if (char_size > k) n = char_size - k;
    break;
  }
  if (n > rest_length) n = rest_length;
  std::memcpy(current_data_ + used_, rest, n);
  current_data_[used_ + n] = static_cast<uint8_t>(n & 0x0F);
  used_ += n + 1;
}

uint32_t GenBase::encode_number(uint32_t number, unsigned char* out) const {
  char digits[10];
  uint32_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  const uint32_t unit = unit_size(encoding_);
  for (uint32_t i = 0; i < count; ++i) {
    const char16_t c = static_cast<char16_t>(digits[count - 1 - i]);
    if (unit == 2) {
      std::memcpy(out + 2 * i, &c, 2);
    } else {
      out[i] = static_cast<unsigned char>(c);
    }
  }
  return count * unit;
}

uint32_t GenBase::value_text(const SValue& value, const unsigned char*& bytes,
                             unsigned char* digits) const {
  if (value.data != nullptr) {
    bytes = reinterpret_cast<const unsigned char*>(value.data);
    return value.length;
  }
  bytes = digits;
  if (value.length == kUnknown) return 0;
  return encode_number(value.length, digits);
}

void GenBase::template_write(const char* text, uint32_t length, const char* v1, uint32_t l1,
                             const char* v2, uint32_t l2, const char* v3, uint32_t l3,
                             const char* v4, uint32_t l4, const char* v5, uint32_t l5,
                             const char* v6, uint32_t l6, const char* v7, uint32_t l7) {
  if (text == nullptr || length == 0 || failed_) return fail();
  const SValue values[7] = {{v1, l1}, {v2, l2}, {v3, l3}, {v4, l4}, {v5, l5}, {v6, l6}, {v7, l7}};
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  uint32_t from = 0;
  for (uint32_t v = 0; !failed_; ++v) {
    const SValue current = v < 7 ? values[v] : SValue{};
    const uint32_t start = find_hashes(text, from, length);
    const uint32_t close = start < length ? find_hashes(text, start + 1, length) : length;
    if (close >= length) {
      write_to_rec(bytes + from, length - from);
      if (current.data != nullptr || current.length != 0) fail();
      return;
    }
    const uint32_t end = close + 3;
    write_to_rec(bytes + from, start - from);
    if (end - start == kHrefLength && std::memcmp(text + start, kHref, kHrefLength) == 0) {
      template_write_href(current.length, get_current_generation_pos());
      write_to_rec(placeholder_.to_bytes(), placeholder_.nb_bytes());
    } else {
      unsigned char digits[20];
      const unsigned char* value = nullptr;
      const uint32_t n = value_text(current, value, digits);
      write_to_rec(value, n);
    }
    from = end;
  }
}

void GenBase::template_write_anchor(uint32_t id) {
  if (failed_) return;
  const uint32_t position = get_current_generation_pos();
  bool found = false;
  for (uint32_t i = 0; i < anchors_.get_count(); ++i) {
    SAnchor& entry = anchors_[i];
    if (entry.id != id) continue;
    found = true;
    if (entry.target_position != kUnknown) return fail();
    entry.target_position = position;
  }
  if (!found && anchors_.push(SAnchor{kUnknown, id, position}) == CombTable::kNoIndex) fail();
}

void GenBase::template_write_href(uint32_t id, uint32_t link_position) {
  if (failed_) return;
  for (uint32_t i = 0; i < anchors_.get_count(); ++i) {
    SAnchor& entry = anchors_[i];
    if (entry.id == id && entry.link_position == kUnknown) {
      entry.link_position = link_position;
      return;
    }
  }
  if (anchors_.push(SAnchor{link_position, id, kUnknown}) == CombTable::kNoIndex) fail();
}

bool GenBase::patch_text(uint32_t position, const unsigned char* bytes, uint32_t length,
                         PalmRecord*& held) {
  while (length > 0) {
    const uint32_t number = position / kTextPerRecord + 1;
    const uint32_t offset = position % kTextPerRecord;
    if (number > 0xFFFF) return false;
    if (held == nullptr || held->GetIndex() != number) {
      if (held != nullptr) database_->ReleaseRecord(held, true);
      held = database_->GetRecord(static_cast<uint16_t>(number), true);
      if (held == nullptr) return false;
    }
    uint8_t* data = held->LockWrite(true);
    const uint32_t size = held->GetSize();
    const uint32_t text_end = size < kTextPerRecord ? size : kTextPerRecord;
    if (data == nullptr || offset >= text_end) return false;
    const uint32_t n = length < text_end - offset ? length : text_end - offset;
    std::memcpy(data + offset, bytes, n);
    held->Unlock();
    bytes += n;
    length -= n;
    position += n;
  }
  return true;
}

// A link whose target is unknown (its anchor was never written), or whose
// target needs more than eight digits, keeps its "00000000": writing more
// digits than the placeholder holds would overwrite the text before it.
void GenBase::update_anchor_list() {
  if (!database_) return;
  const uint32_t unit = unit_size(encoding_);
  PalmRecord* held = nullptr;
  for (uint32_t i = 0; i < anchors_.get_count(); ++i) {
    const SAnchor& entry = anchors_[i];
    if (entry.link_position == kUnknown || entry.target_position == kUnknown) continue;
    unsigned char digits[20];
    const uint32_t n = encode_number(entry.target_position, digits);
    if (n > kPlaceholderChars * unit) continue;
    const uint64_t start =
        static_cast<uint64_t>(entry.link_position) + kPlaceholderChars * unit - n;
    if (start + n > get_current_generation_pos() ||
        !patch_text(static_cast<uint32_t>(start), digits, n, held)) {
      fail();
      break;
    }
  }
  if (held != nullptr) database_->ReleaseRecord(held, true);
}

// Quotes, apostrophes, backslashes and percent signs are ASCII, so the
// text is escaped as UTF-8, where they never occur inside another
// character, and converted back to in's encoding.
void GenBase::java_html_encode(const String& in, String& out, bool escape_percent) {
  String text(in);
  const String::EEncoding encoding = in.get_encoding();
  out.empty();
  out.set_encoding(String::ENC_UTF8);
  if (!text.convert(String::ENC_UTF8) ||
      !out.allocate_bytes(text.nb_bytes() + text.nb_bytes() / 2)) {
    out.set_error(String::kErrMemory);
    return;
  }
  const unsigned char* bytes = text.to_bytes();
  uint32_t from = 0;
  bool ok = true;
  for (uint32_t i = 0; i < text.nb_bytes() && ok; ++i) {
    const char* escape = nullptr;
    switch (bytes[i]) {
      case '"':
        escape = "\\&quot;";
        break;
      case '\'':
        escape = "\\'";
        break;
      case '\\':
        escape = "\\\\";
        break;
      case '%':
        escape = escape_percent ? "%25" : nullptr;
        break;
      default:
        break;
    }
    if (escape == nullptr) continue;
    ok = out.concat(bytes + from, i - from, String::ENC_UTF8) &&
         out.concat(escape, static_cast<uint32_t>(std::strlen(escape)), String::ENC_UTF8);
    from = i + 1;
  }
  ok = ok && out.concat(bytes + from, text.nb_bytes() - from, String::ENC_UTF8);
  if (!ok || (encoding != String::ENC_NONE && !out.convert(encoding)))
    out.set_error(String::kErrMemory);
}

int GenBase::generate_end(uint32_t type, uint32_t, uint32_t unique_id, const char* title,
                          uint32_t title_length) {
  if (!database_ || current_ == nullptr || current_data_ == nullptr) {
    drop_database();
    return 1;
  }
  const uint16_t last = current_->GetIndex();
  const uint32_t text_length = get_current_generation_pos();
  // The reader takes the last byte of every UTF-8 text record as the count
  // of a multibyte overlap, so the last record gets an empty one too;
  // without it the reader would cut up to 15 bytes of text.
  if (encoding_ == String::ENC_UTF8) current_data_[used_++] = 0;
  if (!end_current_record()) {
    drop_database();
    return 1;
  }
  update_anchor_list();
  if (unique_id == kUnknown) unique_id = random_.next_number();
  return update_header(last, text_length, 0, type, unique_id, title, title_length, 0);
}

// Record 0 of a generated book (big-endian):
//
//   offset  size  value
//   0       2     compression (1, none)
//   2       2     0
//   4       4     text length
//   8       2     text record count
//   10      2     text record size 4096
//   12      4     0
//   16      4     "TAVO"
//   20      4     main header length 208
//   24      4     type
//   28      4     text encoding (code page)
//   32      4     unique id
//   36      4     format version 4
//   40..76  10x4  0xFFFFFFFF (no default or extra indexes)
//   80      4     0
//   84      4     full title offset 224, 0xFFFFFFFF without title
//   88      4     full title length
//   92      4     language
//   96      8     0
//   104     4     1
//   108     4     first embedded record
//   112     52    0
//   164     4     0xFFFFFFFF
//   168     4     0xFFFFFFFF
//   172     20    0
//   192     4     0xFFFFFFFF
//   196     4     1
//   200     24    0
//   224     n     title bytes
int GenBase::update_header(uint16_t text_record_count, uint32_t text_length,
                           uint16_t first_embedded_record, uint32_t type, uint32_t unique_id,
                           const char* title, uint32_t title_length, uint32_t language) {
  PalmRecord* record0 = failed_ || !database_ ? nullptr : database_->GetRecord(0, true);
  uint8_t* p = record0 ? record0->LockWrite(true) : nullptr;
  if (title == nullptr) title_length = 0;
  if (p == nullptr || record0->GetSize() < kTitleOffset ||
      title_length > record0->GetSize() - kTitleOffset) {
    if (record0 != nullptr) database_->ReleaseRecord(record0, false);
    drop_database();
    return 1;
  }
  std::memset(p, 0, record0->GetSize());
  put_be16(p + 0, compression_);
  put_be32(p + 4, text_length);
  put_be16(p + 8, text_record_count);
  put_be16(p + 10, kTextPerRecord);
  std::memcpy(p + 16, "TAVO", 4);
  put_be32(p + 20, kMainHeaderLength);
  put_be32(p + 24, type);
  put_be32(p + 28, static_cast<uint32_t>(encoding_));
  put_be32(p + 32, unique_id);
  put_be32(p + 36, kFormatVersion);
  for (uint32_t offset = 40; offset <= 76; offset += 4) put_be32(p + offset, 0xFFFFFFFF);
  put_be32(p + 84, title_length != 0 ? kTitleOffset : 0xFFFFFFFF);
  put_be32(p + 88, title_length);
  put_be32(p + 92, language);
  put_be32(p + 104, 1);
  put_be32(p + 108, first_embedded_record);
  put_be32(p + 164, 0xFFFFFFFF);
  put_be32(p + 168, 0xFFFFFFFF);
  put_be32(p + 192, 0xFFFFFFFF);
  put_be32(p + 196, 1);
  if (title_length != 0) std::memcpy(p + kTitleOffset, title, title_length);
  record0->Unlock();
  database_->ReleaseRecord(record0, true);
  return 0;
}
