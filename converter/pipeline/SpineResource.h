// The version-8 spine description: a copy of the book's package metadata
// and spine (EmbeddedPackage) in which each spine item carries the number
// of the skeleton built from it, laid out as one block behind a short
// header, padded with zero bytes to 4096 bytes when it is shorter, and
// written to a temporary file that the build hands to the media collection
// as a resource of the version-8 output.
//
// Header: "size=S&version=1&type=T" in UTF-8, numbers in base 32 (digits
// 0-9 then A-V, no leading zeros), S the size of the description before
// padding.
// Ownership: the files it wrote are removed when it is destroyed.
// Thread safety: the version-8 parse thread fills it, the driver builds
// and writes it after the parse threads end.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Unicode/String.h"

class EmbeddedPackage;
class HeaderCollection;
class XmlParser;

class SpineResource : public Error {
 public:
  // The block size the description is padded to.
  static constexpr uint32_t kBlockSize = 4096;

  explicit SpineResource(int32_t type);
  ~SpineResource() override;
  SpineResource(const SpineResource&) = delete;
  SpineResource& operator=(const SpineResource&) = delete;

  [[nodiscard]] bool add_metadata(HeaderCollection* header, XmlParser& package);
  bool add_itemref(const String& id, int32_t skeleton);
  bool add_meta(const String& name, const String& content);
  // Serialises the description, makes the header and pads. True.
  bool build();
  String header() const { return header_; }
  // Copies the text (description and padding) out; the size.
  int32_t get_text(String& out) const;
  // Writes the text to a new temporary file, whose path goes to out.
  [[nodiscard]] bool write(String& out);

  EmbeddedPackage& package() { return *package_; }

 private:
  void make_header();

  CombStorage<String> written_;
  String text_;
  int32_t type_;
  int32_t size_ = 0;
  String header_;
  std::unique_ptr<EmbeddedPackage> package_;
};
