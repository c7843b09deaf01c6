// Tag and attribute codes of version-7 book markup (ERendererTagAtt), the
// tag flag table and the two class tables with which the book markup parser
// repairs loose markup.
//
// Tags and attributes share one numbering, 1-209 (0 = none); the
// converter's build goes on with 210 aid (a string-valued attribute) and
// 211 rt, 212 rp, 213 rb (inline tags). Names are matched without regard
// to ASCII case through f_HTMLTagPropsRootNode.
//
// kgHTMLTagInfos, one u16 per code:
//   bits  meaning
//   0-4   class (below)
//   5     0x20  a tag
//   6     0x40  an attribute
//   7     0x80  the element ends where another of the same kind begins
//   8     0x100 an empty element (no end tag)
//   9     0x200 the attribute's value (or the tag's content) is a string
// Classes: 0 inline, 1 block, 2 object, 3 document part, 4 table cell,
// 5 table row, 6 table section, 7 table, 8 root, 9 definition list,
// 10 definition item, 11 list, 12 list item, 13 form, 14 form control,
// 15 option, 16 division, 17 raw content.
//
// kgHTMLDTDClosing[c]: bit k set when a tag of class c may close an open
// element of class k on its way down the stack. kgHTMLDTDContaining[c]:
// bit k set when an open element of class c may directly contain one of
// class k.
//
// Thread safety: constant data; every function may be called from any
// thread.
#pragma once

#include <cstdint>

enum ERendererTagAtt : uint32_t {
  HT_NONE = 0,
  HT_HTML = 1,
  HT_BODY = 2,
  HT_META = 3,
  HT_LINK = 4,
  HT_TITLE = 5,
  HT_HEAD = 6,
  HT_H1 = 7,
  HT_H2 = 8,
  HT_H3 = 9,
  HT_H4 = 10,
  HT_H5 = 11,
  HT_H6 = 12,
  HT_BIG = 13,
  HT_SMALL = 14,
  HT_U = 15,
  HT_I = 16,
  HT_BOLD = 17,
  HT_B = 18,
  HT_STRONG = 19,
  HT_S = 20,
  HT_STRIKE = 21,
  HT_CODE = 22,
  HT_SAMP = 23,
  HT_KBD = 24,
  HT_Q = 25,
  HT_CITE = 26,
  HT_VAR = 27,
  HT_EM = 28,
  HT_DFN = 29,
  HT_TT = 30,
  HT_P = 31,
  HT_BR = 32,
  HT_HR = 33,
  HT_BLOCKQUOTE = 34,
  HT_CENTER = 35,
  HT_DIV = 36,
  HT_SPAN = 37,
  HT_UL = 38,
  HT_OL = 39,
  HT_LI = 40,
  HT_DL = 41,
  HT_DT = 42,
  HT_DD = 43,
  HT_TABLE = 44,
  HT_TR = 45,
  HT_TD = 46,
  HT_TH = 47,
  HT_A = 48,
  HT_SCRIPT = 49,
  HT_IMG = 50,
  HT_ALIGN = 51,
  HT_COLOR = 52,
  HT_BGCOLOR = 53,
  HT_WIDTH = 54,
  HT_HEIGHT = 55,
  HT_SRC = 56,
  HT_CLASS = 57,
  HT_RECINDEX = 58,
  HT_FILEPOS = 59,
  HT_INLINE = 60,
  HT_BORDER = 61,
  HT_CELLSPACING = 62,
  HT_CELLPADDING = 63,
  HT_REFERENCE = 64,
  HT_METADATA = 65,
  HT_TYPE = 66,
  HT_GUIDE = 67,
  HT_LOGHOST = 68,
  HT_URL = 69,
  HT_ENCODING = 70,
  HT_PREFIX = 71,
  HT_LOGAS = 72,
  HT_THEAD = 73,
  HT_TFOOT = 74,
  HT_TBODY = 75,
  HT_MAP = 76,
  HT_AREA = 77,
  HT_SUB = 78,
  HT_SUP = 79,
  HT_CLEAN = 80,
  HT_FORM = 81,
  HT_INPUT = 82,
  HT_BUTTON = 83,
  HT_SELECT = 84,
  HT_OPTGROUP = 85,
  HT_OPTION = 86,
  HT_TEXTAREA = 87,
  HT_LABEL = 88,
  HT_COLSPAN = 89,
  HT_ROWSPAN = 90,
  HT_VALIGN = 91,
  HT_ID = 92,
  HT_BACKGROUND = 93,
  HT_LANG = 94,
  HT_SHAPE = 95,
  HT_COORDS = 96,
  HT_HREF = 97,
  HT_NAME = 98,
  HT_SUMMARY = 99,
  HT_ACTION = 100,
  HT_METHOD = 101,
  HT_ENCTYPE = 102,
  HT_FOR = 103,
  HT_ACCESSKEY = 104,
  HT_VALUE = 105,
  HT_CHECKED = 106,
  HT_DISABLED = 107,
  HT_READONLY = 108,
  HT_SIZE = 109,
  HT_MAXLENGTH = 110,
  HT_ALT = 111,
  HT_USEMAP = 112,
  HT_TABINDEX = 113,
  HT_MULTIPLE = 114,
  HT_STYLE = 115,
  HT_MEDIA = 116,
  HT_ONCLICK = 117,
  HT_DC_TITLE = 118,
  HT_DC_LANGUAGE = 119,
  HT_QLV_IGNORE = 120,
  HT_QLV_PAGEBREAK = 121,
  HT_QLV_SECTION = 122,
  HT_QLV_PAGE_ROLE = 123,
  HT_TOPMARGIN = 124,
  HT_LEFTMARGIN = 125,
  HT_RIGHTMARGIN = 126,
  HT_BOTTOMMARGIN = 127,
  HT_HSPACE = 128,
  HT_VSPACE = 129,
  HT_LORECINDEX = 130,
  HT_HIRECINDEX = 131,
  HT_FONT = 132,
  HT_FACE = 133,
  HT_QLV_NU = 134,
  HT_DESCENT = 135,
  HT_BORDERCOLOR = 136,
  HT_QLV_FRAMESET = 137,
  HT_ONCHANGE = 138,
  HT_SELECTED = 139,
  HT_QLV_TTS = 140,
  HT_PHON = 141,
  HT_ENDFILEPOS = 142,
  HT_QLV_DEMOEND = 143,
  HT_ONSUBMIT = 144,
  HT_ONRESET = 145,
  HT_QLV_AUTO_SUBMIT = 146,
  HT_ONLOAD = 147,
  HT_QLV_PERSISTENT = 148,
  HT_INPUT_RESTRICT = 149,
  HT_RSS = 150,
  HT_CHANNEL = 151,
  HT_DESCRIPTION = 152,
  HT_LANGUAGE = 153,
  HT_COPYRIGHT = 154,
  HT_MANAGINGEDITOR = 155,
  HT_WEBMASTER = 156,
  HT_PUBDATE = 157,
  HT_LASTBUILDDATE = 158,
  HT_CATEGORY = 159,
  HT_GENERATOR = 160,
  HT_DOCS = 161,
  HT_CLOUD = 162,
  HT_TTL = 163,
  HT_IMAGE = 164,
  HT_TEXTINPUT = 165,
  HT_SKIPHOURS = 166,
  HT_SKIPDAYS = 167,
  HT_ITEM = 168,
  HT_AUTHOR = 169,
  HT_COMMENTS = 170,
  HT_ENCLOSURE = 171,
  HT_GUID = 172,
  HT_SOURCE = 173,
  HT_FEED = 174,
  HT_ENTRY = 175,
  HT_ITEMS = 176,
  HT_UPDATED = 177,
  HT_SUBTITLE = 178,
  HT_RIGHTS = 179,
  HT_PUBLISHED = 180,
  HT_CONTRIBUTOR = 181,
  HT_CONTENT = 182,
  HT_LOGO = 183,
  HT_ICON = 184,
  HT_RDF_RDF = 185,
  HT_RDF_SEQ = 186,
  HT_RDF_LI = 187,
  HT_DC_PUBLISHER = 188,
  HT_DC_CREATOR = 189,
  HT_DC_RIGHTS = 190,
  HT_DC_DATE = 191,
  HT_DC_DESCRIPTION = 192,
  HT_DC_SUBJECT = 193,
  HT_SY_UPDATEPERIOD = 194,
  HT_SY_UPDATEFREQUENCY = 195,
  HT_SY_UPDATEBASE = 196,
  HT_VERSION = 197,
  HT_RDF_RESOURCE = 198,
  HT_RDF_ABOUT = 199,
  HT_CONTENT_ENCODED = 200,
  HT_HTTP_EQUIV = 201,
  HT_XML = 202,
  HT_XML_LANG = 203,
  HT_DCTERMS_ABSTRACT = 204,
  HT_REL = 205,
  HT_VIDEO = 206,
  HT_AUDIO = 207,
  HT_MEDIARECINDEX = 208,
  HT_CONTROLS = 209,
  HT_AID = 210,
  HT_RT = 211,
  HT_RP = 212,
  HT_RB = 213,
};

inline constexpr uint32_t kHTMLTagClassCount = 18;

enum EHTMLTagFlag : uint16_t {
  HTML_TAG_CLASS_MASK = 0x1F,
  HTML_FLAG_TAG = 0x20,
  HTML_FLAG_ATTRIBUTE = 0x40,
  HTML_FLAG_AUTO_CLOSE = 0x80,
  HTML_FLAG_EMPTY = 0x100,
  HTML_FLAG_STRING = 0x200,
};

// Indexed by code, entry 0 for "none"; kgHTMLTagInfoCount entries (210 in
// the reader's build, 214 in the converter's).
extern const uint16_t kgHTMLTagInfos[];
extern const uint32_t kgHTMLTagInfoCount;
extern const uint32_t kgHTMLDTDClosing[kHTMLTagClassCount];
extern const uint32_t kgHTMLDTDContaining[kHTMLTagClassCount];

// The flags of code; 0 for a code beyond the table.
inline uint16_t f_get_tag_info(uint32_t code) {
  return code < kgHTMLTagInfoCount ? kgHTMLTagInfos[code] : 0;
}
inline uint32_t f_get_tag_class(uint32_t code) {
  return f_get_tag_info(code) & HTML_TAG_CLASS_MASK;
}
// Class 0.
bool f_is_tag_inline(uint32_t code);
// Classes 1, 9, 10, 11, 12.
bool f_is_tag_block(uint32_t code);
// Classes 2, 13, 14, 17.
bool f_is_tag_object(uint32_t code);
// Classes 4, 5, 6, 7.
bool f_is_tag_table_component(uint32_t code);
bool f_is_html_tag(uint32_t code);
bool f_is_html_att(uint32_t code);
bool f_is_html_tag_empty(uint32_t code);
bool f_is_attr_string_coded(uint32_t code);
// True when a tag of class closer may close an open element of class open.
bool f_dtd_may_close(uint32_t closer, uint32_t open);
// True when an open element of class outer may contain one of class inner.
bool f_dtd_may_contain(uint32_t outer, uint32_t inner);
