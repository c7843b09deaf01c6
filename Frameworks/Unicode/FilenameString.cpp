// FilenameString: selecting the parts of a path, canonizing, joining and
// relativizing paths, and safe file names.
//
// Two ways of reading the text are used. Selections that take arbitrary
// separators or count characters read with the String's character reader.
// Canonizing, joining and relativizing look only for "/" and ".", which are
// ASCII: in every encoding a String can read by character they are one code
// unit (a byte, or a 16-bit unit for UTF-16) that no other character
// contains, so those scan code units, forwards and backwards, which keeps
// them linear in the length of the path and finds "/" exactly where the
// file system does.
#include "Unicode/FilenameString.h"

#include <cstring>

#include "Foundation/CrcComputer.h"
#include "Unicode/QLVUnicode.h"

namespace {

constexpr uint32_t kSlash = '/';
constexpr uint32_t kDot = '.';

// Steps through the characters of a String from a byte position, with a
// reading state of its own; the String's cursor is never moved. Reading
// problems go to the Error given.
class CharWalker {
 public:
  // from = -1: from the first character; otherwise the character at that
  // byte position is the first one read.
  CharWalker(const String& text, int32_t from, Error& err) : text_(text), err_(err), pos_(from) {
    first_at_pos_ = from >= 0;
  }

  // Moves to the next character; false at the end of the text (and for a
  // String without encoding, whose characters cannot be read).
  bool next() {
    const int32_t used = static_cast<int32_t>(text_.nb_bytes());
    if (text_.get_type() == String::ST_NONE) {
      text_.read_next_char(nullptr, pos_, len_, err_);  // records the error
      return false;
    }
    if (first_at_pos_) {
      first_at_pos_ = false;
      if (pos_ >= used) return false;
      len_ = 0;
      value_ = text_.read_current_char(pos_, len_, err_);
    } else {
      value_ = text_.read_next_char(nullptr, pos_, len_, err_);
    }
    return pos_ >= 0 && pos_ < used;
  }

  uint32_t value() const { return value_; }
  uint32_t pos() const { return static_cast<uint32_t>(pos_); }
  // Byte position just after the current character.
  uint32_t end() const {
    uint32_t size = 1;
    if (text_.get_type() == String::ST_UTF16)
      size = 2;
    else if (text_.get_type() == String::ST_MULTI_BYTE && len_ > 0)
      size = len_;
    const uint32_t e = pos() + size;
    return e < text_.nb_bytes() ? e : text_.nb_bytes();
  }

 private:
  const String& text_;
  Error& err_;
  int32_t pos_;
  uint8_t len_ = 0;
  uint32_t value_ = 0;
  bool first_at_pos_;
};

// ---- Code-unit scanning (see the file comment) ------------------------------------------

uint32_t unit_size(const String& s) {
  return s.get_type() == String::ST_UTF16 ? 2 : 1;
}

// The code unit at byte pos equals the ASCII character c.
bool unit_is(const String& s, uint32_t pos, uint32_t c) {
  const uint32_t u = unit_size(s);
  if (!s.get_buffer() || uint64_t{pos} + u > s.nb_bytes()) return false;
  if (u == 1) return s.get_buffer()[pos] == c;
  uint16_t unit;
  std::memcpy(&unit, s.get_buffer() + pos, 2);
  return unit == c;
}

// Byte position of the last "/" that starts before end, or -1.
int64_t last_separator(const String& s, uint32_t end) {
  const uint32_t u = unit_size(s);
  for (uint32_t pos = end - end % u; pos >= u;) {
    pos -= u;
    if (unit_is(s, pos, kSlash)) return pos;
  }
  return -1;
}

// The bytes [start, end) are exactly `dots` dots (1: ".", 2: "..").
bool is_dots(const String& s, uint32_t start, uint32_t end, uint32_t dots) {
  const uint32_t u = unit_size(s);
  if (end - start != dots * u) return false;
  for (uint32_t i = 0; i < dots; ++i)
    if (!unit_is(s, start + i * u, kDot)) return false;
  return true;
}

// End of the component that starts at byte pos: the next "/" or the end.
uint32_t component_end(const String& s, uint32_t pos, uint32_t end) {
  const uint32_t u = unit_size(s);
  while (pos + u <= end && !unit_is(s, pos, kSlash)) pos += u;
  return pos + u <= end ? pos : end;
}

// Shortens the text to n bytes and selects all of it.
void truncate_to(String& s, uint32_t n) {
  StringSelector sel = s.get_selector();
  sel.start = 0;
  sel.end = n;
  s.set_selector(sel);
  s.crop_end_to_selected();
  s.select_all();
}

// Takes one folder off the path held in bytes [0, end) of s, which is
// empty or ends with a "/" when with_slash is set. Returns false when the
// ".." cannot be absorbed and must be kept: the path is relative and empty
// or ends in "..". At the root of an absolute path the ".." is absorbed
// without change. A "." is removed and the step applies to what precedes
// it.
bool go_up(const String& s, uint32_t& end, bool absolute, bool with_slash) {
  const uint32_t u = unit_size(s);
  for (;;) {
    const uint32_t root = absolute ? (with_slash ? u : 0) : 0;
    if (end <= root) return absolute;
    const uint32_t name_end = with_slash ? end - u : end;
    const int64_t sep = last_separator(s, name_end);
    const uint32_t name_start = sep < 0 ? 0 : static_cast<uint32_t>(sep) + u;
    if (is_dots(s, name_start, name_end, 2)) return false;
    const bool was_dot = is_dots(s, name_start, name_end, 1);
    end = with_slash ? name_start : (sep < 0 ? 0 : static_cast<uint32_t>(sep));
    if (!was_dot) return true;
  }
}

// True when the text begins with the ASCII text (letters compared without
// case).
bool begins_with_ascii(const String& s, const char* text) {
  Error local;
  CharWalker walk(s, -1, local);
  for (; *text; ++text) {
    if (!walk.next()) return false;
    uint32_t c = walk.value();
    if (c >= 'A' && c <= 'Z') c += 32;
    if (c != static_cast<unsigned char>(*text)) return false;
  }
  return true;
}

}  // namespace

// ---- Selections --------------------------------------------------------------------------

void FilenameString::select_stuff(uint32_t sep1, uint32_t sep2, bool take_after,
                                  bool skip_separator, int32_t max_chars) {
  const StringSelector saved = get_selector();
  CharWalker walk(*this, saved.cursor < 0 ? -1 : saved.cursor, *this);
  bool found = false;
  uint32_t found_pos = 0;
  uint32_t found_end = 0;
  for (int32_t count = 0; (max_chars < 0 || count < max_chars) && walk.next(); ++count) {
    if (walk.value() == sep1 || walk.value() == sep2) {
      found = true;
      found_pos = walk.pos();
      found_end = walk.end();
    }
  }
  StringSelector sel = saved;
  uint32_t boundary = sel.end < nb_bytes() ? sel.end : nb_bytes();
  if (found) {
    boundary = skip_separator ? found_end : found_pos;
    sel.start = 0;
    sel.end = boundary;
  }
  if (take_after) {
    sel.start = boundary;
    sel.end = nb_bytes();
  }
  set_selector(sel);
  reset_warning_ok();
}

void FilenameString::select_path(bool include_separator) {
  reset();
  select_stuff(kSeparator, kSeparator, false, include_separator);
}

void FilenameString::select_suffix(bool include_dot) {
  reset();
  select_stuff(kSeparator, kSeparator, true, true);
  set_cursor(static_cast<int32_t>(get_selection_start()), 0);
  select_stuff(kSuffixMark, kSuffixMark, true, !include_dot);
  set_cursor(-1, 1);
}

void FilenameString::select_filename(bool whole_path, bool keep_suffix) {
  reset();
  select_stuff(kSeparator, kSeparator, true, true);
  const uint32_t name_start = get_selection_start();
  uint32_t start = whole_path ? 0 : name_start;
  uint32_t end = nb_bytes();
  if (!keep_suffix) {
    set_cursor(static_cast<int32_t>(name_start), 0);
    select_stuff(kSuffixMark, kSuffixMark, true, false);
    end = get_selection_start();
  }
  StringSelector sel;
  sel.start = start;
  sel.end = end;
  sel.cursor = -1;
  sel.char_length = 1;
  set_selector(sel);
}

void FilenameString::select_root_path() {
  reset();
  Error local;
  CharWalker walk(*this, -1, local);
  uint32_t end = nb_bytes();
  if (walk.next()) {
    while (walk.next()) {
      if (walk.value() == kSeparator) {
        end = walk.end();
        break;
      }
    }
  }
  StringSelector sel = get_selector();
  sel.start = 0;
  sel.end = end;
  set_selector(sel);
}

void FilenameString::select_win_root_path() {
  StringSelector sel = get_selector();
  const uint32_t start = sel.start < nb_bytes() ? sel.start : nb_bytes();
  Error local;
  CharWalker walk(*this, static_cast<int32_t>(start), local);
  uint32_t values[3] = {0, 0, 0};
  uint32_t ends[3] = {start, start, start};
  uint32_t n = 0;
  while (n < 3 && walk.next()) {
    values[n] = walk.value();
    ends[n++] = walk.end();
  }
  uint32_t end = start;  // empty unless a root is found
  if (!(n >= 2 && values[0] == kSeparator && values[1] == kSeparator)) {
    if (n >= 2 && values[1] == kDriveMark) {
      if (n == 2)
        end = ends[1];
      else if (values[2] == kSeparator)
        end = ends[2];
    }
  } else {
    // Network root: up to the fourth "/", or the whole text when it has
    // exactly three and does not end with one.
    CharWalker all(*this, static_cast<int32_t>(start), local);
    uint32_t slashes = 0;
    bool last_is_slash = false;
    bool fourth = false;
    while (!fourth && all.next()) {
      last_is_slash = all.value() == kSeparator;
      if (last_is_slash && ++slashes == 4) {
        fourth = true;
        end = all.pos();
      }
    }
    if (!fourth && slashes == 3 && !last_is_slash) end = nb_bytes();
  }
  sel.start = start;
  sel.end = end;
  set_selector(sel);
}

void FilenameString::select_all_but_trailing_separator() {
  reset();
  const uint32_t u = unit_size(*this);
  StringSelector sel = get_selector();
  sel.end = nb_bytes();
  if (sel.end >= u && unit_is(*this, sel.end - u, kSlash)) sel.end -= u;
  set_selector(sel);
}

void FilenameString::crop_trailing_separator() {
  select_all_but_trailing_separator();
  truncate_to(*this, get_selection_end());
}

// ---- Editing -----------------------------------------------------------------------------

void FilenameString::replace_suffix(const String& new_suffix) {
  select_suffix(true);
  if (selected_empty()) {  // no "." in the last component
    reset();
    select_all();
    return;
  }
  const uint32_t suffix_start = get_selection_start() + unit_size(*this);
  truncate_to(*this, suffix_start);
  if (new_suffix.get_encoding() == get_encoding())
    concat(new_suffix);
  else
    concatc(new_suffix);
  select_all();
}

void FilenameString::canonize_path() {
  reset();
  const uint32_t used = nb_bytes();
  const uint32_t u = unit_size(*this);
  unsigned char* bytes = to_bytes();
  if (!bytes || used == 0) {
    select_all();
    return;
  }
  // The result is written over the text it is made from: it never grows
  // ahead of the component being read.
  const bool absolute = unit_is(*this, 0, kSlash);
  uint32_t write = u;
  if (!absolute) {
    // A relative path keeps its first component as it is.
    select_root_path();
    write = get_selection_end();
  }
  for (uint32_t read = write; read < used;) {
    const uint32_t end = component_end(*this, read, used);
    const uint32_t next = end < used ? end + u : used;
    bool keep = true;
    if (end == read || is_dots(*this, read, end, 1)) {
      keep = false;
    } else if (is_dots(*this, read, end, 2)) {
      keep = !go_up(*this, write, absolute, true);
    }
    if (keep) {
      std::memmove(bytes + write, bytes + read, next - read);
      write += next - read;
    }
    read = next;
  }
  truncate_to(*this, write);
}

int FilenameString::compose(const String& relative, bool base_is_file) {
  reset();
  String rel(relative);  // its selected text
  if (rel.get_error() != 0) {
    set_error(rel.get_error());
    return 0;
  }
  const uint32_t u = unit_size(*this);
  const bool absolute = unit_is(*this, 0, kSlash);
  uint32_t base_end = nb_bytes();
  if (base_is_file) {
    const int64_t sep = last_separator(*this, base_end);
    base_end = sep < 0 ? 0 : static_cast<uint32_t>(sep);
  } else if (base_end >= u && unit_is(*this, base_end - u, kSlash)) {
    base_end -= u;
  }

  // Leading "../" steps go up from the base; those that nothing absorbs
  // (a relative base used up, or ending in "..") stay in the relative part.
  const uint32_t ru = unit_size(rel);
  const uint32_t rel_used = rel.nb_bytes();
  uint32_t start = 0;
  while (is_dots(rel, start, component_end(rel, start, rel_used), 2)) {
    if (!go_up(*this, base_end, absolute, false)) break;
    start = start + 2 * ru < rel_used ? start + 3 * ru : rel_used;
  }
  while (start + 2 * ru <= rel_used && unit_is(rel, start, kDot) &&
         unit_is(rel, start + ru, kSlash))
    start += 2 * ru;

  truncate_to(*this, base_end);
  if (base_end > 0 || absolute) concat(kSeparator);
  StringSelector sel = rel.get_selector();
  sel.start = start < rel_used ? start : rel_used;
  sel.end = rel_used;
  rel.set_selector(sel);
  // The result keeps this encoding; a base without one takes the relative's.
  if (get_encoding() == ENC_NONE || rel.get_encoding() == get_encoding())
    concat(rel);
  else
    concatc(rel);
  select_all();
  return 0;
}

// ---- Static helpers ----------------------------------------------------------------------

bool FilenameString::make_filename(const String& source, String& out, bool keep_spaces) {
  String name;
  name.set_encoding(source.get_encoding());
  bool changed = false;
  Error local;
  CharWalker walk(source, -1, local);
  while (walk.next()) {
    const uint32_t c = walk.value();
    if (is_blank_char(c)) {
      if (name.is_empty()) {
        changed = true;
      } else if (keep_spaces) {
        name.concat(c);
      } else {
        name.concat(uint32_t{'_'});
        changed = true;
      }
      continue;
    }
    const uint32_t cls = c > 0xFFFF ? 0xFFFFFFFFu : QLVUnicode::get_generic_class(c);
    if (cls == QLVUnicode::kClassUpper || cls == QLVUnicode::kClassLower ||
        cls == QLVUnicode::kClassDigit || c == '-' || c == '.' || c == '_') {
      const uint32_t root = QLVUnicode::root(c);
      name.concat(root);
      if (root != c) changed = true;
    } else {
      changed = true;
    }
  }
  if (changed) {
    // The checksum of the whole source names it apart from every other
    // source that loses the same characters.
    String wide;
    wide.copy(source.get_buffer(), source.nb_bytes(), source.get_type(), source.get_encoding());
    if (!wide.convert(String::ENC_UTF16) && wide.get_error() != 0) name.set_error(wide.get_error());
    CrcComputer crc;
    const uint32_t sum = crc.crc32(0, wide.get_buffer(), wide.nb_bytes());
    if (!name.is_empty()) name.concat(uint32_t{'_'});
    name.cat_num(sum, 16, 8, true, u'0');
  }
  name.select_all();
  out.move_from(name);
  return changed;
}

bool FilenameString::absolutize(String& path, const String& base, bool base_is_file) {
  if (begins_with_ascii(path, "/") || begins_with_ascii(path, "http:")) return false;
  if (path.is_empty()) {
    path.copy(base);
    return path.get_error() != 0;
  }
  FilenameString work(base);
  const bool path_failed = path.get_error() != 0;
  String whole;
  whole.copy(path.get_buffer(), path.nb_bytes(), path.get_type(), path.get_encoding());
  whole.set_secure(path.is_secure());
  work.compose(whole, base_is_file);
  work.canonize_path();
  const bool failed = path_failed || work.get_error() != 0;
  work.set_name_id(path.get_name_id());
  path.move_from(work);
  return failed;
}

bool FilenameString::relativize(String& path, const String& base, bool base_is_file,
                                bool compare_flag) {
  if (!begins_with_ascii(path, "/")) return true;

  // The base folder, with one final "/".
  FilenameString folder(base);
  if (base_is_file) {
    const int64_t sep = last_separator(folder, folder.nb_bytes());
    truncate_to(folder, sep < 0 ? 0 : static_cast<uint32_t>(sep) + unit_size(folder));
  } else {
    folder.crop_trailing_separator();
    folder.concat(kSeparator);
    folder.select_all();
  }

  FilenameString whole;
  whole.copy(path.get_buffer(), path.nb_bytes(), path.get_type(), path.get_encoding());
  const uint32_t common = whole.common_start_length(folder, compare_flag);
  whole.select_root_path();
  const uint32_t root = whole.get_selection_length();
  if (common < root) return false;

  // The rest of the path after the last "/" of the common part, and the
  // folders of the base after the common part.
  Error local;
  CharWalker in_path(whole, -1, local);
  uint32_t rest = 0;
  for (uint32_t i = 0; i < common && in_path.next(); ++i)
    if (in_path.value() == kSeparator) rest = in_path.end();
  CharWalker in_base(folder, -1, local);
  uint32_t ups = 0;
  for (uint32_t i = 0; in_base.next(); ++i)
    if (i >= common && in_base.value() == kSeparator) ++ups;

  String result;
  result.set_encoding(path.get_encoding());
  for (uint32_t i = 0; i < ups; ++i) {
    result.concat(kDot, 2);
    result.concat(kSeparator);
  }
  result.concat(path.get_buffer() + rest, path.nb_bytes() - rest, path.get_encoding());
  result.set_secure(result.is_secure() || path.is_secure());
  result.set_name_id(path.get_name_id());
  result.select_all();
  const bool failed = path.get_error() != 0 || result.get_error() != 0;
  path.move_from(result);
  return failed;
}
