#include "converter/pipeline/SourceAdder.h"

SourceAdder::SourceAdder(const String& input_path) : input_path_(input_path) {}

SourceAdder::~SourceAdder() = default;

void SourceAdder::set_mode(bool enabled, int32_t input_kind) {
  enabled_ = enabled;
  input_kind_ = input_kind;
}

void SourceAdder::add_media_info(const String&, int32_t, int32_t, const String&) {}
