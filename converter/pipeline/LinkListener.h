// The anchors, hyperlinks and media-id references of the version-8 file
// being cut, followed from the markup to their final places in the text
// stream and handed to the build's LinkResolver.
//
// The cutter calls it with assembled positions: at every body start tag
// (the file's own anchor), at start tags of the body (anchors; hyperlinks
// of a, reference and metadata; media-id references of img), for every
// emitted fragment (placing) and at the end of each file (finishing).
// An internal href becomes a 34-character "X" template of a position URI
// and a data-NrvnAudioTag or data-NrvnVideoTag value a 17-character
// template of an embed URI, moved to the end of the element's attributes;
// the resolver later writes the real URIs over them.
//
// Positions: while pending, an anchor holds the assembled position of its
// start tag and a link one byte past the first byte of its template; a
// placed link holds its template's offset in the file's skeleton or
// fragment text, a finished one the stream offset of its first byte.
// Anchors may wait for the next file's first fragment; place_remaining
// places those still waiting when the book ends.
// Without a resolver every call does nothing (the markup stays as it is).
// Failure: a list that cannot grow reports the memory error (on the
// generator, else on the resolver).
// Thread safety: one parse thread.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"
#include "converter/pipeline/Tag.h"

class Error;
class LinkResolver;
class TavoGen;
class XmlParser;

class LinkListener {
 public:
  LinkListener(TavoGen* generator, LinkResolver* resolver);
  LinkListener(const LinkListener&) = delete;
  LinkListener& operator=(const LinkListener&) = delete;

  // The name of the content file about to be cut.
  void set_file_name(const String& path);
  // The file's own anchor at the body start tag.
  void add_file_anchor(int64_t position);
  // A start tag of the body (node of parser, its attributes its children),
  // at its assembled position.
  void add_anchors(XmlParser& parser, uint32_t node, int64_t position);
  void add_hyperlinks(XmlParser& parser, uint32_t node, int64_t position);
  void add_media_ids(XmlParser& parser, uint32_t node, int64_t position);
  // One emitted fragment: sequence number, insert position, length; the
  // file's skeleton bytes so far and the fragment's offset in the file's
  // fragment text.
  void place_anchors(int64_t sequence, int64_t insert, int64_t length);
  void place_hyperlinks(int64_t skeleton_bytes, int64_t insert, int64_t length, int64_t offset);
  void place_media_ids(int64_t skeleton_bytes, int64_t insert, int64_t length, int64_t offset);
  // The end of a file: its start offset in the stream, the stream offset
  // at the end of its skeleton, its skeleton bytes and the assembled
  // position at its end.
  void finish_hyperlinks(int64_t start, int64_t skeleton_end, int64_t skeleton_bytes,
                         int64_t assembled);
  void finish_media_ids(int64_t start, int64_t skeleton_end, int64_t skeleton_bytes,
                        int64_t assembled);
  // The end of the book: anchors still pending (after the last fragment)
  // go to the end of the last fragment emitted.
  void place_remaining_anchors();

  // The rule of place_hyperlinks for one position: -1 while it stays
  // pending (at or after insert + length), else its offset in the file's
  // skeleton (in_skeleton true) or fragment text.
  static int64_t position_in_file(int64_t position, int64_t skeleton_bytes, int64_t insert,
                                  int64_t length, int64_t offset, bool& in_skeleton);

  TavoGen* generator() const { return generator_; }
  LinkResolver* resolver() const { return resolver_; }
  uint32_t pending_anchor_count() const { return anchors_.get_count(); }

 private:
  template <typename T>
  void append(CombStorage<T>& list, const T& record);
  template <typename T>
  void place(CombStorage<T>& pending, CombStorage<T>& skeleton, CombStorage<T>& fragments,
             int64_t skeleton_bytes, int64_t insert, int64_t length, int64_t offset);
  template <typename T>
  void finish(CombStorage<T>& pending, CombStorage<T>& skeleton, CombStorage<T>& fragments,
              int64_t start, int64_t skeleton_end, int64_t skeleton_bytes, int64_t assembled);
  void hand_over(HyperlinkTag& link);
  void hand_over(MediaIdTag& reference);
  Error* memory_target() const;

  CombStorage<Tag> anchors_;
  CombStorage<HyperlinkTag> pending_links_;
  CombStorage<HyperlinkTag> fragment_links_;
  CombStorage<HyperlinkTag> skeleton_links_;
  CombStorage<MediaIdTag> pending_media_;
  CombStorage<MediaIdTag> fragment_media_;
  CombStorage<MediaIdTag> skeleton_media_;
  TavoGen* generator_;
  String file_name_;
  LinkResolver* resolver_;
  // The last fragment emitted in the book: where anchors left pending at
  // the end go.
  int64_t last_sequence_ = -1;
  int64_t last_length_ = 0;
};
