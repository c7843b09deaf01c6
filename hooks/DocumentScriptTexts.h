// The programs the document hook runs in a document before it paginates.
// The first four are exact texts shared with the converter's conventions;
// the image pre-scan and the orthogonal-mode check are our own ES5.
#pragma once

#include <string_view>

namespace WebCore {

extern const char kPageBreakClearingScript[];
extern const char kRubyRefreshHideScript[];
extern const char kRubyRefreshShowScript[];
// printf formats: the filler's id; the id twice and the size in pixels.
extern const char kRemoveFillerScriptFormat[];
extern const char kAppendFillerScriptFormat[];
// The filler element's id.
extern const char kFillerId[];

extern const char kOrthogonalModesScript[];
extern const char kImageStyleSnapshotScript[];
extern const char kImageScreenScalingScript[];
// printf format: the fitting box's width and height in pixels.
extern const char kImageFitScriptFormat[];
extern const char kVerticalFigureScript[];
// Whether the image scripts keep the attribute (its name in lower case) on
// images to remember their own work: the saved inline values, the window
// an image was fitted to, whether a fit resized it, whether it was scaled
// for the screen.
bool isImageScriptAttribute(std::u16string_view name);

}  // namespace WebCore
