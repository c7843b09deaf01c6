// A stretch of a laid-out page that leads somewhere: a place in the book,
// a web address, a script, a footnote, a tooltip, a zoomable region or an
// item of the store.
//
// Kinds are told apart by getType(), one bit per kind, and reached with
// getUnsafeItem(LinkTraits<I>::type), which answers the link seen as kind
// interface I (cast the result to const I*) or null for another kind. No
// run-time type information is used. Links belong to the page that made
// them; texts they return stay valid while the link lives.
#pragma once

#include "VLX/Reader/Position.h"
#include "ZTM/Foundation/UString.h"

namespace VLX {
namespace Reader {

class ILink {
 public:
  enum ELinkType : unsigned int {
    eLinkInternal = 1,
    eLinkExternal = 2,
    eLinkJavascript = 4,
    eLinkFootnote = 8,
    eLinkTooltip = 16,
    eLinkZoomable = 32,
    eLinkNorvan = 64,
  };

  // First and last position of the linked text.
  virtual Position getAnchorStart() const = 0;
  virtual Position getAnchorEnd() const = 0;
  virtual ELinkType getType() const = 0;
  virtual const void* getUnsafeItem(ELinkType type) const = 0;
  virtual ~ILink() = default;
};

class IInternalLink : public virtual ILink {
 public:
  virtual Position getTarget() const = 0;
};

class IExternalLink : public virtual ILink {
 public:
  virtual const char* getUrl() const = 0;
};

class IJavascriptLink : public virtual ILink {
 public:
  virtual const char* getScript() const = 0;
};

class IFootnoteLink : public virtual ILink {
 public:
  virtual long long getFootnoteId() const = 0;
};

class ITooltipLink : public virtual ILink {
 public:
  virtual const char* getContent() const = 0;
};

class IZoomableLink : public virtual ILink {
 public:
  virtual long long getZoomableId() const = 0;
  // Preferred size of the zoomed view, in pixels.
  virtual int getPreferredWidth() const = 0;
  virtual int getPreferredHeight() const = 0;
};

// A link to an item of the store.
class INorvanLink : public virtual ILink {
 public:
  enum ENorvanLinkType : int {
    eNorvanLinkBuy = 0,             // buys the item
    eNorvanLinkShowBookDetail = 1,  // shows the item's detail page
  };

  // The item's catalogue id (a copy).
  virtual ZTM::Foundation::UString getCTID() const = 0;
  virtual ENorvanLinkType getTargetType() const = 0;
};

template <typename I>
struct LinkTraits;

template <>
struct LinkTraits<IInternalLink> {
  static constexpr ILink::ELinkType type = ILink::eLinkInternal;
};
template <>
struct LinkTraits<IExternalLink> {
  static constexpr ILink::ELinkType type = ILink::eLinkExternal;
};
template <>
struct LinkTraits<IJavascriptLink> {
  static constexpr ILink::ELinkType type = ILink::eLinkJavascript;
};
template <>
struct LinkTraits<IFootnoteLink> {
  static constexpr ILink::ELinkType type = ILink::eLinkFootnote;
};
template <>
struct LinkTraits<ITooltipLink> {
  static constexpr ILink::ELinkType type = ILink::eLinkTooltip;
};
template <>
struct LinkTraits<IZoomableLink> {
  static constexpr ILink::ELinkType type = ILink::eLinkZoomable;
};
template <>
struct LinkTraits<INorvanLink> {
  static constexpr ILink::ELinkType type = ILink::eLinkNorvan;
};

}  // namespace Reader
}  // namespace VLX
