/*
 * Holds a set of rendering settings, copies and compares them through the IRenderingSettings
 * getters, and moves them to and from a length-prefixed binary record. Copying and both
 * comparisons read the other side through the interface, so they work with any implementation of
 * it. The writer and the reader must visit the fields in the same order, because the record has no
 * field tags; a length at its front lets the reader notice a mismatch. A field added to the class
 * has to be considered in the constructor, the assignment, the comparisons and both stream
 * methods.
 */
#include "VLX/Reader/RenderingSettings.h"

#include <cstring>
#include <istream>
#include <ostream>

#include "VLX/ReaderInternal/LittleEndianStream.h"

namespace VLX {
namespace Reader {

namespace {

// Readers leave the value as it was when the stream fails.
unsigned char readU8(std::istream& in, unsigned char old) {
  // Starting from the old value is what keeps a setting unchanged when the stream ends early.
  unsigned char value = old;
  ReaderInternal::getU8(in, value);
  return value;
}

// Signed values travel as their unsigned bit pattern: -1 is written as 0xFFFFFFFF and comes back
// as -1. The old value makes the same round trip, so a failed read returns it exactly.
int readI32(std::istream& in, int old) {
  unsigned int value = static_cast<unsigned int>(old);
  ReaderInternal::getU32(in, value);
  return static_cast<int>(value);
}

float readF32(std::istream& in, float old) {
  float value = old;
  ReaderInternal::getF32(in, value);
  return value;
}

// Any non-zero byte counts as true, so 2 reads the same as 1. The old value goes in as 1 or 0 and
// therefore survives a failed read.
bool readBool(std::istream& in, bool old) {
  return readU8(in, old ? 1 : 0) != 0;
}

// Reads a text bounded by what is left of the record.
void getText(std::istream& in, ZTM::Foundation::UString& text, std::streamoff recordEnd) {
  // The bound comes from the current position: in a layout-only record of 55 bytes starting at 0,
  // the first text begins at offset 23, which leaves 32 bytes.
  const std::streamoff here = in.tellg();
  // tellg answers -1 once the stream has failed; the text then keeps its old content.
  if (here < 0) return;
  const std::streamoff left = recordEnd - here;
  // The limit is an int, while the record length is an unsigned 32-bit number, so larger
  // remainders are capped at 0x7FFFFFFF. Earlier fields may already have run past the record's
  // end; the negative remainder then becomes 0.
  text.deserialize(in, left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left > 0 ? left : 0));
}

// False when either is NaN.
bool sameFloat(float a, float b) {
  // A NaN on either side makes settings unequal even to themselves, while 0.0 and -0.0 count as
  // equal.
  return a == b;
}

// Both texts must be non-null, since strcmp reads through them. The comparison is by byte, so
// faces that differ in letter case are different.
bool sameText(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

}  // namespace

// The other constructors delegate here, so the assignment they run afterwards starts from fully
// initialised fields.
RenderingSettings::RenderingSettings()
    : textAlignment_(kDefaultTextAlignment),
      horizontalMargin_(kDefaultHorizontalMargin),
      verticalMargin_(kDefaultVerticalMargin),
      additionalLineSpacing_(kDefaultAdditionalLineSpacing),
      fontSize_(kDefaultFontSize),
      dpi_(kDefaultDPI),
      fontFace_(kDefaultFontFace),
      sansSerifFontFace_(kDefaultSansSerifFontFace),
      monospaceFontFace_(kDefaultMonospaceFontFace),
      fallbackFontFace_(kDefaultFallbackFontFace),
      textColor_(kDefaultTextColor),
      backgroundColor_(kDefaultBackgroundColor),
      linkColor_(kDefaultLinkColor),
      width_(kDefaultWidth),
      height_(kDefaultHeight),
      columnCount_(kDefaultColumnCount),
      spaceBetweenColumns_(kDefaultSpaceBetweenColumns),
      audioControlMinHeight_(kDefaultAudioControlMinHeight),
      audioControlMinWidth_(kDefaultAudioControlMinWidth),
      videoControlMinHeight_(kDefaultVideoControlMinHeight),
      videoControlMinWidth_(kDefaultVideoControlMinWidth),
      audioCapability_(kDefaultAudioCapability),
      videoCapability_(kDefaultVideoCapability),
      subpixelRendering_(kSubpixelRenderingDefault),
      backingScaleFactor_(kDefaultBackingScaleFactor),
      fontConfigurationFile_(kDefaultFontConfigurationFile),
      fallbackFontConfigurationFile_(kDefaultFallbackFontConfigurationFile),
      cachePath_(kDefaultCachePath),
      maxNumCaches_(kDefaultMaxNumCaches),
      colorMode_(kDefaultColorMode),
      pageAlignmentEnforced_(kDefaultPageAlignementEnforcement),
      hdContentPreferred_(kDefaultHDPreferred) {}

RenderingSettings::RenderingSettings(const IRenderingSettings& other) : RenderingSettings() {
  *this = other;
}

// The cast selects the assignment from the interface, the one place where the fields are copied.
RenderingSettings::RenderingSettings(const RenderingSettings& other) : RenderingSettings() {
  *this = static_cast<const IRenderingSettings&>(other);
}

RenderingSettings& RenderingSettings::operator=(const RenderingSettings& other) {
  // Without the cast this call would resolve to this same operator and recurse without end.
  return *this = static_cast<const IRenderingSettings&>(other);
}

RenderingSettings& RenderingSettings::operator=(const IRenderingSettings& other) {
  // Both sides are compared as interface pointers, because the virtual base may lie at another
  // address than the whole object. Without the early return, each text would be asked to copy from
  // its own characters.
  if (&other == static_cast<const IRenderingSettings*>(this)) return *this;
  textAlignment_ = other.getTextAlignment();
  horizontalMargin_ = other.getHorizontalMargin();
  verticalMargin_ = other.getVerticalMargin();
  additionalLineSpacing_ = other.getAdditionalLineSpacing();
  fontSize_ = other.getFontSize();
  dpi_ = other.getDPI();
  fontFace_.copyFrom(other.getDefaultFontFace());
  sansSerifFontFace_.copyFrom(other.getDefaultSansSerifFontFace());
  monospaceFontFace_.copyFrom(other.getDefaultMonospaceFontFace());
  fallbackFontFace_.copyFrom(other.getDefaultFallbackFontFace());
  textColor_ = other.getTextColor();
  backgroundColor_ = other.getBackgroundColor();
  linkColor_ = other.getLinkColor();
  width_ = other.getWidth();
  height_ = other.getHeight();
  columnCount_ = other.getColumnCount();
  spaceBetweenColumns_ = other.getSpaceBetweenColumns();
  audioControlMinHeight_ = other.getAudioControlMinHeight();
  audioControlMinWidth_ = other.getAudioControlMinWidth();
  videoControlMinHeight_ = other.getVideoControlMinHeight();
  videoControlMinWidth_ = other.getVideoControlMinWidth();
  audioCapability_ = other.getAudioCapability();
  videoCapability_ = other.getVideoCapability();
  subpixelRendering_ = other.getSubpixelRendering();
  backingScaleFactor_ = other.getBackingScaleFactor();
  fontConfigurationFile_.copyFrom(other.getFontConfigurationFile());
  fallbackFontConfigurationFile_.copyFrom(other.getFallbackFontConfigurationFile());
  // The path is copied directly and not through setCachePath, which ignores an empty path: here an
  // empty path must replace the old one.
  cachePath_.copyFrom(other.getCachePath());
  maxNumCaches_ = other.getMaxNumCaches();
  colorMode_ = other.getColorMode();
  pageAlignmentEnforced_ = other.isPageAlignmentEnforced();
  hdContentPreferred_ = other.isHDContentPreferred();
  return *this;
}

// The '/' is added on demand, because assignment and deserialize store a path as it comes. "cache"
// has length 5 and ends in 'e', so it becomes "cache/"; the next call finds the '/' and changes
// nothing. An empty path stays empty and does not turn into "/", the root directory.
const char* RenderingSettings::getCachePath() const {
  const int n = cachePath_.getLength();
  if (n > 0 && cachePath_.getData()[n - 1] != '/') cachePath_.concat("/");
  return cachePath_.getData();
}

void RenderingSettings::setCachePath(const char* path) {
  if (!path || !*path) return;
  cachePath_.copyFrom(path);
  // Called for its side effect, which appends the missing '/' at once.
  getCachePath();
}

bool RenderingSettings::operator==(const IRenderingSettings& o) const {
  return textAlignment_ == o.getTextAlignment() && horizontalMargin_ == o.getHorizontalMargin() &&
         verticalMargin_ == o.getVerticalMargin() &&
         additionalLineSpacing_ == o.getAdditionalLineSpacing() &&
         sameFloat(fontSize_, o.getFontSize()) && sameFloat(dpi_, o.getDPI()) &&
         sameText(getDefaultFontFace(), o.getDefaultFontFace()) &&
         sameText(getDefaultSansSerifFontFace(), o.getDefaultSansSerifFontFace()) &&
         sameText(getDefaultMonospaceFontFace(), o.getDefaultMonospaceFontFace()) &&
         sameText(getDefaultFallbackFontFace(), o.getDefaultFallbackFontFace()) &&
         textColor_ == o.getTextColor() && backgroundColor_ == o.getBackgroundColor() &&
         linkColor_ == o.getLinkColor() && width_ == o.getWidth() && height_ == o.getHeight() &&
         columnCount_ == o.getColumnCount() && spaceBetweenColumns_ == o.getSpaceBetweenColumns() &&
         audioControlMinHeight_ == o.getAudioControlMinHeight() &&
         audioControlMinWidth_ == o.getAudioControlMinWidth() &&
         videoControlMinHeight_ == o.getVideoControlMinHeight() &&
         videoControlMinWidth_ == o.getVideoControlMinWidth() &&
         audioCapability_ == o.getAudioCapability() && videoCapability_ == o.getVideoCapability() &&
         subpixelRendering_ == o.getSubpixelRendering() &&
         sameFloat(backingScaleFactor_, o.getBackingScaleFactor()) &&
         sameText(getFontConfigurationFile(), o.getFontConfigurationFile()) &&
         sameText(getFallbackFontConfigurationFile(), o.getFallbackFontConfigurationFile()) &&
         colorMode_ == o.getColorMode() && pageAlignmentEnforced_ == o.isPageAlignmentEnforced() &&
         hdContentPreferred_ == o.isHDContentPreferred();
}

// The column count check is a shortcut that ignores all other differences. In the full check a NaN
// font size always counts as a difference. Colours, DPI, backing scale factor and media settings
// are not looked at, so changing them alone answers false.
bool RenderingSettings::areSettingsDifferentForLayout(const IRenderingSettings& o,
                                                      bool columnCountOnly) const {
  if (columnCountOnly) return columnCount_ != o.getColumnCount();
  return !sameFloat(fontSize_, o.getFontSize()) || textAlignment_ != o.getTextAlignment() ||
         horizontalMargin_ != o.getHorizontalMargin() || verticalMargin_ != o.getVerticalMargin() ||
         additionalLineSpacing_ != o.getAdditionalLineSpacing() ||
         spaceBetweenColumns_ != o.getSpaceBetweenColumns() || width_ != o.getWidth() ||
         height_ != o.getHeight() || columnCount_ != o.getColumnCount() ||
         !sameText(getDefaultFontFace(), o.getDefaultFontFace()) ||
         !sameText(getDefaultSansSerifFontFace(), o.getDefaultSansSerifFontFace()) ||
         !sameText(getDefaultMonospaceFontFace(), o.getDefaultMonospaceFontFace()) ||
         !sameText(getDefaultFallbackFontFace(), o.getDefaultFallbackFontFace()) ||
         !sameText(getFontConfigurationFile(), o.getFontConfigurationFile()) ||
         !sameText(getFallbackFontConfigurationFile(), o.getFallbackFontConfigurationFile());
}

// The record's length is known only after the texts are written, so a zero is put first and
// overwritten at the end. The stream must therefore be able to seek.
bool RenderingSettings::serialize(std::ostream& out, bool layoutOnly) const {
  const std::streamoff start = out.tellp();
  if (start < 0) return false;
  // Placeholder for the length, filled in below.
  ReaderInternal::putU32(out, 0);
  ReaderInternal::putU8(out, layoutOnly ? 1 : 0);
  ReaderInternal::putU8(out, static_cast<unsigned>(textAlignment_));
  ReaderInternal::putU8(out, pageAlignmentEnforced_ ? 1 : 0);
  ReaderInternal::putU32(out, static_cast<unsigned>(horizontalMargin_));
  ReaderInternal::putU32(out, static_cast<unsigned>(verticalMargin_));
  ReaderInternal::putU32(out, static_cast<unsigned>(additionalLineSpacing_));
  ReaderInternal::putF32(out, fontSize_);
  fontFace_.serialize(out);
  sansSerifFontFace_.serialize(out);
  monospaceFontFace_.serialize(out);
  fallbackFontFace_.serialize(out);
  ReaderInternal::putU32(out, static_cast<unsigned>(width_));
  ReaderInternal::putU32(out, static_cast<unsigned>(height_));
  ReaderInternal::putU32(out, static_cast<unsigned>(columnCount_));
  ReaderInternal::putU32(out, static_cast<unsigned>(spaceBetweenColumns_));
  // With four empty faces the layout part takes 4 + 3 + 12 + 4 + 16 + 16 = 55 bytes, and a
  // layout-only record ends here.
  if (!layoutOnly) {
    ReaderInternal::putU32(out, static_cast<unsigned>(audioControlMinHeight_));
    ReaderInternal::putU32(out, static_cast<unsigned>(audioControlMinWidth_));
    ReaderInternal::putU32(out, static_cast<unsigned>(videoControlMinHeight_));
    ReaderInternal::putU32(out, static_cast<unsigned>(videoControlMinWidth_));
    textColor_.serialize(out);
    backgroundColor_.serialize(out);
    linkColor_.serialize(out);
    ReaderInternal::putU8(out, static_cast<unsigned>(subpixelRendering_));
    ReaderInternal::putU8(out, static_cast<unsigned>(colorMode_));
    ReaderInternal::putU8(out, audioCapability_ ? 1 : 0);
    ReaderInternal::putU8(out, videoCapability_ ? 1 : 0);
    ReaderInternal::putU8(out, hdContentPreferred_ ? 1 : 0);
    fontConfigurationFile_.serialize(out);
    fallbackFontConfigurationFile_.serialize(out);
    // Taken from the getter, so the stored path carries its closing '/'.
    ZTM::Foundation::UString(getCachePath()).serialize(out);
    ReaderInternal::putU32(out, static_cast<unsigned>(maxNumCaches_));
    ReaderInternal::putF32(out, backingScaleFactor_);
    ReaderInternal::putF32(out, dpi_);
  }
  const std::streamoff end = out.tellp();
  if (!out || end < start) return false;
  out.seekp(start);
  // The length counts its own four bytes: a record from offset 100 to 155 stores 55.
  ReaderInternal::putU32(out, static_cast<unsigned>(end - start));
  // Back to the end, so that whatever is written next follows the record and does not overwrite
  // it.
  out.seekp(end);
  return out.good();
}

// Fields are read straight into the object in the order serialize wrote them, with no rollback on
// failure. A caller that needs the old settings after a false answer should read into a separate
// object.
bool RenderingSettings::deserialize(std::istream& in) {
  const std::streamoff start = in.tellg();
  if (start < 0) return false;
  // The cast back to unsigned keeps lengths of 0x80000000 and above from turning negative.
  const unsigned length = static_cast<unsigned>(readI32(in, 0));
  const bool layoutOnly = readU8(in, 1) != 0;
  // If the length or the flag cannot be read, no setting has been touched yet.
  if (!in) return false;
  const std::streamoff end = start + static_cast<std::streamoff>(length);
  textAlignment_ = ETextAlignment(readU8(in, static_cast<unsigned char>(textAlignment_)));
  pageAlignmentEnforced_ = readBool(in, pageAlignmentEnforced_);
  horizontalMargin_ = readI32(in, horizontalMargin_);
  verticalMargin_ = readI32(in, verticalMargin_);
  additionalLineSpacing_ = readI32(in, additionalLineSpacing_);
  fontSize_ = readF32(in, fontSize_);
  getText(in, fontFace_, end);
  getText(in, sansSerifFontFace_, end);
  getText(in, monospaceFontFace_, end);
  getText(in, fallbackFontFace_, end);
  width_ = readI32(in, width_);
  height_ = readI32(in, height_);
  columnCount_ = readI32(in, columnCount_);
  spaceBetweenColumns_ = readI32(in, spaceBetweenColumns_);
  // The flag stored in the record decides, not the caller. After a layout-only record the settings
  // below keep the values they had before.
  if (!layoutOnly) {
    audioControlMinHeight_ = readI32(in, audioControlMinHeight_);
    audioControlMinWidth_ = readI32(in, audioControlMinWidth_);
    videoControlMinHeight_ = readI32(in, videoControlMinHeight_);
    videoControlMinWidth_ = readI32(in, videoControlMinWidth_);
    textColor_.deserialize(in);
    backgroundColor_.deserialize(in);
    linkColor_.deserialize(in);
    subpixelRendering_ =
        ESubpixelRendering(readU8(in, static_cast<unsigned char>(subpixelRendering_)));
    colorMode_ = EColorMode(readU8(in, static_cast<unsigned char>(colorMode_)));
    audioCapability_ = readBool(in, audioCapability_);
    videoCapability_ = readBool(in, videoCapability_);
    hdContentPreferred_ = readBool(in, hdContentPreferred_);
    getText(in, fontConfigurationFile_, end);
    getText(in, fallbackFontConfigurationFile_, end);
    getText(in, cachePath_, end);
    maxNumCaches_ = readI32(in, maxNumCaches_);
    backingScaleFactor_ = readF32(in, backingScaleFactor_);
    dpi_ = readF32(in, dpi_);
  }
  if (!in) return false;
  // The fields must end exactly where the length says.
  if (in.tellg() == end) return in.good();
  // With a length of 60 and 55 bytes read, the stream skips the other 5, so a following record can
  // still be found although this one is refused.
  in.seekg(end);
  return false;
}

}  // namespace Reader
}  // namespace VLX
