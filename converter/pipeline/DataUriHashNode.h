// One entry of the media collection's data-URI tree: the file that holds
// the decoded data of a data URI, keyed by the MD5 digest of the URI's
// text. Two data URIs with equal digests are one image, so one data URI
// yields one media file in a conversion (version-7 images, version-8
// media references and CSS url() values share the tree).
//
// The tree (BinTree<DataUriHashNode>, a member of MediaCollection) is read
// and extended only under the media collection's lock.
#pragma once

#include <cstdint>
#include <cstring>

#include "Unicode/String.h"

struct DataUriHashNode {
  // The file holding the decoded data.
  String path;
  // MD5 of the data URI's text in UTF-8.
  uint8_t digest[16] = {};

  // Order of the tree: by the digest bytes, unsigned.
  int compare(const DataUriHashNode& other) const {
    return std::memcmp(digest, other.digest, sizeof digest);
  }
};
