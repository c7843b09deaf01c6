// A link that runs a script. Its record's target (Link.h) is the script text, a string.
#pragma once

#include "VLX/ReaderInternal/Link.h"

namespace VLX {
namespace ReaderInternal {

class JavascriptLink : public Link, public virtual Reader::IJavascriptLink {
 public:
  JavascriptLink(const Reader::Position& start, const Reader::Position& end,
                 ZTM::Foundation::UString script);
  // Reads a whole record at `offset`; see isReadable().
  JavascriptLink(std::vector<unsigned char>& bytes, unsigned int& offset);

  ELinkType getType() const override { return eLinkJavascript; }
  const void* getUnsafeItem(ELinkType type) const override;
  const char* getScript() const override { return script_.getData(); }

  // Write: the Link part, then the script text. Read: the script text only.
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write) {
    return serializeText(script_, bytes, offset, write);
  }

 private:
  ZTM::Foundation::UString script_;
};

}  // namespace ReaderInternal
}  // namespace VLX
