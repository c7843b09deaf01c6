// The base of every link: its anchor range, and the byte record that
// carries a link in the page cache.
//
// Link record (appended to a byte vector at a running offset; integers
// little-endian; a position is a u32 length, 8, and the position's 8-byte
// form; a string a u32 byte length n and n bytes of UTF-8, no terminator):
//
//   field          size     meaning
//   anchor start   4 + 8    first position of the linked text
//   anchor end     4 + 8    last position
//   type           u32      getType(); skipped when read (the reader picks
//                           the class from a code of its own)
//   target, by kind:
//     internal     4 + 8    target position
//     external     string   URL
//     JavaScript   string   script
//     footnote     i64      footnote id
//     tooltip      string   content
//     zoomable     i64, i32, i32   zoomable id, preferred width, height
//     store        u32      target type (the catalogue id is not stored)
//
// Reading a record is done by each kind's (bytes, offset) constructor; it
// is bounded by the vector: a record that ends before its fields is
// refused, the link marked unreadable (isReadable() false), the offset
// left at the vector's end, and nothing read past it. What a refused link
// holds is not meaningful.
//
// serialize is not virtual: a caller holding an ILink picks the class from
// getType(). Writing appends the whole record; reading reads only the
// kind's target, since the constructor has read the Link part already.
#pragma once

#include <vector>

#include "VLX/Reader/ILink.h"

namespace VLX {
namespace ReaderInternal {

class Link : public virtual Reader::ILink {
 public:
  Link(const Reader::Position& start, const Reader::Position& end);
  // Reads both anchors at `offset` and skips the type word.
  Link(std::vector<unsigned char>& bytes, unsigned int& offset);
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  Reader::Position getAnchorStart() const override { return start_; }
  Reader::Position getAnchorEnd() const override { return end_; }

  // Moves the anchor end to p, and the start too while it is still the
  // invalid position. Page builders call it for every position of the text.
  void updateAnchorEnd(const Reader::Position& p);

  // Write: appends the Link part (anchors and type). Read: reads it.
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write);

  // False for a link whose record could not be read whole.
  bool isReadable() const { return readable_; }

 protected:
  // The target of a text kind (URL, script, tooltip): reading refuses the
  // link when the field ends early.
  bool serializeText(ZTM::Foundation::UString& text, std::vector<unsigned char>& bytes,
                     unsigned int& offset, bool write);
  // Marks the link unreadable and leaves `offset` at the vector's end.
  void refuse(const std::vector<unsigned char>& bytes, unsigned int& offset);

 private:
  Reader::Position start_;
  Reader::Position end_;
  bool readable_ = true;
};

}  // namespace ReaderInternal
}  // namespace VLX
