// The common base of the converter's message loaders for the XML libraries
// (XercesMessageLayer.h, XalanMessageLayer.h). It has no members.
#pragma once

class Messaging {
 public:
  virtual ~Messaging() = default;
};
