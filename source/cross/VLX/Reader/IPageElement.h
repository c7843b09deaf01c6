// What a laid-out page shows, as the application sees it: words, single
// characters, images, audio and video placeholders, tables and togglable
// panels, each with the range of positions it covers and the rectangles it
// occupies on the page.
//
// Kinds are told apart by getType(), one bit per kind, and reached with
// getUnsafeItem(ElementTraits<I>::type), which answers the element seen as
// kind interface I (cast the result to const I*) or null when it is of
// another kind. No run-time type information is used. Elements belong to
// their page; texts and identifiers returned are owned by the element.
#pragma once

#include "VLX/Reader/Position.h"
#include "ZTM/Foundation/IArray.h"
#include "ZTM/Foundation/Rectangle.h"

namespace VLX {
namespace Reader {

class IPageElement {
 public:
  enum EElementType : unsigned int {
    eElementWord = 1,
    eElementImage = 2,
    eElementTable = 4,
    eElementAudio = 8,
    eElementVideo = 16,
    eElementTogglable = 32,
    eElementCharacter = 64,
    // Reserved: no element of this kind is ever created.
    eElementPlugin = 128,
  };

  virtual Position getId() const = 0;
  virtual Position getEndId() const = 0;
  virtual EElementType getType() const = 0;
  // The element's rectangles, one per covering run, in order.
  virtual const ZTM::Foundation::IArray<ZTM::Foundation::Rectangle>& getCoveringRectangles()
      const = 0;
  virtual const void* getUnsafeItem(EElementType type) const = 0;
  virtual ~IPageElement() = default;
};

class IWordPageElement : public virtual IPageElement {
 public:
  // The word's UTF-8 text.
  virtual const char* getText() const = 0;
};

class ICharacterPageElement : public virtual IPageElement {
 public:
  virtual const char* getText() const = 0;
  // The rectangle of the character's first run.
  virtual const ZTM::Foundation::Rectangle& getRect() const = 0;
};

class IImagePageElement : public virtual IPageElement {
 public:
  // The identifier of the image resource, UTF-8.
  virtual const char* getImageId() const = 0;
};

class IAudioPageElement : public virtual IPageElement {
 public:
  virtual const char* getAudioId() const = 0;
  // Whether the element shows a player control.
  virtual bool hasControl() const = 0;
};

class IVideoPageElement : public virtual IPageElement {
 public:
  virtual const char* getVideoId() const = 0;
  virtual bool hasControl() const = 0;
};

// Kinds declared by the document bindings that make them.
class ITablePageElement;
class ITogglablePageElement;
class IPluginPageElement;

template <typename I>
struct ElementTraits;

template <>
struct ElementTraits<IWordPageElement> {
  static constexpr IPageElement::EElementType type = IPageElement::eElementWord;
};
template <>
struct ElementTraits<IImagePageElement> {
  static constexpr IPageElement::EElementType type = IPageElement::eElementImage;
};
template <>
struct ElementTraits<ITablePageElement> {
  static constexpr IPageElement::EElementType type = IPageElement::eElementTable;
};
template <>
struct ElementTraits<IAudioPageElement> {
  static constexpr IPageElement::EElementType type = IPageElement::eElementAudio;
};
template <>
struct ElementTraits<IVideoPageElement> {
  static constexpr IPageElement::EElementType type = IPageElement::eElementVideo;
};
template <>
struct ElementTraits<ITogglablePageElement> {
  static constexpr IPageElement::EElementType type = IPageElement::eElementTogglable;
};
template <>
struct ElementTraits<ICharacterPageElement> {
  static constexpr IPageElement::EElementType type = IPageElement::eElementCharacter;
};
template <>
struct ElementTraits<IPluginPageElement> {
  static constexpr IPageElement::EElementType type = IPageElement::eElementPlugin;
};

}  // namespace Reader
}  // namespace VLX
