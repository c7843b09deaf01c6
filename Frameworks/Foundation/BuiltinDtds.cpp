// The built-in HTML and book DTDs: their tables and their build.
#include "Foundation/BuiltinDtds.h"

#include <cstring>
#include <new>

namespace {

const char* const kEntityNames[HTMLDTD::kEntityCount] = {
    "%head_misc", "%heading",       "%list",         "%preformatted", "%fontstyle",
    "%phrase",    "%special",       "%formctrl",     "%inline",       "%block",
    "%flow",      "%pre_exclusion", "%head_content", "%html_content",
};

}  // namespace

// Elements of the HTML model, in creation order (index = position + 2 in an
// HTMLDTD: #cdata and #pcdata come first).
const SDtdElementInit kgHtmlDtdElements[kHtmlDtdElementCount] = {
    {"sub", 0},
    {"sup", 0},
    {"span", 0},
    {"bdo", 0},
    {"basefont", kDtdEndOptional | kDtdEmpty},
    {"font", 0},
    {"br", kDtdEndOptional | kDtdEmpty},
    {"body", kDtdImplicit | kDtdEndOptional},
    {"address", 0},
    {"div", 0},
    {"center", 0},
    {"a", 0},
    {"map", 0},
    {"area", kDtdEndOptional | kDtdEmpty},
    {"link", kDtdEndOptional | kDtdEmpty},
    {"img", kDtdEndOptional | kDtdEmpty},
    {"object", 0},
    {"param", kDtdEndOptional | kDtdEmpty},
    {"applet", 0},
    {"hr", kDtdEndOptional | kDtdEmpty},
    {"p", kDtdEndOptional},
    {"pre", 0},
    {"q", 0},
    {"blockquote", 0},
    {"ins", 0},
    {"del", 0},
    {"dl", 0},
    {"dt", kDtdEndOptional},
    {"dd", kDtdEndOptional},
    {"ol", 0},
    {"ul", 0},
    {"dir", 0},
    {"menu", 0},
    {"li", kDtdEndOptional},
    {"form", 0},
    {"label", 0},
    {"input", kDtdEndOptional | kDtdEmpty},
    {"select", 0},
    {"optgroup", 0},
    {"option", kDtdEndOptional},
    {"textarea", 0},
    {"fieldset", 0},
    {"legend", 0},
    {"button", 0},
    {"table", 0},
    {"caption", 0},
    {"thead", kDtdEndOptional},
    {"tfoot", kDtdEndOptional},
    {"tbody", kDtdImplicit | kDtdEndOptional},
    {"colgroup", kDtdEndOptional},
    {"col", kDtdEndOptional | kDtdEmpty},
    {"tr", kDtdImplicit | kDtdEndOptional},
    {"th", kDtdEndOptional},
    {"td", kDtdEndOptional},
    {"frameset", 0},
    {"frame", kDtdEndOptional | kDtdEmpty},
    {"iframe", 0},
    {"noframes", 0},
    {"head", kDtdImplicit | kDtdEndOptional},
    {"title", 0},
    {"isindex", kDtdEndOptional | kDtdEmpty},
    {"base", kDtdEndOptional | kDtdEmpty},
    {"meta", kDtdEndOptional | kDtdEmpty},
    {"style", 0},
    {"script", 0},
    {"noscript", 0},
    {"html", kDtdImplicit | kDtdEndOptional},
    {"tt", 0},
    {"i", 0},
    {"b", 0},
    {"u", 0},
    {"s", 0},
    {"strike", 0},
    {"big", 0},
    {"small", 0},
    {"em", 0},
    {"strong", 0},
    {"dfn", 0},
    {"code", 0},
    {"samp", 0},
    {"kbd", 0},
    {"var", 0},
    {"cite", 0},
    {"abbr", 0},
    {"acronym", 0},
    {"h1", 0},
    {"h2", 0},
    {"h3", 0},
    {"h4", 0},
    {"h5", 0},
    {"h6", 0},
};

// Content entries, in the order in which build adds them.
const SDtdContentInit kgHtmlDtdContent[] = {
    {0, DTD_REF_ENTITY, 8, 4},    // sub: %inline
    {1, DTD_REF_ENTITY, 8, 4},    // sup: %inline
    {2, DTD_REF_ENTITY, 8, 4},    // span: %inline
    {3, DTD_REF_ENTITY, 8, 4},    // bdo: %inline
    {5, DTD_REF_ENTITY, 8, 4},    // font: %inline
    {7, DTD_REF_ENTITY, 10, 4},   // body: %flow
    {7, DTD_REF_HTML, 24, 4},     // body: ins
    {7, DTD_REF_HTML, 25, 4},     // body: del
    {8, DTD_REF_ENTITY, 8, 4},    // address: %inline
    {8, DTD_REF_HTML, 20, 4},     // address: p
    {9, DTD_REF_ENTITY, 10, 4},   // div: %flow
    {10, DTD_REF_ENTITY, 10, 4},  // center: %flow
    {11, DTD_REF_ENTITY, 8, 4},   // a: %inline
    {11, DTD_REF_HTML, 11, 1},    // a: a
    {12, DTD_REF_ENTITY, 9, 4},   // map: %block
    {12, DTD_REF_HTML, 13, 4},    // map: area
    {16, DTD_REF_HTML, 17, 4},    // object: param
    {16, DTD_REF_ENTITY, 10, 4},  // object: %flow
    {18, DTD_REF_HTML, 17, 4},    // applet: param
    {18, DTD_REF_ENTITY, 10, 4},  // applet: %flow
    {20, DTD_REF_ENTITY, 8, 4},   // p: %inline
    {21, DTD_REF_ENTITY, 8, 4},   // pre: %inline
    {21, DTD_REF_ENTITY, 11, 1},  // pre: %pre_exclusion
    {22, DTD_REF_ENTITY, 8, 4},   // q: %inline
    {23, DTD_REF_ENTITY, 10, 4},  // blockquote: %flow
    {24, DTD_REF_ENTITY, 10, 4},  // ins: %flow
    {25, DTD_REF_ENTITY, 10, 4},  // del: %flow
    {26, DTD_REF_HTML, 27, 4},    // dl: dt
    {26, DTD_REF_HTML, 28, 4},    // dl: dd
    {27, DTD_REF_ENTITY, 8, 4},   // dt: %inline
    {28, DTD_REF_ENTITY, 10, 4},  // dd: %flow
    {29, DTD_REF_HTML, 33, 5},    // ol: li
    {30, DTD_REF_HTML, 33, 5},    // ul: li
    {31, DTD_REF_HTML, 33, 5},    // dir: li
    {31, DTD_REF_ENTITY, 9, 1},   // dir: %block
    {32, DTD_REF_HTML, 33, 5},    // menu: li
    {32, DTD_REF_ENTITY, 9, 1},   // menu: %block
    {33, DTD_REF_ENTITY, 10, 4},  // li: %flow
    {34, DTD_REF_ENTITY, 10, 4},  // form: %flow
    {34, DTD_REF_HTML, 34, 1},    // form: form
    {35, DTD_REF_ENTITY, 8, 4},   // label: %inline
    {35, DTD_REF_HTML, 35, 1},    // label: label
    {37, DTD_REF_HTML, 38, 4},    // select: optgroup
    {37, DTD_REF_HTML, 39, 4},    // select: option
    {38, DTD_REF_HTML, 39, 5},    // optgroup: option
    {39, DTD_REF_PCDATA, 0, 2},   // option: #pcdata
    {40, DTD_REF_PCDATA, 0, 2},   // textarea: #pcdata
    {41, DTD_REF_PCDATA, 0, 2},   // fieldset: #pcdata
    {41, DTD_REF_HTML, 42, 2},    // fieldset: legend
    {41, DTD_REF_ENTITY, 10, 4},  // fieldset: %flow
    {42, DTD_REF_ENTITY, 8, 4},   // legend: %inline
    {43, DTD_REF_ENTITY, 10, 4},  // button: %flow
    {43, DTD_REF_HTML, 11, 1},    // button: a
    {43, DTD_REF_ENTITY, 7, 1},   // button: %formctrl
    {43, DTD_REF_HTML, 34, 1},    // button: form
    {43, DTD_REF_HTML, 60, 1},    // button: isindex
    {43, DTD_REF_HTML, 41, 1},    // button: fieldset
    {43, DTD_REF_HTML, 56, 1},    // button: iframe
    {44, DTD_REF_HTML, 45, 3},    // table: caption
    {44, DTD_REF_HTML, 50, 4},    // table: col
    {44, DTD_REF_HTML, 49, 4},    // table: colgroup
    {44, DTD_REF_HTML, 46, 3},    // table: thead
    {44, DTD_REF_HTML, 47, 3},    // table: tfoot
    {44, DTD_REF_HTML, 48, 5},    // table: tbody
    {44, DTD_REF_HTML, 51, 5},    // table: tr
    {45, DTD_REF_ENTITY, 8, 4},   // caption: %inline
    {46, DTD_REF_HTML, 51, 5},    // thead: tr
    {47, DTD_REF_HTML, 51, 5},    // tfoot: tr
    {48, DTD_REF_HTML, 51, 5},    // tbody: tr
    {49, DTD_REF_HTML, 50, 4},    // colgroup: col
    {51, DTD_REF_HTML, 52, 4},    // tr: th
    {51, DTD_REF_HTML, 53, 4},    // tr: td
    {52, DTD_REF_ENTITY, 10, 4},  // th: %flow
    {53, DTD_REF_ENTITY, 10, 4},  // td: %flow
    {54, DTD_REF_HTML, 54, 4},    // frameset: frameset
    {54, DTD_REF_HTML, 55, 4},    // frameset: frame
    {54, DTD_REF_HTML, 57, 3},    // frameset: noframes
    {56, DTD_REF_ENTITY, 10, 4},  // iframe: %flow
    {57, DTD_REF_ENTITY, 10, 4},  // noframes: %flow
    {57, DTD_REF_HTML, 57, 1},    // noframes: noframes
    {58, DTD_REF_ENTITY, 12, 2},  // head: %head_content
    {58, DTD_REF_ENTITY, 0, 4},   // head: %head_misc
    {59, DTD_REF_PCDATA, 0, 2},   // title: #pcdata
    {59, DTD_REF_ENTITY, 0, 1},   // title: %head_misc
    {63, DTD_REF_CDATA, 0, 2},    // style: #cdata
    {64, DTD_REF_CDATA, 0, 2},    // script: #cdata
    {65, DTD_REF_ENTITY, 10, 4},  // noscript: %flow
    {66, DTD_REF_ENTITY, 13, 2},  // html: %html_content
    {67, DTD_REF_ENTITY, 8, 4},   // tt: %inline
    {68, DTD_REF_ENTITY, 8, 4},   // i: %inline
    {69, DTD_REF_ENTITY, 8, 4},   // b: %inline
    {70, DTD_REF_ENTITY, 8, 4},   // u: %inline
    {71, DTD_REF_ENTITY, 8, 4},   // s: %inline
    {72, DTD_REF_ENTITY, 8, 4},   // strike: %inline
    {73, DTD_REF_ENTITY, 8, 4},   // big: %inline
    {74, DTD_REF_ENTITY, 8, 4},   // small: %inline
    {75, DTD_REF_ENTITY, 8, 4},   // em: %inline
    {76, DTD_REF_ENTITY, 8, 4},   // strong: %inline
    {77, DTD_REF_ENTITY, 8, 4},   // dfn: %inline
    {78, DTD_REF_ENTITY, 8, 4},   // code: %inline
    {79, DTD_REF_ENTITY, 8, 4},   // samp: %inline
    {80, DTD_REF_ENTITY, 8, 4},   // kbd: %inline
    {81, DTD_REF_ENTITY, 8, 4},   // var: %inline
    {82, DTD_REF_ENTITY, 8, 4},   // cite: %inline
    {83, DTD_REF_ENTITY, 8, 4},   // abbr: %inline
    {84, DTD_REF_ENTITY, 8, 4},   // acronym: %inline
    {85, DTD_REF_ENTITY, 8, 4},   // h1: %inline
    {86, DTD_REF_ENTITY, 8, 4},   // h2: %inline
    {87, DTD_REF_ENTITY, 8, 4},   // h3: %inline
    {88, DTD_REF_ENTITY, 8, 4},   // h4: %inline
    {89, DTD_REF_ENTITY, 8, 4},   // h5: %inline
    {90, DTD_REF_ENTITY, 8, 4},   // h6: %inline
};
const uint32_t kHtmlDtdContentCount = sizeof(kgHtmlDtdContent) / sizeof(kgHtmlDtdContent[0]);

// Entity members: elements first, then sub-entities, in order.
const SDtdMemberInit kgHtmlDtdMembers[] = {
    {0, DTD_REF_HTML, 64},    // %head_misc: script
    {0, DTD_REF_HTML, 63},    // %head_misc: style
    {0, DTD_REF_HTML, 62},    // %head_misc: meta
    {0, DTD_REF_HTML, 14},    // %head_misc: link
    {0, DTD_REF_HTML, 16},    // %head_misc: object
    {1, DTD_REF_HTML, 85},    // %heading: h1
    {1, DTD_REF_HTML, 86},    // %heading: h2
    {1, DTD_REF_HTML, 87},    // %heading: h3
    {1, DTD_REF_HTML, 88},    // %heading: h4
    {1, DTD_REF_HTML, 89},    // %heading: h5
    {1, DTD_REF_HTML, 90},    // %heading: h6
    {2, DTD_REF_HTML, 30},    // %list: ul
    {2, DTD_REF_HTML, 29},    // %list: ol
    {2, DTD_REF_HTML, 31},    // %list: dir
    {2, DTD_REF_HTML, 32},    // %list: menu
    {3, DTD_REF_HTML, 21},    // %preformatted: pre
    {4, DTD_REF_HTML, 67},    // %fontstyle: tt
    {4, DTD_REF_HTML, 68},    // %fontstyle: i
    {4, DTD_REF_HTML, 69},    // %fontstyle: b
    {4, DTD_REF_HTML, 70},    // %fontstyle: u
    {4, DTD_REF_HTML, 71},    // %fontstyle: s
    {4, DTD_REF_HTML, 72},    // %fontstyle: strike
    {4, DTD_REF_HTML, 73},    // %fontstyle: big
    {4, DTD_REF_HTML, 74},    // %fontstyle: small
    {5, DTD_REF_HTML, 75},    // %phrase: em
    {5, DTD_REF_HTML, 76},    // %phrase: strong
    {5, DTD_REF_HTML, 77},    // %phrase: dfn
    {5, DTD_REF_HTML, 78},    // %phrase: code
    {5, DTD_REF_HTML, 79},    // %phrase: samp
    {5, DTD_REF_HTML, 80},    // %phrase: kbd
    {5, DTD_REF_HTML, 81},    // %phrase: var
    {5, DTD_REF_HTML, 82},    // %phrase: cite
    {5, DTD_REF_HTML, 83},    // %phrase: abbr
    {5, DTD_REF_HTML, 84},    // %phrase: acronym
    {6, DTD_REF_HTML, 11},    // %special: a
    {6, DTD_REF_HTML, 15},    // %special: img
    {6, DTD_REF_HTML, 18},    // %special: applet
    {6, DTD_REF_HTML, 16},    // %special: object
    {6, DTD_REF_HTML, 5},     // %special: font
    {6, DTD_REF_HTML, 4},     // %special: basefont
    {6, DTD_REF_HTML, 6},     // %special: br
    {6, DTD_REF_HTML, 64},    // %special: script
    {6, DTD_REF_HTML, 12},    // %special: map
    {6, DTD_REF_HTML, 22},    // %special: q
    {6, DTD_REF_HTML, 0},     // %special: sub
    {6, DTD_REF_HTML, 1},     // %special: sup
    {6, DTD_REF_HTML, 2},     // %special: span
    {6, DTD_REF_HTML, 3},     // %special: bdo
    {6, DTD_REF_HTML, 56},    // %special: iframe
    {7, DTD_REF_HTML, 36},    // %formctrl: input
    {7, DTD_REF_HTML, 37},    // %formctrl: select
    {7, DTD_REF_HTML, 40},    // %formctrl: textarea
    {7, DTD_REF_HTML, 35},    // %formctrl: label
    {7, DTD_REF_HTML, 43},    // %formctrl: button
    {8, DTD_REF_PCDATA, 0},   // %inline: #pcdata
    {8, DTD_REF_ENTITY, 4},   // %inline: %fontstyle
    {8, DTD_REF_ENTITY, 5},   // %inline: %phrase
    {8, DTD_REF_ENTITY, 6},   // %inline: %special
    {8, DTD_REF_ENTITY, 7},   // %inline: %formctrl
    {9, DTD_REF_HTML, 20},    // %block: p
    {9, DTD_REF_HTML, 26},    // %block: dl
    {9, DTD_REF_HTML, 9},     // %block: div
    {9, DTD_REF_HTML, 10},    // %block: center
    {9, DTD_REF_HTML, 65},    // %block: noscript
    {9, DTD_REF_HTML, 57},    // %block: noframes
    {9, DTD_REF_HTML, 23},    // %block: blockquote
    {9, DTD_REF_HTML, 34},    // %block: form
    {9, DTD_REF_HTML, 60},    // %block: isindex
    {9, DTD_REF_HTML, 19},    // %block: hr
    {9, DTD_REF_HTML, 44},    // %block: table
    {9, DTD_REF_HTML, 41},    // %block: fieldset
    {9, DTD_REF_HTML, 8},     // %block: address
    {9, DTD_REF_ENTITY, 1},   // %block: %heading
    {9, DTD_REF_ENTITY, 2},   // %block: %list
    {9, DTD_REF_ENTITY, 3},   // %block: %preformatted
    {10, DTD_REF_ENTITY, 9},  // %flow: %block
    {10, DTD_REF_ENTITY, 8},  // %flow: %inline
    {11, DTD_REF_HTML, 15},   // %pre_exclusion: img
    {11, DTD_REF_HTML, 16},   // %pre_exclusion: object
    {11, DTD_REF_HTML, 18},   // %pre_exclusion: applet
    {11, DTD_REF_HTML, 73},   // %pre_exclusion: big
    {11, DTD_REF_HTML, 74},   // %pre_exclusion: small
    {11, DTD_REF_HTML, 0},    // %pre_exclusion: sub
    {11, DTD_REF_HTML, 1},    // %pre_exclusion: sup
    {11, DTD_REF_HTML, 5},    // %pre_exclusion: font
    {11, DTD_REF_HTML, 4},    // %pre_exclusion: basefont
    {12, DTD_REF_HTML, 59},   // %head_content: title
    {12, DTD_REF_HTML, 60},   // %head_content: isindex
    {12, DTD_REF_HTML, 61},   // %head_content: base
    {13, DTD_REF_HTML, 58},   // %html_content: head
    {13, DTD_REF_HTML, 7},    // %html_content: body
    {13, DTD_REF_HTML, 54},   // %html_content: frameset
};
const uint32_t kHtmlDtdMemberCount = sizeof(kgHtmlDtdMembers) / sizeof(kgHtmlDtdMembers[0]);

// The book format's elements, created before the HTML ones.
const SDtdElementInit kgBookDtdElements[kBookDtdElementCount] = {
    {"qlv:pagebreak", kDtdEndOptional | kDtdEmpty},
    {"qlv:nu", 0},
    {"qlv:section", 0},
    {"qlv:frameset", 0},
    {"qlv:slave-frame", 0},
    {"idx:entry", 0},
    {"idx:orth", 0},
    {"idx:key", 0},
    {"idx:short", 0},
    {"idx:gramgrp", kDtdEndOptional | kDtdEmpty},
    {"loghost", kDtdEndOptional | kDtdEmpty},
};

const SDtdContentInit kgBookDtdContent[] = {
    {1, DTD_REF_ENTITY, 8, 4},   // qlv:nu: %inline
    {2, DTD_REF_ENTITY, 10, 4},  // qlv:section: %flow
    {3, DTD_REF_ENTITY, 10, 4},  // qlv:frameset: %flow
    {4, DTD_REF_ENTITY, 10, 4},  // qlv:slave-frame: %flow
    {5, DTD_REF_ENTITY, 10, 4},  // idx:entry: %flow
    {5, DTD_REF_ELEMENT, 6, 4},  // idx:entry: idx:orth
    {5, DTD_REF_ELEMENT, 7, 4},  // idx:entry: idx:key
    {5, DTD_REF_ELEMENT, 8, 4},  // idx:entry: idx:short
    {5, DTD_REF_ELEMENT, 9, 4},  // idx:entry: idx:gramgrp
    {6, DTD_REF_PCDATA, 0, 2},   // idx:orth: #pcdata
    {7, DTD_REF_PCDATA, 0, 2},   // idx:key: #pcdata
    {8, DTD_REF_ENTITY, 10, 4},  // idx:short: %flow
};
const uint32_t kBookDtdContentCount = sizeof(kgBookDtdContent) / sizeof(kgBookDtdContent[0]);

const SDtdMemberInit kgBookDtdMembers[] = {
    {9, DTD_REF_ELEMENT, 0},   // %block: qlv:pagebreak
    {4, DTD_REF_ELEMENT, 1},   // %fontstyle: qlv:nu
    {9, DTD_REF_ELEMENT, 2},   // %block: qlv:section
    {9, DTD_REF_ELEMENT, 3},   // %block: qlv:frameset
    {9, DTD_REF_ELEMENT, 4},   // %block: qlv:slave-frame
    {9, DTD_REF_ELEMENT, 5},   // %block: idx:entry
    {8, DTD_REF_ELEMENT, 10},  // %inline: loghost
};
const uint32_t kBookDtdMemberCount = sizeof(kgBookDtdMembers) / sizeof(kgBookDtdMembers[0]);

namespace {

// Resolves a table reference; null when it names nothing.
struct Resolver {
  DTDElement* const* own;
  uint32_t own_count;
  DTDElement* const* html;  // null before the HTML elements exist
  DTDEntity* const* entities;
  DTDElement* cdata;
  DTDElement* pcdata;

  DTDElement* element(EDtdRefKind kind, uint16_t target) const {
    switch (kind) {
      case DTD_REF_ELEMENT:
        return target < own_count ? own[target] : nullptr;
      case DTD_REF_HTML:
        return html && target < kHtmlDtdElementCount ? html[target] : nullptr;
      case DTD_REF_CDATA:
        return cdata;
      case DTD_REF_PCDATA:
        return pcdata;
      default:
        return nullptr;
    }
  }
  DTDEntity* entity(EDtdRefKind kind, uint16_t target) const {
    return kind == DTD_REF_ENTITY && target < HTMLDTD::kEntityCount ? entities[target] : nullptr;
  }
};

// An element that cannot be made or kept is null in out and recorded in
// the DTD, whose build then leaves the model empty.
void create_elements(DTD& dtd, const SDtdElementInit* table, uint32_t count, DTDElement** out) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t f = table[i].flags;
    FOwned<DTDElement> element =
        f_make<DTDElement>(dtd, table[i].name, (f & kDtdImplicit) != 0, (f & kDtdEndOptional) != 0,
                           (f & kDtdEmpty) != 0);
    if (!element || element->get_index() < 0) {
      dtd.record_no_memory();
      out[i] = nullptr;
      continue;
    }
    out[i] = element.release();  // owned by the DTD
  }
}

void add_members(const Resolver& r, const SDtdMemberInit* table, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    DTDEntity* entity = r.entity(DTD_REF_ENTITY, table[i].entity);
    if (!entity) continue;
    if (table[i].kind == DTD_REF_ENTITY) {
      if (DTDEntity* sub = r.entity(table[i].kind, table[i].target)) entity->add(sub);
    } else if (DTDElement* element = r.element(table[i].kind, table[i].target)) {
      entity->add(element);
    }
  }
}

void add_content(const Resolver& r, const SDtdContentInit* table, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    DTDElement* parent = r.element(DTD_REF_ELEMENT, table[i].element);
    if (!parent) continue;
    if (table[i].kind == DTD_REF_ENTITY) {
      if (DTDEntity* entity = r.entity(table[i].kind, table[i].target))
        parent->add(entity, table[i].cardinality);
    } else if (DTDElement* child = r.element(table[i].kind, table[i].target)) {
      parent->add(child, table[i].cardinality);
    }
  }
}

// Position of a name in the HTML table; the tables name every element used
// here, so a miss is a fault of the tables.
uint32_t html_position(const char* name) {
  for (uint32_t i = 0; i < kHtmlDtdElementCount; ++i)
    if (std::strcmp(kgHtmlDtdElements[i].name, name) == 0) return i;
  return kHtmlDtdElementCount;
}

}  // namespace

HTMLDTD::HTMLDTD(bool implied_parents) : DTD(implied_parents) {
  for (uint32_t i = 0; i < kEntityCount; ++i) {
    FOwned<DTDEntity> entity = f_make<DTDEntity>(*this, kEntityNames[i]);
    if (!entity || !entity->is_owned()) {
      record_no_memory();
      continue;
    }
    entity_list_[i] = entity.release();  // owned by the DTD
  }
}

void HTMLDTD::build() {
  // Built already, or something of the model could not be made: a partial
  // model is never built (it stays empty).
  if (get_element_count() != 0 || is_incomplete()) return;
  DTDElement* html[kHtmlDtdElementCount];
  create_elements(*this, kgHtmlDtdElements, kHtmlDtdElementCount, html);
  const Resolver r{html,         kHtmlDtdElementCount, html,
                   entity_list_, cdata_element(),      pcdata_element()};
  add_members(r, kgHtmlDtdMembers, kHtmlDtdMemberCount);
  add_content(r, kgHtmlDtdContent, kHtmlDtdContentCount);
  DTD::build();
  if (is_incomplete()) return;

  auto at = [&html](const char* name) -> DTDElement* {
    const uint32_t i = html_position(name);
    return i < kHtmlDtdElementCount ? html[i] : nullptr;
  };
  form_ = at("form");
  table_ = at("table");
  DTDElement* body = at("body");
  for (const char* name : {"script", "object", "isindex"})
    if (DTDElement* e = at(name)) e->set_implicit_parent(body);

  const DTDEntity* block = entity_list_[ENT_BLOCK];
  for (uint32_t i = 0; i < get_element_count(); ++i) {
    DTDElement* e = element_at(i);
    if (e && block && block->has_sub_element(e)) e->set_level(1);
  }
  for (const char* name : {"tbody", "thead", "tfoot", "tr", "th", "td", "form"})
    if (DTDElement* e = at(name)) e->set_level(2);
  for (const char* name : {"div", "table"})
    if (DTDElement* e = at(name)) e->set_level(3);

  const DTDElement* div = at("div");
  const DTDElement* tr = at("tr");
  if (div && table_) set_cell(table_->get_index(), div->get_index(), kDtdIgnored);
  if (div && tr) set_cell(tr->get_index(), div->get_index(), kDtdIgnored);
}

bool HTMLDTD::can_close(const DTDElement* open, const DTDElement* incoming, bool strict) const {
  if (!open) return true;
  if (incoming && incoming == form_) {
    if (strict) return open->is_end_optional() && open->get_level() < 2;
    return open->is_end_optional() || open->get_level() < 2;
  }
  if (open == table_ && incoming == table_) return true;
  if (open->is_end_optional()) return true;
  if (!incoming) return false;
  if (strict) return incoming->get_level() > open->get_level();
  return incoming->get_level() >= open->get_level();
}

QuillstaveDTD::QuillstaveDTD(bool implied_parents) : HTMLDTD(implied_parents) {
  DTDElement* book[kBookDtdElementCount];
  create_elements(*this, kgBookDtdElements, kBookDtdElementCount, book);
  const Resolver r{book,         kBookDtdElementCount, nullptr,
                   entity_list_, cdata_element(),      pcdata_element()};
  add_content(r, kgBookDtdContent, kBookDtdContentCount);
  add_members(r, kgBookDtdMembers, kBookDtdMemberCount);
}
