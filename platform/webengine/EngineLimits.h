// Named limits of the web engine: what one document may hold. Going over a
// limit never crashes or allocates without bound; what each does instead is
// said beside it.
#pragma once

#include <cstddef>

namespace WebCore {

// Markup bytes one document (or one fragment) may buffer before it is parsed;
// a write that would pass it is refused whole and the document keeps what it
// had.
constexpr size_t kMaxWriteBytes = 64u << 20;

// Element nesting the tree builder keeps. Content nested deeper is attached
// to the element at this depth instead, so it becomes that element's
// children (siblings of one another) rather than a deeper chain.
constexpr int kMaxTreeDepth = 512;

// Open elements a quick scan may count in markup before it is parsed
// (NestingScan.h): the tree builder's work grows with the square of the
// nesting, so markup nesting deeper is refused whole. Real books stay far
// below it.
constexpr size_t kMaxParseNesting = 1024;

// Nodes one parse may add; the nodes past the limit are left out.
constexpr size_t kMaxParsedNodes = 2000000;

// UTF-16 units of one text node that get a byte map; a longer text keeps its
// locations but an empty map.
constexpr size_t kMaxMappedTextUnits = 1u << 24;

}  // namespace WebCore

namespace WebCore {

// Bytes one sub-resource may deliver; a larger one fails to load.
constexpr size_t kMaxResourceBytes = 256u << 20;

// Bytes of unused resources the enabled memory cache keeps.
constexpr size_t kMaxCachedBytes = 32u << 20;

}  // namespace WebCore

namespace WebCore {

// Bytes one script heap may hold; an allocation past it fails, and the
// script that asked for it ends with an error (no value) while the heap
// stays usable.
constexpr size_t kMaxScriptHeapBytes = 64u << 20;

// Characters of one script text the controller runs; a longer text is
// refused without running.
constexpr size_t kMaxScriptTextUnits = 4u << 20;

// Compiled scripts a script heap keeps for running again: at most this many,
// of this many source bytes together (a longer source is compiled every
// time it runs).
constexpr unsigned kMaxCompiledScripts = 32;
constexpr size_t kMaxCompiledScriptBytes = 256u << 10;

}  // namespace WebCore

namespace WebCore {

// A custom property's value after its var() references are substituted
// (one that grows past it, as references doubling at every step would, is
// invalid), and how deep var() fallbacks nest.
constexpr size_t kMaxCustomPropertyTextUnits = 1u << 16;
constexpr int kMaxVariableNesting = 32;

// Render-tree nesting: a renderer deeper than this is attached to its
// ancestor at this depth, so that layout never recurses deeper.
constexpr int kMaxRenderDepth = 256;

// Renderers one layout builds; the content past the limit is not shown.
constexpr size_t kMaxRenderers = 1000000;

// UTF-16 units of one text that are laid out; the rest is not shown.
constexpr size_t kMaxLaidOutTextUnits = 1u << 20;

// Font sizes (px) and letter or word spacing the layout takes; larger
// values are clamped.
constexpr float kMaxFontSize = 2048;
// The largest computed font size, as browsers clamp it (a size past a
// float's range read as infinite, which turned into infinite widths).
constexpr float kMaxComputedFontSize = 10000;
constexpr float kMaxSpacing = 1024;

// Lengths the layout takes (px, either sign): a larger margin, width,
// padding, offset or line height is clamped, so that every coordinate
// stays far inside an int.
constexpr float kMaxLayoutLength = 1 << 22;

// Columns a multi-column container lays out at most, and the rounds its
// balancing grows the columns' height by before it halves between heights.
constexpr int kMaxColumnCount = 1000;
constexpr int kMaxBalanceRounds = 32;
// The most places inside a table row times its cells that the columns try
// as breaks.
constexpr double kMaxRowCutTries = 1 << 22;

// Lines one block may hold; the content past the limit is not shown.
constexpr size_t kMaxLinesPerBlock = 200000;
// Floats one block formatting context places; later ones are laid out
// as if they did not float (each placement scans the earlier floats).
constexpr size_t kMaxFloatsPerContext = 4096;

// Float bottoms a box that avoids floats steps down past in search of a band
// wide enough; past them it goes below every float.
constexpr int kMaxFloatBandSteps = 64;

// Times a box that avoids floats is laid out again in a narrower band, or
// lower, when floats beside its height (not its top) leave it less room.
constexpr int kMaxFloatBandRounds = 4;

// First children down which the margins collapsing through a block's top
// are looked for, to lay it out near where it will stand.
constexpr int kMaxMarginEstimateDepth = 32;
// Blocks inside one another that are each laid out again where they stand
// (laid out elsewhere, beside floats from before them): one; those inside
// a block laid out again keep their first layout, so that the work stays
// within the square of the depth.
constexpr int kMaxFloatRelayoutDepth = 1;

// Boxes of one inline whose outline is drawn round them as one line; past
// it each box is outlined alone (the contour is worked out on the grid of
// their edges, which grows with the square of their number).
constexpr size_t kMaxOutlineContourBoxes = 256;

// List ordinals (start and value attributes) are clamped to this magnitude.
constexpr int kMaxListOrdinal = 1000000000;

// Pixels one off-screen bitmap may hold (a 16384 x 16384 page); a larger
// one is not made and nothing is painted into it.
constexpr long long kMaxBitmapPixels = 1ll << 28;

// Shadow blur radius in pixels; a larger blur is painted at this radius.
constexpr float kMaxShadowBlur = 256;

// Bytes of markup one SVG picture may take once its images are inlined as
// data: URIs; a larger picture is not painted.
constexpr size_t kMaxSVGMarkupBytes = 64u << 20;

// Element nesting of an image/svg+xml document; deeper content is left out.
constexpr int kMaxSVGDepth = 256;

// Font size (px) an SVG picture's text may reach. librsvg lays text out at
// its size in Pango's fixed-point units, which overflow from about 1.5
// million px and end the process; a text element whose size may pass this
// limit is left out of the picture.
constexpr double kMaxSVGFontSize = 1e6;

// Levels librsvg may nest in painting an SVG picture, counting the content
// that references bring in (a use element's copy, a mask, a pattern...):
// it recurses a few kilobytes of stack per level, so that a picture nested
// a few hundred levels overran a thread's megabyte. An element that would
// be painted deeper is left out of the picture.
constexpr int kMaxSVGPaintNesting = 64;

// Octaves of an SVG turbulence filter. Each halves the one before, so those
// past this add less than a float's precision, while each costs as much as
// the first: numOctaves above it is written as this.
constexpr int kMaxSVGTurbulenceOctaves = 24;

// Bytes of text the references to a picture's internal entities may add in
// all; the text past it is left out.
constexpr size_t kMaxSVGEntityTextBytes = 1u << 20;

}  // namespace WebCore

namespace WebCore {

// Child frames: how deep frames may nest (the main frame is depth 0) and how
// many frames one page may hold besides its main frame. A frame element past
// either limit gets no frame, and the refusal is reported to the loader
// client of its frame, so that a page nesting frames without end (or
// loading itself) stops with an error instead of looping.
constexpr int kMaxFrameDepth = 8;
constexpr size_t kMaxFramesPerPage = 64;

}  // namespace WebCore

namespace WebCore {

// The used zoom of an element (the zoom property times its ancestors'): a
// product past these bounds is held at the bound, so that lengths scaled by
// it stay finite and scripts reading lengths back divide by no tiny value.
constexpr float kMinEffectiveZoom = 1.0f / 1024;
constexpr float kMaxEffectiveZoom = 1024;

// The room one styled scroll bar may take (::-webkit-scrollbar); a thicker
// bar takes this much.
constexpr int kMaxScrollbarThickness = 1024;

}  // namespace WebCore
