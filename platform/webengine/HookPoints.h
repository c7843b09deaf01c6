// Where the layout calls the layout hooks: the slot of each hook point, the
// operation and the place in the engine that calls it. The hooks implement
// the operations of HookInterfaces.h; the engine calls them only through
// the helpers below, which answer with the engine's own behaviour when no
// hook is registered.
//
//  Font hook (the static "FontHelper" object)
//  | slot | operation                | called                                    |
//  |------|--------------------------|-------------------------------------------|
//  |  3   | CJKPreProcess            | per character: is it an ideograph (an     |
//  |      |                          | expansion opportunity; upright when       |
//  |      |                          | vertical)                                 |
//  |  4   | FontPreProcess           | per character in vertical text: false     |
//  |      |                          | takes the vertical form                   |
//  |  5   | ProcessExpansion         | the last expansion opportunity of a run   |
//  |  6   | FontGlyphsProcess        | before a vertical font's glyphs are drawn |
//  |  7   | FontProcess              | glyph centring in vertical text           |
//  |  8   | SimpleFontDataPreProcess | font set-up, before the metrics are kept  |
//  |  9   | SimpleFontDataWidth      | every glyph of the simple text path       |
//  | 10   | SimpleFontDataProcess    | font set-up, after the metrics            |
//  | 11   | ProcessCollapsing        | every character of the simple text path   |
//
//  Render hook (one "RenderHelper" object per document)
//  | slot | operation                             | called                        |
//  |------|---------------------------------------|-------------------------------|
//  |  3   | RenderBlockFirstLetterProcess         | a first-letter fragment made  |
//  |  4   | RenderBlockLineLayoutPreProcess       | before a line is justified    |
//  |  5   | RenderBlockLineLayoutProcess          | per run, counting expansion   |
//  |      |                                       | opportunities                 |
//  |  6   | RenderBlockLineLayoutPostProcess      | per run, sharing the space    |
//  |  7   | RenderBlockLineLayoutInlinePreProcess | per run, before its box is    |
//  |      |                                       | placed                        |
//  |  8   | PreProcessPunctuation                 | per character pair in the     |
//  |      |                                       | line breaker                  |
//  |  9   | NextLinePreProcess                    | before a break is committed   |
//  | 10   | NextLineProcess                       | per character in the breaker  |
//  | 11   | NextLinePostProcess                   | after a break opportunity was |
//  |      |                                       | taken                         |
//  | 12   | NextLineCheck                         | per character: may the line   |
//  |      |                                       | break after it                |
//  | 13   | NextLineTest                          | at the start of each object   |
//  | 14   | InlineTextBoxEmphasisOrigin           | an emphasis mark's origin     |
//  | 15   | InlineTextBoxPaint                    | an emphasis mark is painted   |
//  | 18   | RenderTableRowOffsetFromContainer     | a table row's offset from its |
//  |      |                                       | section (absolute positions)  |
//  | 19   | RenderTableCellOffsetFromContainer    | a table cell's offset from    |
//  |      |                                       | its row                       |
//  | 20   | RenderTextDecorationProcess           | a text box's decorations: the |
//  |      |                                       | height, width and origin      |
//  | 21   | RenderTextDecorationCheck             | decorations at the text's     |
//  |      |                                       | height                        |
//  | 22   | RenderImageDecorationProcess          | an image in a decorated inline|
//  | 23   | RenderAlignedDecoration               | each decoration line of a box |
//  | 28   | PreprocessTextColor                   | every text and decoration     |
//  |      |                                       | colour painted                |
//  | 29   | PreprocessBackgroundColor             | every background colour       |
//
//  Document hook (one "DocumentHelper" object per document; reader mode
//  only; a cleared paint flag keeps the object off the page)
//  | slot | operation                    | called                               |
//  |------|------------------------------|--------------------------------------|
//  |  5   | RenderImagePrePaint          | before each image                    |
//  |  6   | RenderLineBoxListPrePaint    | before each root line box            |
//  |  7   | RenderBoxModelObjectPrePaint | before each box's decorations (edge  |
//  |      |                              | flags of split inlines; keepEdges is |
//  |      |                              | box-decoration-break: clone)         |
#pragma once

#include "platform/webengine/EngineString.h"
#include "platform/webengine/HookInterfaces.h"

namespace WebCore {

class Document;

// The text of a first-letter fragment's renderer, as handed to the hook.
class StringImpl {
 public:
  explicit StringImpl(const String& text) : text_(text) {}
  const String& string() const { return text_; }
  unsigned length() const { return static_cast<unsigned>(text_.size()); }

 private:
  const String& text_;
};

struct HookPoint {
  int slot;
  const char* operation;
};

// One slot a line (the table grows as slots are wired in).
// clang-format off
inline constexpr HookPoint kFontHookPoints[] = {
    {3, "CJKPreProcess"},
    {4, "FontPreProcess"},
    {5, "ProcessExpansion"},
    {6, "FontGlyphsProcess"},
    {7, "FontProcess"},
    {8, "SimpleFontDataPreProcess"},
    {9, "SimpleFontDataWidth"},
    {10, "SimpleFontDataProcess"},
    {11, "ProcessCollapsing"},
};
// clang-format on

inline constexpr HookPoint kRenderHookPoints[] = {
    {3, "RenderBlockFirstLetterProcess"},
    {4, "RenderBlockLineLayoutPreProcess"},
    {5, "RenderBlockLineLayoutProcess"},
    {6, "RenderBlockLineLayoutPostProcess"},
    {7, "RenderBlockLineLayoutInlinePreProcess"},
    {8, "PreProcessPunctuation"},
    {9, "NextLinePreProcess"},
    {10, "NextLineProcess"},
    {11, "NextLinePostProcess"},
    {12, "NextLineCheck"},
    {13, "NextLineTest"},
    {14, "InlineTextBoxEmphasisOrigin"},
    {15, "InlineTextBoxPaint"},
    {18, "RenderTableRowOffsetFromContainer"},
    {19, "RenderTableCellOffsetFromContainer"},
    {20, "RenderTextDecorationProcess"},
    {21, "RenderTextDecorationCheck"},
    {22, "RenderImageDecorationProcess"},
    {23, "RenderAlignedDecoration"},
    {28, "PreprocessTextColor"},
    {29, "PreprocessBackgroundColor"},
};

inline constexpr HookPoint kDocumentHookPoints[] = {
    {5, "RenderImagePrePaint"},
    {6, "RenderLineBoxListPrePaint"},
    {7, "RenderBoxModelObjectPrePaint"},
};

}  // namespace WebCore
