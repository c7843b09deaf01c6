// The programs the document hook runs in a document before it paginates.
// The first four are exact texts shared with the converter's conventions;
// the image pre-scan and the orthogonal-mode check are our own ES5.
#pragma once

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

}  // namespace WebCore
