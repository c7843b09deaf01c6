// Generated markup that makes a parser collect very many pieces of one kind:
// attributes in one start tag, references in one text run, comments or CDATA
// sections in one element, elements nested in one another. Shared by the
// scaling tests and the scaling benchmark, which feed the same shapes at
// growing sizes.
#pragma once

#include <cstdint>
#include <string>

namespace hostile_markup {

enum class Shape {
  kAttributes,  // <a a0="v" a1="v" ... />
  kReferences,  // <a>&amp;&amp;...</a>
  kComments,    // <a><!----><!---->...</a>
  kCData,       // <a><![CDATA[x]]>...</a>
  kNesting,     // <a><a>...</a></a>
};

inline const char* shape_name(Shape shape) {
  switch (shape) {
    case Shape::kAttributes:
      return "attributes";
    case Shape::kReferences:
      return "references";
    case Shape::kComments:
      return "comments";
    case Shape::kCData:
      return "cdata";
    case Shape::kNesting:
      return "nesting";
  }
  return "?";
}

// The document of n pieces of the shape.
inline std::string make(Shape shape, uint32_t n) {
  std::string s;
  auto repeat = [&](const char* piece, size_t length) {
    s.reserve(s.size() + length * n + 16);
    for (uint32_t i = 0; i < n; ++i) s.append(piece, length);
  };
  switch (shape) {
    case Shape::kAttributes:
      s.reserve(static_cast<size_t>(n) * 14 + 8);
      s += "<a";
      for (uint32_t i = 0; i < n; ++i) {
        s += " a";
        s += std::to_string(i);
        s += "=\"v\"";
      }
      s += "/>";
      break;
    case Shape::kReferences:
      s += "<a>";
      repeat("&amp;", 5);
      s += "</a>";
      break;
    case Shape::kComments:
      s += "<a>";
      repeat("<!---->", 7);
      s += "</a>";
      break;
    case Shape::kCData:
      s += "<a>";
      repeat("<![CDATA[x]]>", 13);
      s += "</a>";
      break;
    case Shape::kNesting:
      repeat("<a>", 3);
      repeat("</a>", 4);
      break;
  }
  return s;
}

}  // namespace hostile_markup
