/*
 * Decides whether a parsed CSS value has a form its property accepts. The entry point at the end
 * switches on the property id and hands the value to one predicate, which walks the tree of
 * identifiers, numbers, functions, space lists and comma lists and answers yes or no. The
 * predicates share small tests for keywords, lengths and colours, and the layered properties run
 * their test on each item of a comma list. Nothing is changed or remembered between calls, so the
 * order of calls does not matter.
 */
#include "platform/webengine/CSSComponentGrammar.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace WebCore {

namespace {

// Every layer of a comma list (or the value alone) passes.
template <class Valid>
bool eachLayer(const CSSValue& v, Valid&& valid) {
  // A value that is not a comma list counts as a single layer, so valid never sees the outer list
  // itself. A comma list without items would pass, since all_of holds for an empty range.
  if (v.kind != CSSValue::CommaList) return valid(v);
  return std::all_of(v.items.begin(), v.items.end(), valid);
}

// The comparison is exact. A keyword in capitals matches only if its text was lowered beforehand,
// as validCounters does for itself.
bool isOneOf(const CSSValue& p, std::initializer_list<std::u16string_view> words) {
  return p.kind == CSSValue::Ident && std::find(words.begin(), words.end(), p.text) != words.end();
}

// Only the function's name is looked at; its arguments are neither checked nor computed.
bool isMath(const CSSValue& p) {
  return p.kind == CSSValue::Function &&
         (p.text == u"calc" || p.text == u"min" || p.text == u"max" || p.text == u"clamp");
}

// A length (a dimension of a length unit, 0 or a math function), a
// percentage too with percent; a number too with unitless.
bool isLength(const CSSValue& p, bool percent, bool nonNegative, bool unitless = false) {
  // This comes before the sign test because the result of a math function is not known here:
  // calc(1px - 5px) passes even with nonNegative. CSS clamps such a result to the allowed range
  // instead of rejecting the declaration.
  if (isMath(p)) return true;
  // So 5px and 0 pass under any flags, 5 needs unitless and 50% needs percent.
  const bool numeric = (p.kind == CSSValue::Dimension && isLengthUnit(p.text)) ||
                       (p.kind == CSSValue::Number && (p.number == 0 || unitless)) ||
                       (percent && p.kind == CSSValue::Percentage);
  return numeric && (!nonNegative || p.number >= 0);
}

bool isColor(const CSSValue& p) {
  if (p.kind == CSSValue::ColorValue) return true;
  if (p.kind == CSSValue::Ident)
    return p.text == u"currentcolor" || p.text == u"transparent" || namedColor(p.text);
  // The arguments of a colour function are not examined, so a match on the name is enough.
  return p.kind == CSSValue::Function &&
         (p.text == u"rgb" || p.text == u"rgba" || p.text == u"hsl" || p.text == u"hsla");
}

// Content: normal | none | [string | url | counter() | attr() | quote]+
bool validContent(const CSSValue& v) {
  if (v.kind == CSSValue::Ident)
    return v.text == u"normal" || v.text == u"none" || v.text == u"open-quote" ||
           v.text == u"close-quote" || v.text == u"no-open-quote" || v.text == u"no-close-quote";
  if (v.kind == CSSValue::String || v.kind == CSSValue::Url) return true;
  if (v.kind == CSSValue::Function) {
    // counter(name[, style]), counters(name, separator[, style]), attr(name).
    std::vector<CSSValue::Kind> kinds;
    // A function's items include its commas, so comparing the sequence of kinds checks the number,
    // order and separation of the arguments at once: counter(a, disc) gives Ident, Comma, Ident.
    for (const CSSValue& item : v.items) kinds.push_back(item.kind);
    using K = CSSValue::Kind;
    if (v.text == u"counter")
      return kinds == std::vector{K::Ident} || kinds == std::vector{K::Ident, K::Comma, K::Ident};
    if (v.text == u"counters")
      return kinds == std::vector{K::Ident, K::Comma, K::String} ||
             kinds == std::vector{K::Ident, K::Comma, K::String, K::Comma, K::Ident};
    return v.text == u"attr" && kinds == std::vector{K::Ident};
  }
  if (v.kind == CSSValue::List) {
    // normal and none are refused before the recursion, which would accept them: they are valid as
    // the whole value but not beside other parts. Quote keywords, strings and functions go through
    // the recursion one by one.
    for (const CSSValue& item : v.items)
      if (item.kind == CSSValue::Ident && (item.text == u"normal" || item.text == u"none"))
        return false;
      else if (!validContent(item))
        return false;
    return true;
  }
  return false;
}

bool validTransform(const CSSValue& v) {
  // The names are in lower case and compared exactly, so a function added here has to be written
  // the same way (translatex, not translateX).
  static const std::u16string_view functions[] = {
      u"matrix",      u"translate",  u"translatex", u"translatey", u"scale",    u"scalex",
      u"scaley",      u"rotate",     u"skew",       u"skewx",      u"skewy",    u"matrix3d",
      u"translate3d", u"translatez", u"scale3d",    u"scalez",     u"rotate3d", u"rotatex",
      u"rotatey",     u"rotatez",    u"perspective"};
  if (v.kind == CSSValue::Ident) return v.text == u"none";
  // Arguments are not checked for number or type, but there has to be at least one: rotate()
  // fails.
  if (v.kind == CSSValue::Function)
    return std::find(std::begin(functions), std::end(functions), v.text) != std::end(functions) &&
           !v.items.empty();
  if (v.kind == CSSValue::List)
    return std::all_of(v.items.begin(), v.items.end(), [](const CSSValue& item) {
      // The test for Function keeps none out of a list, as validTransform alone would accept it:
      // "none rotate(1deg)" fails while "scale(2) rotate(1deg)" passes.
      return item.kind == CSSValue::Function && validTransform(item);
    });
  return false;
}

bool validImage(const CSSValue& v) {
  if (v.kind == CSSValue::Ident) return v.text == u"none";
  if (v.kind == CSSValue::Url) return true;
  // Searching for the word anywhere in the name covers linear, radial, conic, repeating and
  // prefixed gradients together. What the function holds is not checked.
  if (v.kind == CSSValue::Function)
    return v.text.find(u"gradient") != String::npos || v.text == u"image-set" ||
           v.text == u"-webkit-image-set";
  // Each layer is tested as an image of its own, and none may be one of them: "none, url(a.png)"
  // passes.
  if (v.kind == CSSValue::CommaList)
    return std::all_of(v.items.begin(), v.items.end(),
                       [](const CSSValue& item) {
                         return item.kind != CSSValue::Ident || item.text == u"none";
                       }) &&
           std::all_of(v.items.begin(), v.items.end(), validImage);
  return false;
}

// object-position: one, two or four parts, as <position> allows: a
// keyword or a length alone; a horizontal then a vertical part (two
// keywords in either order); or two edge keywords each with its offset.
bool validPosition(const CSSValue& v) {
  // Inside this function the name hides the isLength above. Here a percentage always counts and no
  // sign is tested, so -10px and -10% are good positions.
  auto isLength = [](const CSSValue& p) {
    return p.kind == CSSValue::Percentage || (p.kind == CSSValue::Number && p.number == 0) ||
           (p.kind == CSSValue::Dimension && isLengthUnit(p.text)) ||
           (p.kind == CSSValue::Function && p.text == u"calc");
  };
  auto is = [](const CSSValue& p, std::initializer_list<std::u16string_view> words) {
    return p.kind == CSSValue::Ident &&
           std::find(words.begin(), words.end(), p.text) != words.end();
  };
  auto isPosition = [](const CSSValue& p) {
    return p.kind == CSSValue::Ident &&
           std::find(std::begin(kPositionKeywords), std::end(kPositionKeywords), p.text) !=
               std::end(kPositionKeywords);
  };
  // center is in neither list because it fits both axes; the tests below add it where it is
  // allowed.
  const std::initializer_list<std::u16string_view> across = {u"left", u"right"},
                                                   along = {u"top", u"bottom"};
  if (v.kind != CSSValue::List) return isLength(v) || isPosition(v);
  const std::vector<CSSValue>& p = v.items;
  if (p.size() == 2) {
    const bool keywords = isPosition(p[0]) && isPosition(p[1]);
    // Two keywords fail only when both name the same axis: "top left" and "center center" pass,
    // "left right" fails.
    if (keywords)
      return !(is(p[0], across) && is(p[1], across)) && !(is(p[0], along) && is(p[1], along));
    // Once a length is involved the order is fixed, horizontal first: "10px top" passes, "top
    // 10px" fails.
    return (isLength(p[0]) || is(p[0], across) || is(p[0], {u"center"})) &&
           (isLength(p[1]) || is(p[1], along) || is(p[1], {u"center"}));
  }
  // Each edge is followed by its offset and the edges must lie on different axes, in either order:
  // "right 10px bottom 20px" passes. center is no edge, so it cannot carry an offset.
  if (p.size() == 4)
    return isLength(p[1]) && isLength(p[3]) &&
           ((is(p[0], across) && is(p[2], along)) || (is(p[0], along) && is(p[2], across)));
  // Three parts end up here as well. The three-part form belongs to background-position alone, and
  // validBackgroundPosition tests it after this function has refused.
  return false;
}

// font-variant-ligatures and font-variant-numeric: normal (or none, for
// ligatures) alone, or keywords of which each group gives at most one.
bool validVariantKeywords(const CSSValue& v,
                          std::initializer_list<std::initializer_list<std::u16string_view>> groups,
                          bool noneAlone) {
  // This is the one place normal and none are accepted. Next to other keywords they belong to no
  // group and are refused in the loop.
  if (v.kind == CSSValue::Ident && (v.text == u"normal" || (noneAlone && v.text == u"none")))
    return true;
  std::vector<const CSSValue*> parts;
  if (v.kind == CSSValue::List)
    for (const CSSValue& item : v.items) parts.push_back(&item);
  else
    parts.push_back(&v);
  // One flag per group, by the group's place in groups.
  std::vector<bool> used(groups.size(), false);
  for (const CSSValue* part : parts) {
    if (part->kind != CSSValue::Ident) return false;
    size_t g = 0;
    for (const auto& group : groups) {
      if (std::find(group.begin(), group.end(), part->text) != group.end()) break;
      ++g;
    }
    // g equal to groups.size() means no group has the word. For "lining-nums oldstyle-nums" both
    // words find group 0, which is taken by the second, so the value fails; repeating one word
    // fails the same way. "lining-nums tabular-nums" uses groups 0 and 1 and passes.
    if (g == groups.size() || used[g]) return false;
    used[g] = true;
  }
  return true;
}

// font-feature-settings: normal, or a comma list of four-character tags
// (printable ASCII), each with a non-negative integer, on or off.
bool validFeatureSettings(const CSSValue& v) {
  if (v.kind == CSSValue::Ident) return v.text == u"normal";
  auto setting = [](const CSSValue& item) {
    // An item is either the tag alone or a list of the tag and its value; tag points into item in
    // both cases.
    const CSSValue* tag =
        item.kind == CSSValue::List && !item.items.empty() ? &item.items[0] : &item;
    // size() counts UTF-16 units, which equals characters here because the range test admits ASCII
    // alone.
    if (tag->kind != CSSValue::String || tag->text.size() != 4 ||
        !std::all_of(tag->text.begin(), tag->text.end(),
                     [](char16_t c) { return c >= 0x20 && c <= 0x7E; }))
      return false;
    if (item.kind != CSSValue::List) return true;
    if (item.items.size() != 2) return false;
    const CSSValue& value = item.items[1];
    // "kern" 1 and "kern" off pass; 1.5 and -1 do not.
    return (value.kind == CSSValue::Number && value.isInteger && value.number >= 0) ||
           value.isIdent(u"on") || value.isIdent(u"off");
  };
  if (v.kind != CSSValue::CommaList) return setting(v);
  return std::all_of(v.items.begin(), v.items.end(), setting);
}

// text-shadow and box-shadow: none, or layers of two to three (box: four)
// lengths in a row, the third not negative, with a colour before or after
// them and (box) inset.
bool validShadow(const CSSValue& v, bool box) {
  // none stands for the whole value. As a layer of a comma list it would reach the loop below,
  // where it is neither a length nor inset nor a colour, and fail.
  if (v.kind == CSSValue::Ident) return v.text == u"none";
  return eachLayer(v, [box](const CSSValue& layer) {
    int lengths = 0;
    bool color = false, inset = false, lengthsDone = false;
    for (const CSSValue* p : partsOf(layer)) {
      if (isLength(*p, false, false)) {
        // lengthsDone marks that something followed the run of lengths, so a second run is
        // refused: in "1px red 2px", red closes the run and 2px fails.
        if (lengthsDone || lengths == (box ? 4 : 3)) return false;
        // With two lengths counted, this one is the third, the blur radius, which may not be
        // negative. A box shadow's fourth, the spread, may: "0 0 5px -2px" passes.
        if (lengths == 2 && p->number < 0) return false;
        ++lengths;
        continue;
      }
      // Set only after the first length, so a colour or inset in front leaves the run still to
      // come: "inset 0 0 5px red" passes.
      if (lengths > 0) lengthsDone = true;
      if (box && p->isIdent(u"inset") && !inset)
        inset = true;
      else if (isColor(*p) && !color)
        color = true;
      else
        return false;
    }
    // The two offsets are required; a colour with fewer than two lengths is no shadow.
    return lengths >= 2;
  });
}

// background-repeat: per layer repeat-x, repeat-y, or one or two of
// repeat, space, round and no-repeat.
bool validRepeat(const CSSValue& v) {
  return eachLayer(v, [](const CSSValue& layer) {
    const std::vector<const CSSValue*> parts = partsOf(layer);
    // These two already describe both axes, so they must stand alone: "repeat-x repeat" fails the
    // test below, whose words do not include repeat-x.
    if (parts.size() == 1 && isOneOf(*parts[0], {u"repeat-x", u"repeat-y"})) return true;
    return parts.size() <= 2 && std::all_of(parts.begin(), parts.end(), [](const CSSValue* p) {
             return isOneOf(*p, {u"repeat", u"space", u"round", u"no-repeat"});
           });
  });
}

// background-size: per layer cover, contain, or one or two of auto and
// lengths or percentages, none negative.
bool validBackgroundSize(const CSSValue& v) {
  return eachLayer(v, [](const CSSValue& layer) {
    const std::vector<const CSSValue*> parts = partsOf(layer);
    // cover and contain size both axes and take no second part: "cover auto" fails.
    if (parts.size() == 1 && isOneOf(*parts[0], {u"cover", u"contain"})) return true;
    return parts.size() <= 2 && std::all_of(parts.begin(), parts.end(), [](const CSSValue* p) {
             return p->isIdent(u"auto") || isLength(*p, true, true);
           });
  });
}

// background-position: per layer a position, or the three-part form: an
// edge keyword with its offset and a keyword of the other axis.
bool validBackgroundPosition(const CSSValue& v, bool quirks) {
  return eachLayer(v, [quirks](const CSSValue& layer) {
    // In quirks mode browsers read a bare number here as pixels, so 10 is a position, though
    // validPosition would refuse it.
    if (quirks && layer.kind == CSSValue::Number) return true;
    if (validPosition(layer)) return true;
    if (layer.kind != CSSValue::List) return false;
    const std::vector<CSSValue>& p = layer.items;
    // The same for two parts: "10 20" or "center 20" passes, since isLength is called with
    // unitless set.
    if (quirks && p.size() == 2 && std::all_of(p.begin(), p.end(), [](const CSSValue& part) {
          return isLength(part, true, false, true) || isOneOf(part, {u"center"});
        }))
      return true;
    if (p.size() != 3) return false;
    // 1 is the horizontal axis, 2 the vertical one, 0 anything else, center included.
    auto axis = [](const CSSValue& k) {
      return isOneOf(k, {u"left", u"right"}) ? 1 : isOneOf(k, {u"top", u"bottom"}) ? 2 : 0;
    };
    // The place of the length tells which keyword it offsets. In "right 10px top" it comes second,
    // so edge is right and other is top; in "center bottom 5px" it comes last, so edge is bottom
    // and other is center.
    const bool lengthSecond = isLength(p[1], true, false);
    const CSSValue& edge = lengthSecond ? p[0] : p[1];
    const CSSValue& other = lengthSecond ? p[2] : p[0];
    if (!lengthSecond && !isLength(p[2], true, false)) return false;
    // axis(edge) of 0 refuses center with an offset, as in "center 10px top".
    if (p[0].kind != CSSValue::Ident || other.kind != CSSValue::Ident || axis(edge) == 0)
      return false;
    // The other keyword must name the other axis or be center: "left 10px right" has axis 1 twice
    // and fails.
    return axis(other) != axis(edge) && (axis(other) != 0 || other.text == u"center");
  });
}

// quotes: none, auto, or pairs of strings.
bool validQuotes(const CSSValue& v) {
  if (v.kind == CSSValue::Ident) return v.text == u"none" || v.text == u"auto";
  const std::vector<const CSSValue*> parts = partsOf(v);
  // An opening mark needs its closing one, so an odd number of strings fails.
  return parts.size() % 2 == 0 && std::all_of(parts.begin(), parts.end(), [](const CSSValue* p) {
           return p->kind == CSSValue::String;
         });
}

// counter-reset, -set and -increment: none, or counter names, each with an
// integer or not.
bool validCounters(const CSSValue& v) {
  if (v.kind == CSSValue::Ident && asciiLower(v.text) == u"none") return true;
  const std::vector<const CSSValue*> parts = partsOf(v);
  bool named = false;
  for (const CSSValue* p : parts) {
    // An integer is taken only directly after a name, and clearing named stops a second one: "a 2
    // b" passes, while "a 2 3" and "2 a" fall through to the identifier test and fail.
    if (p->kind == CSSValue::Number && p->isInteger && named) {
      named = false;
      continue;
    }
    // Reserved words cannot name a counter, in whatever case they are written, hence the lowered
    // copy. none is among them because it is valid only alone.
    if (p->kind != CSSValue::Ident ||
        isOneOf(CSSValue::ident(asciiLower(p->text)),
                {u"none", u"initial", u"inherit", u"unset", u"default", u"revert"}))
      return false;
    named = true;
  }
  return true;
}

// border-spacing: one or two lengths, not negative.
bool validBorderSpacing(const CSSValue& v) {
  const std::vector<const CSSValue*> parts = partsOf(v);
  return parts.size() <= 2 && std::all_of(parts.begin(), parts.end(), [](const CSSValue* p) {
           // Percentages are refused here, unlike in background-size.
           return isLength(*p, false, true);
         });
}

// text-emphasis-position: over or under, and left or right, in any order.
bool validEmphasisPosition(const CSSValue& v) {
  const std::vector<const CSSValue*> parts = partsOf(v);
  int side = 0, across = 0;
  for (const CSSValue* p : parts) {
    if (isOneOf(*p, {u"over", u"under"}))
      ++side;
    else if (isOneOf(*p, {u"left", u"right"}))
      ++across;
    else
      return false;
  }
  // over or under is required exactly once, the other pair at most once: "right over" passes,
  // "left" and "over under" fail.
  return side == 1 && across <= 1;
}

// transform-origin: a keyword or length alone; a horizontal part then a
// vertical one, or a vertical keyword then a horizontal one; then, as a
// third part, a length.
bool validTransformOrigin(const CSSValue& v) {
  const std::vector<const CSSValue*> parts = partsOf(v);
  if (parts.size() > 3) return false;
  auto length = [](const CSSValue* p) { return isLength(*p, true, false); };
  auto across = [&](const CSSValue* p) {
    return isOneOf(*p, {u"left", u"right", u"center"}) || length(p);
  };
  auto along = [&](const CSSValue* p) {
    return isOneOf(*p, {u"top", u"bottom", u"center"}) || length(p);
  };
  // A lone part may belong to either axis, so top is as good as left or 10px.
  if (parts.size() == 1) return across(parts[0]) || along(parts[0]);
  // The third part is the depth, for which a percentage has no meaning: "left top 10%" fails. A
  // negative length is allowed.
  if (parts.size() == 3 && !isLength(*parts[2], false, false)) return false;
  // The swapped order is for keywords alone: "top left" passes by the second test, but "top 10px"
  // fails both.
  return (across(parts[0]) && along(parts[1])) ||
         (isOneOf(*parts[0], {u"top", u"bottom", u"center"}) &&
          isOneOf(*parts[1], {u"left", u"right", u"center"}));
}

// border-image: none, or parts holding an image (the slices, widths and
// outsets around it are not checked).
bool validBorderImage(const CSSValue& v) {
  if (v.kind == CSSValue::Ident) return v.text == u"none";
  if (v.kind == CSSValue::CommaList) return false;
  const std::vector<const CSSValue*> parts = partsOf(v);
  return std::any_of(parts.begin(), parts.end(), [](const CSSValue* p) {
    // Identifiers are skipped because validImage accepts none, which is no image beside other
    // parts: "none 30" fails, "url(a.png) 30" passes.
    return p->kind != CSSValue::Ident && validImage(*p);
  });
}

// aspect-ratio: auto || <ratio>, a ratio being a non-negative number,
// optionally "/" and another.
bool validAspectRatio(const CSSValue& v) {
  const std::vector<const CSSValue*> parts = partsOf(v);
  bool autoSeen = false, ratioSeen = false;
  // The step sizes differ, so the body advances i itself: by one for auto or a lone number, by
  // three for a ratio with a slash.
  for (size_t i = 0; i < parts.size();) {
    const CSSValue& p = *parts[i];
    if (p.isIdent(u"auto") && !autoSeen) {
      autoSeen = true;
      ++i;
      continue;
    }
    // ratioSeen refuses a second ratio, so "16 9" without a slash fails at the 9.
    if (p.kind != CSSValue::Number || p.number < 0 || ratioSeen) return false;
    ratioSeen = true;
    ++i;
    if (i < parts.size() && parts[i]->kind == CSSValue::Slash) {
      // The bound is tested before the part after the slash is read; "16 /" ends here.
      if (i + 1 >= parts.size() || parts[i + 1]->kind != CSSValue::Number ||
          parts[i + 1]->number < 0)
        return false;
      i += 2;
    }
  }
  return autoSeen || ratioSeen;
}

}  // namespace

// quirks affects background-position alone. Nothing in the cases matches inherit or initial, which
// a caller has to settle before asking about a property that has a case.
bool validComponentValue(CSSPropertyID id, const CSSValue& v, bool quirks) {
  switch (id) {
    case CSSPropertyContent:
      return validContent(v);
    case CSSPropertyTransform:
      return validTransform(v);
    case CSSPropertyBackgroundImage:
    case CSSPropertyListStyleImage:
      // Both properties take an image, but only background-image has layers; a comma list is
      // refused for list-style-image.
      return validImage(v) && (id == CSSPropertyBackgroundImage || v.kind != CSSValue::CommaList);
    case CSSPropertyObjectPosition:
      return validPosition(v);
    case CSSPropertyFontVariantLigatures:
      // Each inner list holds words that exclude one another, so a new keyword goes into the group
      // it conflicts with, or into one of its own.
      return validVariantKeywords(v,
                                  {{u"common-ligatures", u"no-common-ligatures"},
                                   {u"discretionary-ligatures", u"no-discretionary-ligatures"},
                                   {u"historical-ligatures", u"no-historical-ligatures"},
                                   {u"contextual", u"no-contextual"}},
                                  true);
    case CSSPropertyFontVariantNumeric:
      return validVariantKeywords(v,
                                  {{u"lining-nums", u"oldstyle-nums"},
                                   {u"proportional-nums", u"tabular-nums"},
                                   {u"diagonal-fractions", u"stacked-fractions"},
                                   {u"ordinal"},
                                   {u"slashed-zero"}},
                                  false);
    case CSSPropertyFontFeatureSettings:
      return validFeatureSettings(v);
    case CSSPropertyTabSize:
      // A number of spaces, or a length; neither negative.
      return (v.kind == CSSValue::Number ||
              (v.kind == CSSValue::Dimension && isLengthUnit(v.text))) &&
             v.number >= 0;
    case CSSPropertyTextShadow:
    case CSSPropertyBoxShadow:
      return validShadow(v, id == CSSPropertyBoxShadow);
    case CSSPropertyBackgroundRepeat:
      return validRepeat(v);
    case CSSPropertyBackgroundSize:
      return validBackgroundSize(v);
    case CSSPropertyBackgroundPosition:
      return validBackgroundPosition(v, quirks);
    case CSSPropertyQuotes:
      return validQuotes(v);
    case CSSPropertyCounterReset:
    case CSSPropertyCounterIncrement:
    case CSSPropertyCounterSet:
      return validCounters(v);
    case CSSPropertyBorderSpacing:
      return validBorderSpacing(v);
    case CSSPropertyTextEmphasisPosition:
      return validEmphasisPosition(v);
    case CSSPropertyTransformOrigin:
      return validTransformOrigin(v);
    case CSSPropertyBorderImage:
      return validBorderImage(v);
    case CSSPropertyAspectRatio:
      return validAspectRatio(v);
    default:
      // A property without a case is accepted unexamined, so true does not prove that the value
      // was checked.
      return true;
  }
}

}  // namespace WebCore
