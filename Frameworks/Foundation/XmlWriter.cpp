// Writing a tree back as markup: the output sink (Writable) and the
// writer walk of XmlParser.
//
// Byte form of what the sinks produce:
//   offset  size  meaning
//   0       0-3   byte-order mark (file and counting sinks only): EF BB BF
//                 for 65001, FF FE (U+FEFF, machine order) for 65002, none
//                 for other encodings
//   then    n     the caller's header, as given
//   then    m     the markup of the tree in document order: texts, values
//                 and comments as stored (never escaped), names as stored
//                 (lower-cased with WRITE_LOWER_CASE)
// Characters are bytes in single- and multi-byte encodings, 16-bit units in
// the machine's byte order for 65002.
#include <algorithm>
#include <cstring>

#include "Foundation/Memory.h"
#include "Foundation/OpenFlags.h"
#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "SystemUnix/RawFile.h"

namespace {
// The converter's writer follows its HTML builder's hook protocol: an
// end-tag node is written only when on_write_tag_close says true, an
// attribute's leading blank goes out before on_write_tag is asked (a
// refused attribute leaves it), and texts below a "pre" element keep
// their blanks. The reader's writer ignores the later hooks' results.
#ifdef FRAMEWORK_CONVERTER
constexpr bool kConverterHookProtocol = true;
#else
constexpr bool kConverterHookProtocol = false;
#endif
// Binary writing, the file created or emptied.
constexpr uint32_t kWriteOpenFlags = OPEN_NEW_FILE_INERT;
constexpr uint16_t kCharA = 65;
constexpr uint8_t kStackShift = 8;  // walk stacks: teeth of 256 entries
}  // namespace

// ---- Writable ------------------------------------------------------------------------

Writable::Writable(Error* owner, RawFile& file, const String& file_name, String::EEncoding encoding,
                   uint32_t flags)
    : owner_(owner), file_(&file), file_name_(file_name), encoding_(encoding) {
  set_flags(flags);
}

Writable::Writable(Error* owner, String::EEncoding encoding, uint32_t flags)
    : owner_(owner), encoding_(encoding) {
  set_flags(flags);
}

Writable::Writable(Error* owner, String& target, String::EEncoding encoding, uint32_t flags)
    : owner_(owner), target_(&target), encoding_(encoding) {
  set_flags(flags);
  if (encoding != String::ENC_NONE && target.get_encoding() == String::ENC_NONE)
    target.set_encoding(encoding);
}

void Writable::set_flags(uint32_t flags) {
  slash_unclosed_ = (flags & XmlParser::WRITE_SLASH_UNCLOSED) != 0;
  skip_erased_ = (flags & XmlParser::WRITE_SKIP_ERASED) != 0;
  unwrap_marked_ = (flags & XmlParser::WRITE_UNWRAP_MARKED) != 0;
  lower_case_ = (flags & XmlParser::WRITE_LOWER_CASE) != 0;
  collapse_blanks_ = (flags & XmlParser::WRITE_COLLAPSE_SPACE) != 0;
  no_self_closing_slash_ = (flags & XmlParser::WRITE_NO_SELF_CLOSING_SLASH) != 0;
}

// The error names the file written (the name given, else the path the file
// was opened by), so that a full disk or a missing folder tells which file
// it stopped.
void Writable::file_error() {
  if (!owner_) return;
  uint32_t name = Error::kNoValue;
  if (file_) {
    String whole(file_name_);
    whole.select_all();
    if (whole.nb_bytes() == 0 && file_->Path() != nullptr)
      whole = String(file_->Path(), String::ENC_UTF8);
    const int id = whole.nb_bytes() > 0 ? Error::register_name(whole, Error::PERSIST_SHORT) : -1;
    if (id >= 0) name = static_cast<uint32_t>(id);
  }
  owner_->set_error(XmlParser::kErrFileAccess, name);
}

bool Writable::open() {
  if (!file_) return true;
  file_->Close();
  if (file_->Open(file_name_.safe_to_tchar(), kWriteOpenFlags, 0)) return true;
  file_error();
  return false;
}

int32_t Writable::get_offset() const {
  return file_ ? file_->Seek(0, RAWFILE_SEEK_CUR) : -1;
}

bool Writable::emit(const void* bytes, uint32_t n, String::EEncoding encoding) {
  if (n == 0) return false;
  if (file_) {
    if (file_->Write(bytes, n) == n) return false;
    file_error();
    return true;
  }
  if (target_) {
    // Strings grow by a few spare bytes only: room is reserved
    // geometrically so that writing a large tree is not quadratic.
    const uint64_t needed = uint64_t{target_->nb_bytes()} + n + 2;
    if (target_->get_capacity() < needed) {
      const uint64_t grown = std::max<uint64_t>(needed, uint64_t{target_->get_capacity()} * 2);
      if (grown < UINT32_MAX / 2) target_->allocate_bytes(static_cast<uint32_t>(grown));
    }
    return !target_->concat(bytes, n, encoding);
  }
  byte_count_ += n;
  return false;
}

void Writable::write_character(uint16_t ch, String::EEncoding encoding) {
  if (encoding == String::ENC_UTF16) {
    emit(&ch, 2, encoding);
  } else {
    const uint8_t byte = static_cast<uint8_t>(ch);
    emit(&byte, 1, encoding);
  }
  last_char_ = ch;
}

bool Writable::clean_write(const uint8_t* bytes, uint32_t count, bool collapse) {
  if (!collapse) {
    last_char_ = kCharA;
    return emit(bytes, count, encoding_);
  }
  uint8_t* copy = count ? static_cast<uint8_t*>(f_alloc(count)) : nullptr;
  if (count && !copy) {
    if (owner_) owner_->set_error(XmlParser::kErrUnknown);
    return true;
  }
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t c = bytes[i];
    if (String::is_blank_char(c)) {
      if (String::is_blank_char(last_char_)) continue;
      c = ' ';
    }
    copy[kept++] = c;
    last_char_ = c;
  }
  const bool failed = emit(copy, kept, encoding_);
  f_free(copy);
  return failed;
}

bool Writable::clean_write(const uint16_t* units, uint32_t count, bool collapse) {
  if (!collapse) {
    last_char_ = kCharA;
    return emit(units, count * 2, encoding_);
  }
  uint16_t* copy = count ? static_cast<uint16_t*>(f_alloc(count * sizeof(uint16_t))) : nullptr;
  if (count && !copy) {
    if (owner_) owner_->set_error(XmlParser::kErrUnknown);
    return true;
  }
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t c = units[i];
    if (String::is_blank_char(c)) {
      if (String::is_blank_char(last_char_)) continue;
      c = ' ';
    }
    copy[kept++] = c;
    last_char_ = c;
  }
  const bool failed = emit(copy, kept * 2, encoding_);
  f_free(copy);
  return failed;
}

bool Writable::clean_write(const String& text, bool collapse) {
  if (encoding_ == String::ENC_NONE && text.get_encoding() != String::ENC_NONE) {
    encoding_ = text.get_encoding();
    if (target_ && target_->get_encoding() == String::ENC_NONE) target_->set_encoding(encoding_);
  }
  const String* source = &text;
  String converted;
  if (text.get_encoding() != encoding_) {
    // The whole text, not only its selection, is converted; text that
    // cannot be converted is not written at all (its bytes would be wrong).
    if (!converted.copy(text.get_buffer(), text.nb_bytes(), text.get_encoding()) ||
        !converted.convert(encoding_)) {
      if (owner_) owner_->set_error(XmlParser::kErrUnknown);
      return true;
    }
    source = &converted;
  }
  const uint32_t n = source->nb_bytes();
  if (encoding_ == String::ENC_UTF16) {
    // Units are copied out of the byte buffer: it carries no 16-bit alignment.
    uint16_t* units = n >= 2 ? static_cast<uint16_t*>(f_alloc(n)) : nullptr;
    if (n >= 2 && !units) {
      if (owner_) owner_->set_error(XmlParser::kErrUnknown);
      return true;
    }
    if (units) std::memcpy(units, source->get_buffer(), n & ~1u);
    const bool failed = clean_write(units, n / 2, collapse);
    f_free(units);
    return failed;
  }
  return clean_write(source->get_buffer(), n, collapse);
}

// ---- Writer ------------------------------------------------------------------------------

bool XmlParser::init_write(Writable& sink, const String& header) {
  if (sink.get_encoding() == String::ENC_NONE) {
    const uint32_t count = nb_nodes();
    for (uint32_t i = 0; i < count; ++i) {
      const XmlNode& node = node_at(i);
      if (node.text.is_empty() && node.attr_name.is_empty()) continue;
      const String::EEncoding a = node.text.get_encoding();
      const String::EEncoding b = node.attr_name.get_encoding();
      if (a == String::ENC_UTF8 || b == String::ENC_UTF8)
        sink.set_encoding(String::ENC_UTF8);
      else if (a == String::ENC_UTF16 || b == String::ENC_UTF16)
        sink.set_encoding(String::ENC_UTF16);
      break;
    }
    String* target = sink.get_target();
    if (target && target->get_encoding() == String::ENC_NONE &&
        sink.get_encoding() != String::ENC_NONE)
      target->set_encoding(sink.get_encoding());
  }
  // A file that does not open is recorded on the owner; nothing is written.
  if (sink.get_file() && !sink.open()) return true;
  if (!sink.get_target()) {
    if (sink.get_encoding() == String::ENC_UTF8) {
      sink.write_character(0xEF, String::ENC_UTF8);
      sink.write_character(0xBB, String::ENC_UTF8);
      sink.write_character(0xBF, String::ENC_UTF8);
    } else if (sink.get_encoding() == String::ENC_UTF16) {
      sink.write_character(0xFEFF, String::ENC_UTF16);
    }
  }
  return sink.clean_write(header, false);
}

namespace {
// Flags of a frame of the writer's stack.
constexpr uint32_t kFrameTagWritten = 1;  // on_write_tag allowed the tags
constexpr uint32_t kFrameEndDue = 2;      // an end tag is to follow the content
constexpr uint32_t kFrameUnwrap = 4;      // content only, no tags, no close hooks
constexpr uint32_t kFrameDocument = 8;    // every child, attributes included

void put(Writable& sink, const char* text, String::EEncoding e) {
  for (; *text; ++text) sink.write_character(static_cast<uint8_t>(*text), e);
}
}  // namespace

// True when an element ancestor of n is named "pre" (the walk up is
// bounded by the store's size, so a broken parent chain cannot loop).
bool XmlParser::has_pre_ancestor(uint32_t n) const {
  static const String pre("pre");
  uint32_t steps = nb_nodes();
  for (uint32_t p = node_at(n).parent; valid(p) && steps > 0; p = node_at(p).parent, --steps) {
    if (node_at(p).type == XmlNode::NODE_ELEMENT && node_at(p).text == pre) return true;
  }
  return false;
}

// Deals with node n when the walk reaches it: writes a leaf whole; for an
// element, writes its start tag and pushes a frame (node, next child,
// flags) so that its content and its end follow. False when the stack
// could not take the frame.
bool XmlParser::write_enter(Writable& sink, uint32_t n, XmlComb<unsigned int>& stack) {
  XmlNode& node = node_at(n);
  const XmlNode::ENodeType type = node.type;
  if (sink.lower_case()) {
    if (type == XmlNode::NODE_ELEMENT) node.text.to_lower_char();
    if (type == XmlNode::NODE_ATTRIBUTE) node.attr_name.to_lower_char();
  }
  const bool collapse = sink.collapse_blanks();
  bool skip = false;
  bool unwrap = false;
  if (type == XmlNode::NODE_ELEMENT || type == XmlNode::NODE_END_TAG ||
      type == XmlNode::NODE_DOCUMENT) {
    unwrap = node.write_mark == 1 && sink.unwrap_marked();
    skip = node.write_mark == 2 && sink.skip_erased();
  } else if (type == XmlNode::NODE_TEXT || type == XmlNode::NODE_ATTRIBUTE ||
             type == XmlNode::NODE_COMMENT) {
    skip = (node.write_mark == 1 || node.write_mark == 2) &&
           (sink.skip_erased() || sink.unwrap_marked());
  }
  const String::EEncoding e =
      sink.get_encoding() != String::ENC_NONE ? sink.get_encoding() : node.text.get_encoding();
  switch (type) {
    case XmlNode::NODE_TEXT:
      if (!skip && on_write_tag(sink.get_file(), n))
        sink.clean_write(node_at(n).text,
                         collapse && !(kConverterHookProtocol && has_pre_ancestor(n)));
      return true;
    case XmlNode::NODE_ATTRIBUTE:
      if (skip) return true;
      if (kConverterHookProtocol) sink.write_character(' ', e);
      if (!on_write_tag(sink.get_file(), n)) return true;
      if (!kConverterHookProtocol) sink.write_character(' ', e);
      sink.clean_write(node_at(n).attr_name, collapse);
      put(sink, "=\"", e);
      sink.clean_write(node_at(n).text, false);
      sink.write_character('"', e);
      return true;
    case XmlNode::NODE_COMMENT:
      if (skip || !on_write_tag(sink.get_file(), n)) return true;
      sink.write_character('<', e);
      sink.clean_write(node_at(n).text, collapse);
      sink.write_character('>', e);
      return true;
    case XmlNode::NODE_END_TAG:
      if (skip || unwrap) return true;
      if (on_write_tag_close(sink.get_file(), n) || !kConverterHookProtocol) {
        put(sink, "</", e);
        sink.clean_write(node_at(n).text, collapse);
        sink.write_character('>', e);
      }
      on_after_write_tag_close(sink, n);
      return true;
    case XmlNode::NODE_DOCUMENT:
      if (skip) return true;
      if (stack.get_count() / 3 >= nb_nodes()) return false;
      return stack.push(n) != CombTable::kNoIndex && stack.push(0) != CombTable::kNoIndex &&
             stack.push(kFrameDocument | kFrameUnwrap) != CombTable::kNoIndex;
    case XmlNode::NODE_ELEMENT:
      break;
    default:
      set_error(kErrUnknown);
      return true;
  }
  if (skip) return true;
  uint32_t flags = unwrap ? kFrameUnwrap : 0;
  if (!unwrap) flags |= write_start_tag(sink, n, e);
  if (stack.get_count() / 3 >= nb_nodes()) return false;  // a cycle in the child lists
  return stack.push(n) != CombTable::kNoIndex && stack.push(0) != CombTable::kNoIndex &&
         stack.push(flags) != CombTable::kNoIndex;
}

// Start tag of element n as write_node writes it; returns the frame flags
// kFrameTagWritten and kFrameEndDue.
uint32_t XmlParser::write_start_tag(Writable& sink, uint32_t n, String::EEncoding e) {
  const bool h = on_write_tag(sink.get_file(), n);
  const XmlNode& node = node_at(n);
  bool slash = false;
  bool end_due = false;
  if (!node.closed) {
    slash = sink.slash_unclosed();
  } else if (!node.self_closed) {
    end_due = true;
  } else {
    bool only_attributes = true;
    for (uint32_t i = 0; i < node.nb_children() && only_attributes; ++i) {
      const uint32_t c = node.child(i);
      only_attributes = !valid(c) || node_at(c).type == XmlNode::NODE_ATTRIBUTE;
    }
    if (only_attributes)
      slash = !sink.no_self_closing_slash();
    else
      end_due = true;
  }
  if (h) {
    sink.write_character('<', e);
    sink.clean_write(node_at(n).text, sink.collapse_blanks());
    XmlComb<unsigned int> unused(kStackShift);
    for (uint32_t i = 0; i < node_at(n).nb_children(); ++i) {
      const uint32_t c = node_at(n).child(i);
      if (valid(c) && node_at(c).type == XmlNode::NODE_ATTRIBUTE) write_enter(sink, c, unused);
    }
    if (slash) sink.write_character('/', e);
    sink.write_character('>', e);
  }
  on_after_write_tag(sink, n);
  return (h ? kFrameTagWritten : 0) | (end_due ? kFrameEndDue : 0);
}

// End of element n after its content, as the frame's flags say.
void XmlParser::write_end_tag(Writable& sink, uint32_t n, uint32_t flags) {
  if (flags & kFrameUnwrap) return;
  const bool closed = node_at(n).closed;
  if (closed && !node_at(n).self_closed) on_write_tag_close(sink.get_file(), n);
  if ((flags & kFrameTagWritten) && (flags & kFrameEndDue)) {
    const String::EEncoding e = sink.get_encoding() != String::ENC_NONE
                                    ? sink.get_encoding()
                                    : node_at(n).text.get_encoding();
    put(sink, "</", e);
    sink.clean_write(node_at(n).text, sink.collapse_blanks());
    sink.write_character('>', e);
  }
  if (closed) on_after_write_tag_close(sink, n);
}

// Pre-order walk on an explicit stack of (element, next child, flags)
// frames: the depth of the tree never reaches the call stack.
void XmlParser::write_node(Writable& sink, uint32_t node) {
  if (!valid(node)) {
    set_error(kErrUnknown);
    return;
  }
  XmlComb<unsigned int> stack(kStackShift);
  if (!write_enter(sink, node, stack)) {
    set_error(kErrUnknown);
    return;
  }
  while (stack.get_count() >= 3) {
    const uint32_t depth = stack.get_count();
    const uint32_t n = stack[depth - 3];
    const uint32_t flags = stack[depth - 1];
    if (stack[depth - 2] < node_at(n).nb_children()) {
      const uint32_t c = node_at(n).child(stack[depth - 2]++);
      if (!valid(c)) continue;
      if (!(flags & kFrameDocument) && node_at(c).type == XmlNode::NODE_ATTRIBUTE) continue;
      if (!write_enter(sink, c, stack)) {
        set_error(kErrUnknown);
        return;
      }
      continue;
    }
    stack.set_count(depth - 3);
    if (!(flags & kFrameDocument)) write_end_tag(sink, n, flags);
  }
}

void XmlParser::write_file(const String& file_name, uint32_t flags, String::EEncoding encoding,
                           const String& header) {
  RawFile file;
  Writable sink(this, file, file_name, encoding, flags);
  init_write(sink, header);
  if (!file.Valid()) return;
  sink.set_last_char(kCharA);
  write_node(sink, 0);
  file.Close();
}

void XmlParser::write_string(String& out, uint32_t flags, String::EEncoding encoding,
                             const String& header) {
  Writable sink(this, out, encoding, flags);
  init_write(sink, header);
  sink.set_last_char(kCharA);
  write_node(sink, 0);
  out.reset();
  out.select_all();
}

uint32_t XmlParser::get_write_size(uint32_t flags, String::EEncoding encoding,
                                   const String& header) {
  Writable sink(this, encoding, flags);
  init_write(sink, header);
  sink.set_last_char(kCharA);
  write_node(sink, 0);
  return sink.get_byte_count();
}
