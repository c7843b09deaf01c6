#include "converter/pipeline/LinkResolver.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

#include "SystemUnix/RawFile.h"
#include "TavoFormat/BrevelUri.h"
#include "Unicode/Escaping.h"
#include "Unicode/NameForms.h"

namespace {

constexpr int32_t kInfoResolvingLinks = 1006;
constexpr int32_t kInfoResolvingMediaIds = 1007;
constexpr int32_t kInfoWritingLinks = 1010;
constexpr int32_t kInfoWritingMediaIds = 1011;
constexpr int32_t kWarnSomeUnresolved = 14002;

// Percent escapes and "+" decoded in place; a text with a broken escape
// stays as it was.
void url_decode(String& text) {
  text.select_all();
  if (text.nb_bytes() > 0) f_url_string_code(text, text, false);
  text.select_all();
}

// A file as the lists compare it: decoded, and in composed form, so that
// two spellings of one name that differ only by their Unicode form meet.
void file_key(String& file) {
  url_decode(file);
  if (f_compose_text(file)) file.select_all();
}

void to_utf16(Tag& record) {
  if (record.name_encoding == String::ENC_UTF16) return;
  record.file.select_all();
  record.name.select_all();
  record.file.convert(String::ENC_UTF16);
  record.name.convert(String::ENC_UTF16);
  record.file.select_all();
  record.name.select_all();
  record.name_encoding = String::ENC_UTF16;
}

// The one order of the lists: file, then name; code points with ASCII
// letters folded.
int order(const Tag& a, const Tag& b) {
  const int by_file = a.file.c_compare(b.file, false, false);
  return by_file != 0 ? by_file : a.name.c_compare(b.name, false, false);
}

template <typename T>
std::vector<uint32_t> sorted_indexes(CombStorage<T>& list) {
  std::vector<uint32_t> indexes(list.get_count());
  std::iota(indexes.begin(), indexes.end(), 0u);
  std::stable_sort(indexes.begin(), indexes.end(),
                   [&list](uint32_t a, uint32_t b) { return order(list[a], list[b]) < 0; });
  return indexes;
}

// Binds each link to the first anchor (insertion order among equals) of
// the same file and name; of a run of equal unbound links only the first
// keeps its unresolved flag.
template <typename Link>
void bind(CombStorage<Link>& links, CombStorage<Tag>& anchors) {
  const std::vector<uint32_t> by_link = sorted_indexes(links);
  const std::vector<uint32_t> by_anchor = sorted_indexes(anchors);
  size_t j = 0;
  for (size_t i = 0; i < by_link.size();) {
    Link& link = links[by_link[i]];
    const int c = j < by_anchor.size() ? order(link, anchors[by_anchor[j]]) : -1;
    if (c > 0) {
      ++j;
    } else if (c == 0) {
      Tag& anchor = anchors[by_anchor[j]];
      link.anchor = &anchor;
      anchor.resolved = true;
      ++i;
    } else {
      if (i > 0 && order(link, links[by_link[i - 1]]) == 0) link.unresolved = false;
      ++i;
    }
  }
}

// Writes text over the placeholder at position: only when it is exactly
// as long as the placeholder and lies inside the file (nothing else of
// the text is ever overwritten).
bool patch(RawFile& file, uint32_t file_size, uint64_t position, const String& text,
           uint32_t placeholder) {
  if (text.nb_bytes() != placeholder || text.get_buffer() == nullptr) return false;
  if (position + placeholder > file_size || position > 0x7FFFFFFFu) return false;
  if (file.Seek(static_cast<int32_t>(position), RAWFILE_SEEK_SET) < 0) return false;
  return file.Write(text.get_buffer(), placeholder) == placeholder;
}

String ascii(String text) {
  text.select_all();
  if (text.get_encoding() != String::ENC_ASCII7) text.convert(String::ENC_ASCII7);
  text.select_all();
  return text;
}

}  // namespace

void LinkResolver::add_anchor(Tag& anchor) {
  file_key(anchor.file);
  url_decode(anchor.name);
  if (anchors_.push(anchor) == CombStorage<Tag>::kNoIndex) set_error(Error::kErrContainerMemory);
}

void LinkResolver::add_hyperlink(HyperlinkTag& link) {
  file_key(link.file);
  url_decode(link.name);
  if (hyperlinks_.push(link) == CombStorage<HyperlinkTag>::kNoIndex)
    set_error(Error::kErrContainerMemory);
}

Position LinkResolver::find_anchor_position(Tag& target) {
  file_key(target.file);
  url_decode(target.name);
  Position found;
  found.offset = 0;
  found.flag = 0;
  found.fragment = -1;
  found.fragment_offset = -1;
  for (uint32_t i = 0; i < anchors_.get_count(); ++i) {
    if (order(target, anchors_[i]) != 0) continue;
    found.offset = anchors_[i].position.offset;
    break;
  }
  return found;
}

// Links are converted and decoded before they are sorted, so that the
// merge sees both lists in the order of the texts it compares.
void LinkResolver::resolve_hyperlinks(CombStorage<HyperlinkTag>& links) {
  set_info(kInfoResolvingLinks);
  for (uint32_t i = 0; i < links.get_count(); ++i) {
    to_utf16(links[i]);
    url_decode(links[i].name);
    file_key(links[i].file);
  }
  for (uint32_t i = 0; i < anchors_.get_count(); ++i) to_utf16(anchors_[i]);
  bind(links, anchors_);
}

void LinkResolver::resolve_media_id_links(CombStorage<MediaIdTag>& references) {
  set_info(kInfoResolvingMediaIds);
  for (uint32_t i = 0; i < references.get_count(); ++i) to_utf16(references[i]);
  for (uint32_t i = 0; i < anchors_.get_count(); ++i) to_utf16(anchors_[i]);
  bind(references, anchors_);
}

void LinkResolver::write_filepos_links(RawFile& text, uint32_t base_offset) {
  resolve_hyperlinks(hyperlinks_);
  set_info(kInfoWritingLinks);
  const uint32_t size = text.Size();
  bool warned = false;
  for (uint32_t i = 0; i < hyperlinks_.get_count(); ++i) {
    HyperlinkTag& link = hyperlinks_[i];
    if (link.anchor != nullptr) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%010u", link.anchor->position.offset);
      const uint64_t at = static_cast<uint64_t>(link.position.offset) +
                          (link.absolute ? 0u : static_cast<uint64_t>(base_offset));
      patch(text, size, at, String(digits, String::ENC_ASCII7), 10);
    } else {
      link.warn_unresolved();
    }
    warned = warned || link.get_warning() != 0;
  }
  if (warned) set_warning(kWarnSomeUnresolved);
}

void LinkResolver::write_link_uris(RawFile& text) {
  resolve_hyperlinks(hyperlinks_);
  set_info(kInfoWritingLinks);
  const uint32_t size = text.Size();
  for (uint32_t i = 0; i < hyperlinks_.get_count(); ++i) {
    HyperlinkTag& link = hyperlinks_[i];
    bool written = false;
    if (link.anchor != nullptr) {
      URIGenerator::URIPosition at;
      at.type = BrevelURIFormat::URI_POSITION_FRAGMENT;
      at.fragment_id = static_cast<uint32_t>(link.anchor->position.fragment);
      at.offset = static_cast<uint32_t>(link.anchor->position.fragment_offset);
      String uri;
      // An anchor never placed in a fragment has no position to name.
      written = link.anchor->position.fragment >= 0 && link.anchor->position.fragment_offset >= 0 &&
                URIGenerator::generatePositionURI(uri, at) == 0 &&
                patch(text, size, link.position.offset, ascii(uri), kPositionTemplateLength);
      if (!written) link.unresolved = true;
    }
    if (!written) link.warn_unresolved();
  }
}

void LinkResolver::write_media_id_links(RawFile& text) {
  resolve_media_id_links(media_id_links_);
  set_info(kInfoWritingMediaIds);
  const uint32_t size = text.Size();
  for (uint32_t i = 0; i < media_id_links_.get_count(); ++i) {
    MediaIdTag& reference = media_id_links_[i];
    bool written = false;
    if (reference.anchor != nullptr) {
      String uri;
      // An audio or video anchor whose src names no object gives nothing
      // to name: the reference keeps its template and is reported.
      written = reference.anchor->media_index != Tag::kNoMediaIndex &&
                URIGenerator::generateEmbedURI(uri, reference.anchor->media_index) == 0 &&
                patch(text, size, reference.position.offset, ascii(uri), kEmbedTemplateLength);
      if (!written) reference.unresolved = true;
    }
    if (!written) f_warn_unresolved_reference(reference);
  }
}
