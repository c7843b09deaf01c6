// An ordered set of declarations (longhands with their priority): a rule's
// block or an element's inline style.
#pragma once

#include <vector>

#include "platform/webengine/CSSPropertyParser.h"

namespace WebCore {

// A custom property's declaration ("--name: value"): the value as written.
struct CSSCustomProperty {
  String name;
  String value;
  bool important = false;
};

// A declaration of an SVG painting property (fill, stroke, stop-color, ...)
// that the engine does not lay out with: its lower-case name and its value
// as written, for the SVG pictures the rule styles (librsvg reads them).
using CSSSVGProperty = CSSCustomProperty;

// Whether the lower-case name is one of those SVG painting properties; one
// that an element takes from its parent when nothing sets it.
bool isSVGPaintingProperty(std::u16string_view name);
bool isInheritedSVGPaintingProperty(std::u16string_view name);

class StylePropertySet {
 public:
  const std::vector<CSSProperty>& properties() const { return properties_; }
  const std::vector<CSSCustomProperty>& customProperties() const { return custom_; }
  const std::vector<CSSSVGProperty>& svgProperties() const { return svg_; }
  bool isEmpty() const { return properties_.empty() && custom_.empty() && svg_.empty(); }
  const CSSProperty* find(CSSPropertyID id) const;

  // Adds or replaces a longhand. Inside one block an important declaration
  // is not replaced by a later normal one unless replaceImportant is set
  // (the style objects' setProperty replaces either way).
  void set(CSSProperty property, bool replaceImportant = false);
  // The same for a custom property (names are case-sensitive).
  void setCustom(CSSCustomProperty property);
  // The same for an SVG painting property.
  void setSVG(CSSSVGProperty property);
  // Removes a longhand, or every longhand of a shorthand; whether anything
  // went.
  bool remove(CSSPropertyID id);
  void clear() { properties_.clear(), custom_.clear(), svg_.clear(); }

  // Parses value as id (a longhand or shorthand) and sets what it gives;
  // false, changing nothing, when the value is invalid.
  bool setProperty(CSSPropertyID id, std::u16string_view value, bool important,
                   const CSSParserContext& context);
  // Replaces the declarations by those of a declaration list; what cannot
  // be parsed is dropped declaration by declaration. Returns the number of
  // dropped declarations.
  int parseDeclarations(std::u16string_view text, const CSSParserContext& context);

  // The value of a longhand, or of a shorthand when its longhands allow
  // writing it; empty when not set.
  String getPropertyValue(CSSPropertyID id) const;
  bool isPropertyImportant(CSSPropertyID id) const;
  // "name: value; name: value !important;", shorthands folded where all
  // their longhands are set with one priority.
  String asText() const;

 private:
  std::vector<CSSProperty> properties_;
  std::vector<CSSCustomProperty> custom_;
  std::vector<CSSSVGProperty> svg_;
};

}  // namespace WebCore
