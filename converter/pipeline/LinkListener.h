// The store of the anchors, hyperlinks and media-id references of the
// version-8 file being cut, and their placement in fragments.
//
// The cutter calls it at every body start tag, start tag and emitted
// fragment, and at the end of each file, with assembled positions. The
// bookkeeping behind these calls comes with the link renumbering; until
// then every call does nothing.
// Thread safety: one parse thread.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class LinkResolver;
class TavoGen;
class XmlParser;

class LinkListener {
 public:
  LinkListener(TavoGen* generator, LinkResolver* resolver)
      : generator_(generator), resolver_(resolver) {}
  LinkListener(const LinkListener&) = delete;
  LinkListener& operator=(const LinkListener&) = delete;

  void begin_file(const String& /*path*/) {}
  // The file's own anchor at the body start tag.
  void add_file_anchor(int64_t /*position*/) {}
  // A start tag of the body (node 1 of parser).
  void add_anchors(XmlParser& /*parser*/, uint32_t /*node*/, int64_t /*position*/) {}
  void add_hyperlinks(XmlParser& /*parser*/, uint32_t /*node*/, int64_t /*position*/) {}
  void add_media_ids(XmlParser& /*parser*/, uint32_t /*node*/, int64_t /*position*/) {}
  // One emitted fragment.
  void place_anchors(int64_t /*sequence*/, int64_t /*insert*/, int64_t /*length*/) {}
  void place_hyperlinks(int64_t /*skeleton_bytes*/, int64_t /*insert*/, int64_t /*length*/,
                        int64_t /*offset*/) {}
  void place_media_ids(int64_t /*skeleton_bytes*/, int64_t /*insert*/, int64_t /*length*/,
                       int64_t /*offset*/) {}
  // The end of a file.
  void finish_hyperlinks(int64_t /*start*/, int64_t /*skeleton_end*/, int64_t /*skeleton_bytes*/,
                         int64_t /*assembled*/) {}
  void finish_media_ids(int64_t /*start*/, int64_t /*skeleton_end*/, int64_t /*skeleton_bytes*/,
                        int64_t /*assembled*/) {}

  TavoGen* generator() const { return generator_; }
  LinkResolver* resolver() const { return resolver_; }

 private:
  TavoGen* generator_;
  LinkResolver* resolver_;
};
