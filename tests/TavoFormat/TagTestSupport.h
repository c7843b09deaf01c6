// A tag with fixed code, flags and attributes, as a TagDescriber: for the
// tests of the tag stack, the computed styles and the link objects.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TavoFormat/TagDescriber.h"

class FixedTag : public TagDescriber {
 public:
  FixedTag(uint32_t code, const std::vector<std::pair<uint32_t, std::string>>& attributes,
           int32_t position = 0)
      : code_(code), position_(position) {
    for (const auto& a : attributes) {
      STagAttribute attribute;
      attribute.code = a.first;
      attribute.value = StrDescriptor(a.second.data(), static_cast<uint32_t>(a.second.size()));
      attribute.complete = true;
      attributes_.push_back(attribute);
    }
  }
  bool get_position(int32_t& position) override {
    position = position_;
    return true;
  }
  uint32_t get_tag(bool& closing, bool& empty) override {
    closing = closing_;
    empty = empty_;
    return code_;
  }
  uint32_t attributes_count() override { return static_cast<uint32_t>(attributes_.size()); }
  const STagAttribute* get_attribute(uint32_t index) override {
    return index < attributes_.size() ? &attributes_[index] : nullptr;
  }

  bool closing_ = false;
  bool empty_ = false;

 private:
  uint32_t code_;
  int32_t position_;
  std::vector<STagAttribute> attributes_;
};
