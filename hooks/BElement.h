// One element of a laid-out page as the render-tree walker reports it: a
// word (or a character, or words joined), a line of ruby text, an emphasis
// mark, an image, a table or a horizontal rule, with its rectangle in page
// pixels, the inclusive byte range of its source, its text, the link and
// id of its enclosing anchor, an image source and its writing mode.
//
// A plain value (copyable); the additional info is filled in debug mode
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/webengine/EngineString.h"

namespace WebCore {

// The engine's writing modes as numbers: 0 horizontal-tb, 1 vertical-rl,
// 2 vertical-lr, 3 horizontal-bt.
using WritingMode = int;

class BElement {
 public:
  struct Rectangle {
    int x = 0, y = 0, width = 0, height = 0;
  };
  enum Type : int32_t {
    kText = 0,
    kImage = 1,
    kTable = 2,
    kRubyText = 5,
    kEmphasisMark = 6,
    kOther = 7,
  };
  enum InfoId : int32_t { kFontSize = 0, kFontWeight = 1, kItalic = 2 };
  struct Info {
    InfoId id;
    int value;
  };

  BElement(int x, int y, int width, int height, Type type, int startPos, int endPos, String text,
           String link, String id, WritingMode writingMode);
  BElement(const BElement&) = default;
  BElement& operator=(const BElement&) = default;
  virtual ~BElement() = default;

  Type type() const { return type_; }
  int x() const { return rect_.x; }
  int y() const { return rect_.y; }
  int width() const { return rect_.width; }
  int height() const { return rect_.height; }
  int startPos() const { return startPos_; }
  int endPos() const { return endPos_; }
  const String& strTxt() const { return text_; }
  const String& strLnk() const { return link_; }
  const String& strSrc() const { return src_; }
  WritingMode writingMode() const { return writingMode_; }
  bool isSplitWord() const { return isSplitWord_; }
  const std::vector<Info>& getAdditionalInfo() const { return info_; }

  void setType(Type type) { type_ = type; }
  void setX(int x) { rect_.x = x; }
  void setY(int y) { rect_.y = y; }
  void setWidth(int width) { rect_.width = width; }
  void setHeight(int height) { rect_.height = height; }
  void setStartPos(int pos) { startPos_ = pos; }
  void setEndPos(int pos) { endPos_ = pos; }
  void setText(String text) { text_ = std::move(text); }
  void setLink(String link) { link_ = std::move(link); }
  void setId(String id) { id_ = std::move(id); }
  void setSrc(String src) { src_ = std::move(src); }
  void setWritingMode(WritingMode mode) { writingMode_ = mode; }
  void setIsSplitWord(bool split) { isSplitWord_ = split; }
  void addAditionalInfo(InfoId id, int value) { info_.push_back({id, value}); }

  // The id is written by the walker only; tools read it through this.
  const String& debugId() const { return id_; }
  // "id:value" pairs joined by ",".
  std::string debugInfo() const;

 private:
  Rectangle rect_;
  Type type_;
  int32_t startPos_;
  int32_t endPos_;
  String text_;
  String link_;
  String id_;
  String src_;
  WritingMode writingMode_;
  bool isSplitWord_ = false;
  std::vector<Info> info_;
};

}  // namespace WebCore
