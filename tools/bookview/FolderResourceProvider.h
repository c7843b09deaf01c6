// A resource provider over one folder: "brevel:/PATH" names the file PATH
// inside it (nothing outside it is served).
#pragma once

#include <string>

#include "BookFolder.h"
#include "VLX/Reader/IResourceProvider.h"
#include "ZTM/Foundation/Buffer.h"
#include "platform/webengine/KURL.h"

class FolderResourceProvider : public VLX::Reader::IResourceProvider {
 public:
  // folder ends in "/".
  explicit FolderResourceProvider(std::string folder) : folder_(std::move(folder)) {}
  ZTM::Foundation::IBuffer* createResource(const char* name) const override {
    const std::string file = f_book_folder_file(folder_, WebCore::KURL(name ? name : ""));
    std::string bytes;
    if (file.empty() || !f_read_file(file, bytes, 64u << 20)) return nullptr;
    return new ZTM::Foundation::Buffer(reinterpret_cast<const unsigned char*>(bytes.data()),
                                       bytes.size());
  }

 private:
  std::string folder_;
};
