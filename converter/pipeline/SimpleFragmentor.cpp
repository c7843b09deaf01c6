/*
 * Sorts the nodes of a file, one per call, into skeleton markup, which is written at once, and
 * fragment text, which gathers in current_ until a boundary. emit_pending turns the gathered run
 * into a fragment and has to run before any skeleton markup is written in the body, since
 * assembled_ at that moment is the fragment's insert position. assembled_ grows with both kinds of
 * output, skeleton_bytes_ with skeleton alone. end_file closes the file with the skeleton entry
 * and then the fragment text.
 */
#include "converter/pipeline/SimpleFragmentor.h"

#include <cstdio>

#include "Foundation/Error.h"
#include "Foundation/XmlParser.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/FragmentWriter.h"

namespace {

constexpr const char* kNested = "Error(SimpleSkeletonParser) : Nested qlv:fragment is not allowed";
constexpr const char* kUnmatched =
    "Error(SimpleSkeletonParser) : Unmatched closing qlv:framgent tag is found";
constexpr const char* kUnbalanced =
    "Error(simpleskeletonparser): HTML Tags (outside qlv:fragment) should be balanced. Not every "
    "open tag has a matching close tag in the input document. Please verify.";
constexpr const char* kUnfinished =
    "Error(simpleskeletonparser): Invalid input document. Check if you missed closing "
    "qlv:fragment or if the closing body tag is missing";
constexpr const char* kFailed = "Tavo file Generation failed. Check Errors";
constexpr const char* kStray1 =
    "Warning(simpleskeletonparser): Some text not enclosed as qlv:fragments in document, "
    "Treating them as fragments";
constexpr const char* kStray2 =
    "Warning(simpleskeletonparser): These text can be spaces or new lines character";

void print_line(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// ASCII case is ignored and both strings must end together: "BR" matches "br", "b" does not.
bool same(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return i == a.size() && b[i] == '\0';
}

bool same(const std::string& a, const std::string& b) {
  return same(a, b.c_str());
}

std::string bytes_of(const String& s) {
  // A std::string must not be built from a null pointer, so a string without a buffer becomes an
  // empty one.
  if (s.get_buffer() == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes());
}

String utf8(const std::string& bytes) {
  String out;
  out.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

bool all_blank(const std::string& text) {
  for (const char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

}  // namespace

SimpleFragmentor::SimpleFragmentor(Error& messages, TavoGenProvider* info, IndexCollection* indexes,
                                   FragmentWriter& writer, LinkListener& links,
                                   uint32_t fragment_size, MediaCollection* media,
                                   int32_t image_size_limit)
    : FullFragmentor(messages, info, indexes, writer, links, fragment_size, media,
                     image_size_limit) {}

// Reports and returns; callers carry on with the file, and end_file later finds the error on the
// message target.
void SimpleFragmentor::fail(const char* line) {
  print_line(line);
  messages_.set_error(kErrBadPreCutInput);
}

void SimpleFragmentor::write_markup(const std::string& markup) {
  writer_.write_bytes(markup);
  skeleton_bytes_ += static_cast<int64_t>(markup.size());
  assembled_ += static_cast<int64_t>(markup.size());
}

// Only the parser's first node counts; the parser is emptied afterwards.
bool SimpleFragmentor::on_node(XmlParser& parser, const String& /*file_path*/) {
  const XmlNode& root = static_cast<const XmlParser&>(parser).get_node(0);
  bool result = true;
  if (root.nb_children() > 0 && root.child(0) < parser.nb_nodes())
    result = take(parser, root.child(0));
  // Runs whatever take answered, so the next call starts with an emptied parser.
  parser.delete_all_nodes();
  return result;
}

bool SimpleFragmentor::take(XmlParser& parser, uint32_t n) {
  const XmlNode& node = static_cast<const XmlParser&>(parser).get_node(n);
  const XmlNode::ENodeType type = node.type;
  const std::string name = type == XmlNode::NODE_ELEMENT || type == XmlNode::NODE_END_TAG
                               ? bytes_of(node.text)
                               : std::string();
  const bool body_start = type == XmlNode::NODE_ELEMENT && same(name, "body");
  // Outside the body, before its start tag or after its end tag, nodes go to the skeleton without
  // an aid or a binding point.
  if (!in_body_ && !body_start) {
    write_markup(markup_of(parser, n));
    return true;
  }
  // qlv:fragment tags (an end tag is known by its written name).
  if ((type == XmlNode::NODE_ELEMENT || type == XmlNode::NODE_END_TAG) &&
      (same(name, "qlv:fragment") || parser.is_node_named(n, String("fragment", String::ENC_UTF8),
                                                          String("qlv", String::ENC_UTF8)))) {
    take_fragment_tag(type == XmlNode::NODE_ELEMENT);
    return true;
  }
  Position position;
  // assembled_ moves only when a run is emitted, so nodes gathered into the same run share one
  // offset.
  position.offset = static_cast<uint32_t>(assembled_);
  position.flag = 0;
  PositionMap::instance().add_version8_node(parser, n, position);
  switch (type) {
    case XmlNode::NODE_ELEMENT: {
      if (body_start) {
        in_body_ = true;
        body_seen_ = true;
      }
      const bool self_closed = node.self_closed;
      const std::string aid = next_aid();
      // The aid must be on the node before markup_of renders it, or the written tag would lack it.
      if (!set_aid(parser, n, aid)) {
        fail_memory();
        return false;
      }
      const std::string markup = markup_of(parser, n);
      // A standalone tag (br, img, ...) is content; any other element
      // outside the fragments, self-closing ones too, is skeleton.
      if (inside_fragment_ || (!body_start && is_standalone_tag(name))) {
        current_ += markup;
        return true;
      }
      // The run before this tag has to be counted in assembled_ first, otherwise its insert
      // position would fall behind the tag.
      emit_pending();
      write_markup(markup);
      // No end tag will follow a self-closed element, so it is noted as its parent's last child
      // but not pushed; on the stack it would make end_file report an unfinished document.
      if (self_closed) {
        const uint32_t depth = skeleton_.get_count();
        if (depth > 0) skeleton_[depth - 1].last_child = aid;
      } else {
        push_skeleton_element(aid, name);
      }
      return true;
    }
    case XmlNode::NODE_END_TAG:
      return take_end_tag(parser, n, name);
    case XmlNode::NODE_TEXT:
      current_ += markup_of(parser, n);
      // Set for blank text too, such as a line break between two fragments.
      if (!inside_fragment_) stray_text_ = true;
      return true;
    default:
      return true;  // other kinds are dropped
  }
}

// The run gathered so far ends at either tag: text outside the fragments at a start tag, the
// fragment's content at an end tag. There is no nesting depth, so with a nested start the first
// end tag closes both, and the second is reported as unmatched.
void SimpleFragmentor::take_fragment_tag(bool start) {
  emit_pending();
  if (start) {
    if (inside_fragment_) fail(kNested);
    inside_fragment_ = true;
  } else {
    if (!inside_fragment_) fail(kUnmatched);
    inside_fragment_ = false;
  }
}

bool SimpleFragmentor::take_end_tag(XmlParser& parser, uint32_t n, const std::string& name) {
  // An html end tag met while still in the body is not written and makes on_node answer false.
  if (same(name, "html")) return false;
  const std::string markup = markup_of(parser, n);
  // End tags inside a fragment are not matched against the skeleton stack, so its markup need not
  // be balanced.
  if (inside_fragment_) {
    current_ += markup;
  } else {
    emit_pending();
    // An end tag that does not fit is left out of the skeleton.
    if (pop_skeleton_element(name)) write_markup(markup);
  }
  if (same(name, "body")) in_body_ = false;
  return true;
}

void SimpleFragmentor::push_skeleton_element(const std::string& aid, const std::string& name) {
  const uint32_t depth = skeleton_.get_count();
  // The new element becomes the last child of the element that was on top until now.
  if (depth > 0) skeleton_[depth - 1].last_child = aid;
  SkeletonNode* element = skeleton_.new_top();
  if (element == nullptr) {
    fail_memory();
    return;
  }
  element->aid = aid;
  element->name = name;
  element->last_child.clear();
}

// The end tag must close the top element of the skeleton.
bool SimpleFragmentor::pop_skeleton_element(const std::string& name) {
  uint32_t found = skeleton_.get_count();
  while (found > 0 && !same(skeleton_[found - 1].name, name)) --found;
  // A match below the top is a fault as well. With body, div, p open, an end tag for div stops at
  // found = 2 while the count is 3; the stack stays as it is, so a following p end tag still fits.
  if (found == 0 || found != skeleton_.get_count()) {
    fail(kUnbalanced);
    return false;
  }
  skeleton_.truncate(found - 1);
  return true;
}

void SimpleFragmentor::emit_pending() {
  if (current_.empty()) return;
  emit_text(current_);
  current_.clear();
}

void SimpleFragmentor::emit_text(const std::string& text) {
  // A blank run is dropped: it gets no entry and moves neither assembled_ nor the counters, though
  // emit_pending still clears it.
  if (all_blank(text)) return;
  // With 200 bytes assembled, a run of 50 is inserted at 200 and raises assembled_ to 250; after 6
  // bytes of skeleton the next run goes in at 256. Insert positions thus count earlier fragments,
  // not just skeleton bytes.
  const int64_t insert = assembled_;
  const int64_t offset = fragment_text_size_;
  const int64_t length = static_cast<int64_t>(text.size());
  writer_.add_fragment_entry(utf8(selector()), utf8(digits10(insert)), offset, length, file_number_,
                             sequence_);
  add_fragment_text(std::string(text));
  assembled_ += length;
  ++fragment_count_;
  ++sequence_;
}

void SimpleFragmentor::end_file(XmlParser& /*parser*/) {
  if (inside_fragment_ || skeleton_.get_count() > 0) fail(kUnfinished);
  // Any error on the message target stops the output here, not just those raised by fail.
  if (messages_.get_error() != 0) {
    print_line(kFailed);
    return;
  }
  if (stray_text_) {
    print_line(kStray1);
    print_line(kStray2);
  }
  const int64_t start = writer_.start_offset();
  // Taken before write_fragment_text, so that the entry's length covers the skeleton alone.
  const int64_t skeleton_end = writer_.tell();
  writer_.add_skeleton_entry(start, skeleton_end - start, utf8("SKEL" + digits10(file_number_)),
                             fragment_count_);
  write_fragment_text();
  // Raised after the entry and the text have been written; a file that returned early above does
  // not get this error.
  if (!body_seen_) messages_.set_error(kErrNoBody);
}
