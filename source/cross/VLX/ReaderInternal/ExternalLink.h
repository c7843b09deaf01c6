// A link to a web address. Its record's target (Link.h) is the URL, a string.
#pragma once

#include "VLX/ReaderInternal/Link.h"

namespace VLX {
namespace ReaderInternal {

class ExternalLink : public Link, public virtual Reader::IExternalLink {
 public:
  ExternalLink(const Reader::Position& start, const Reader::Position& end,
               ZTM::Foundation::UString url);
  // Reads a whole record at `offset`; see isReadable().
  ExternalLink(std::vector<unsigned char>& bytes, unsigned int& offset);

  ELinkType getType() const override { return eLinkExternal; }
  const void* getUnsafeItem(ELinkType type) const override;
  const char* getUrl() const override { return url_.getData(); }

  // Write: the Link part, then the URL. Read: the URL only.
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write) {
    return serializeText(url_, bytes, offset, write);
  }

 private:
  ZTM::Foundation::UString url_;
};

}  // namespace ReaderInternal
}  // namespace VLX
