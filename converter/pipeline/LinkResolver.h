// The anchors, hyperlinks and media-id references of one container version,
// and the patching of resolved links into its text.
//
// Lists are filled while the content files are written (the version-7
// builder, or the version-8 link collector, which appends media-id
// references to its list directly) and resolved by the version's
// generation: version 8 calls write_link_uris, then write_media_id_links;
// version 7 calls write_filepos_links and then the media collection's
// version-7 patch.
//
// Order of the lists (for sorting and matching): by file, then by name,
// each compared with String::c_compare (ASCII letters folded); equal
// records keep their insertion order. Sorting never moves records; records
// are never removed, so pointers to them stay valid.
//
// Messages (infos 1006, 1007, 1010, 1011, warning 14002) are raised on the
// resolver's own Error state; unresolved links report on their records.
// Thread safety: none; one resolver per version, used by its parse thread
// and then its generation thread, never at the same time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "converter/importers/Position.h"
#include "converter/pipeline/Tag.h"

class RawFile;

class LinkResolver : public Error {
 public:
  // Placeholder lengths in the version-8 text: a position URI by fragment
  // and offset, and an embed URI.
  static constexpr uint32_t kPositionTemplateLength = 34;
  static constexpr uint32_t kEmbedTemplateLength = 17;

  // Three empty lists, grown in teeth of 64 records.
  LinkResolver() : hyperlinks_(6), media_id_links_(6), anchors_(6) {}
  LinkResolver(const LinkResolver&) = delete;
  LinkResolver& operator=(const LinkResolver&) = delete;

  // Percent-decodes the record's file and name in place (as hrefs become
  // paths) and appends a copy to the anchors. A list that cannot grow is
  // reported (memory error on the resolver), never dropped silently.
  void add_anchor(Tag& anchor);
  // The same for the hyperlink list.
  void add_hyperlink(HyperlinkTag& link);
  // Decodes the record's file and name in place and finds the first anchor
  // (insertion order) with equal file and name: a Position with its offset
  // and 0, -1, -1; offset 0 when there is none.
  Position find_anchor_position(Tag& target);
  // Binds each link of the list to the anchor of the same file and name
  // (info 1006); the navigation builder and the generator pass lists of
  // their own.
  void resolve_hyperlinks(CombStorage<HyperlinkTag>& links);
  // The same for media-id references (info 1007, no decoding).
  void resolve_media_id_links(CombStorage<MediaIdTag>& references);
  // Version 7: each bound link's anchor position as ten decimal digits at
  // the link's position (plus base_offset, the main stream's offset in the
  // text file, unless the link is absolute); unbound links are reported.
  void write_filepos_links(RawFile& text, uint32_t base_offset);
  // Version 8: fragment and offset references of the hyperlinks over their
  // 34-byte placeholders. A link whose anchor has no fragment position is
  // reported as unresolved and keeps its placeholder.
  void write_link_uris(RawFile& text);
  // Version 8: embed references of the media-id references over their
  // 17-byte placeholders; one bound to an anchor without a media index is
  // reported as unresolved and keeps its placeholder.
  void write_media_id_links(RawFile& text);
  // Nothing is written outside the file or over more than a placeholder:
  // a patch that would be is skipped.

  CombStorage<Tag>& get_anchors() { return anchors_; }
  CombStorage<HyperlinkTag>& get_hyperlinks() { return hyperlinks_; }
  CombStorage<MediaIdTag>& get_media_id_links() { return media_id_links_; }

 private:
  CombStorage<HyperlinkTag> hyperlinks_;
  CombStorage<MediaIdTag> media_id_links_;
  CombStorage<Tag> anchors_;
};
