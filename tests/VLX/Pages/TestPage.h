// A page of the framework's base with fixed positions, for the page tests.
#pragma once

#include "VLX/ReaderInternal/DocumentPage.h"
#include "VLX/ReaderInternal/PositionUtils.h"

namespace testpages {

// Both render overloads draw nothing and report false, and the other overrides return constants or
// values a test sets. Positions are built from the two ids on each call through at(), so a test
// chooses just the page's range.
class TestPage : public VLX::ReaderInternal::DocumentPage {
 public:
  TestPage(long long first, long long last,
           const VLX::Reader::IRenderingSettings* settings = nullptr,
           const VLX::Reader::ISettingsLimitations* limitations = nullptr)
      : DocumentPage(settings, limitations), first_(first), last_(last) {}
  bool render(VLX::Graphics::IBitmap&, VLX::Graphics::EColorByteOrder, double, double,
              double) const override {
    return false;
  }
  bool render(VLX::Graphics::NativeGraphicsContext, int, int, int, int, double, double,
              double) const override {
    return false;
  }
  VLX::Reader::Position getFirstPositionId() const override { return at(first_); }
  VLX::Reader::Position getLastPositionId() const override { return at(last_); }
  bool checkContentClipped() const override { return false; }
  VLX::Reader::IPageSnapshotInfo* createPageSnapshotInfo() const override { return nullptr; }
  ZTM::Foundation::UString getFilePath() const override { return path; }
  ZTM::Foundation::UString getFileName() const override { return name; }
  // These locations do not follow first_ and last_; the two differ, so swapping them shows in a
  // test.
  long long getFirstLocation() const override { return 11; }
  long long getLastLocation() const override { return 22; }

  // A negative id gives the default Position, whose id is -1: at(-7) equals at(-1), while 0 is a
  // real id.
  static VLX::Reader::Position at(long long id) {
    return id < 0 ? VLX::Reader::Position()
                  : VLX::ReaderInternal::PositionUtils::createPosition(id);
  }

  // Read afresh by the getters on each call, so a test may repoint it; the text must outlive the
  // page.
  const char* path = "/books/sample.tavo";
  const char* name = "sample";

 private:
  long long first_;
  long long last_;
};

}  // namespace testpages
