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
//  | 18   | RenderTableRowOffsetFromContainer     | a table row's offset from its |
//  |      |                                       | section (absolute positions)  |
//  | 19   | RenderTableCellOffsetFromContainer    | a table cell's offset from    |
//  |      |                                       | its row                       |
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

inline constexpr HookPoint kFontHookPoints[] = {
    {3, "CJKPreProcess"},
    {4, "FontPreProcess"},
    {5, "ProcessExpansion"},
    {7, "FontProcess"},
    {8, "SimpleFontDataPreProcess"},
    {9, "SimpleFontDataWidth"},
    {10, "SimpleFontDataProcess"},
    {11, "ProcessCollapsing"},
};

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
    {18, "RenderTableRowOffsetFromContainer"},
    {19, "RenderTableCellOffsetFromContainer"},
};

}  // namespace WebCore
