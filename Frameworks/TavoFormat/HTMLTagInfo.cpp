// The tag flag table and the class tables (see HTMLTagInfo.h).
#include "TavoFormat/HTMLTagInfo.h"

namespace {

constexpr uint32_t C(uint32_t k) {
  return 1u << k;
}

}  // namespace

// clang-format off
const uint16_t kgHTMLTagInfos[] = {
    0x000,  // 0 none
    0x028,  // 1 html
    0x023,  // 2 body
    0x122,  // 3 meta
    0x122,  // 4 link
    0x223,  // 5 title
    0x023,  // 6 head
    0x021,  // 7 h1
    0x021,  // 8 h2
    0x021,  // 9 h3
    0x021,  // 10 h4
    0x021,  // 11 h5
    0x021,  // 12 h6
    0x020,  // 13 big
    0x020,  // 14 small
    0x020,  // 15 u
    0x020,  // 16 i
    0x020,  // 17 bold
    0x020,  // 18 b
    0x020,  // 19 strong
    0x020,  // 20 s
    0x020,  // 21 strike
    0x020,  // 22 code
    0x020,  // 23 samp
    0x020,  // 24 kbd
    0x020,  // 25 q
    0x020,  // 26 cite
    0x020,  // 27 var
    0x020,  // 28 em
    0x020,  // 29 dfn
    0x020,  // 30 tt
    0x0A1,  // 31 p
    0x120,  // 32 br
    0x122,  // 33 hr
    0x021,  // 34 blockquote
    0x0A1,  // 35 center
    0x030,  // 36 div
    0x020,  // 37 span
    0x02B,  // 38 ul
    0x02B,  // 39 ol
    0x0AC,  // 40 li
    0x029,  // 41 dl
    0x0AA,  // 42 dt
    0x0AA,  // 43 dd
    0x027,  // 44 table
    0x0A5,  // 45 tr
    0x0A4,  // 46 td
    0x0A4,  // 47 th
    0x020,  // 48 a
    0x031,  // 49 script
    0x122,  // 50 img
    0x040,  // 51 align
    0x040,  // 52 color
    0x040,  // 53 bgcolor
    0x060,  // 54 width
    0x060,  // 55 height
    0x240,  // 56 src
    0x040,  // 57 class
    0x040,  // 58 recindex
    0x040,  // 59 filepos
    0x040,  // 60 inline
    0x040,  // 61 border
    0x040,  // 62 cellspacing
    0x040,  // 63 cellpadding
    0x122,  // 64 reference
    0x022,  // 65 metadata
    0x240,  // 66 type
    0x022,  // 67 guide
    0x122,  // 68 loghost
    0x260,  // 69 url
    0x040,  // 70 encoding
    0x240,  // 71 prefix
    0x240,  // 72 logas
    0x0A6,  // 73 thead
    0x0A6,  // 74 tfoot
    0x0A6,  // 75 tbody
    0x022,  // 76 map
    0x122,  // 77 area
    0x020,  // 78 sub
    0x020,  // 79 sup
    0x023,  // 80 clean
    0x02D,  // 81 form
    0x12E,  // 82 input
    0x12E,  // 83 button
    0x02E,  // 84 select
    0x02F,  // 85 optgroup
    0x0AF,  // 86 option
    0x02E,  // 87 textarea
    0x32E,  // 88 label
    0x040,  // 89 colspan
    0x040,  // 90 rowspan
    0x040,  // 91 valign
    0x240,  // 92 id
    0x240,  // 93 background
    0x040,  // 94 lang
    0x040,  // 95 shape
    0x240,  // 96 coords
    0x240,  // 97 href
    0x240,  // 98 name
    0x240,  // 99 summary
    0x240,  // 100 action
    0x040,  // 101 method
    0x040,  // 102 enctype
    0x240,  // 103 for
    0x040,  // 104 accesskey
    0x240,  // 105 value
    0x040,  // 106 checked
    0x040,  // 107 disabled
    0x040,  // 108 readonly
    0x040,  // 109 size
    0x040,  // 110 maxlength
    0x240,  // 111 alt
    0x240,  // 112 usemap
    0x040,  // 113 tabindex
    0x040,  // 114 multiple
    0x231,  // 115 style
    0x240,  // 116 media
    0x240,  // 117 onclick
    0x031,  // 118 dc:title
    0x031,  // 119 dc:language
    0x040,  // 120 qlv:ignore
    0x122,  // 121 qlv:pagebreak
    0x0A3,  // 122 qlv:section
    0x040,  // 123 qlv:page_role
    0x040,  // 124 topmargin
    0x040,  // 125 leftmargin
    0x040,  // 126 rightmargin
    0x040,  // 127 bottommargin
    0x040,  // 128 hspace
    0x040,  // 129 vspace
    0x040,  // 130 lorecindex
    0x040,  // 131 hirecindex
    0x020,  // 132 font
    0x240,  // 133 face
    0x020,  // 134 qlv:nu
    0x040,  // 135 descent
    0x040,  // 136 bordercolor
    0x0A3,  // 137 qlv:frameset
    0x240,  // 138 onchange
    0x040,  // 139 selected
    0x220,  // 140 qlv:tts
    0x220,  // 141 phon
    0x040,  // 142 endfilepos
    0x122,  // 143 qlv:demoend
    0x240,  // 144 onsubmit
    0x240,  // 145 onreset
    0x040,  // 146 qlv:auto-submit
    0x240,  // 147 onload
    0x040,  // 148 qlv:persistent
    0x000,  // 149 input_restrict
    0x223,  // 150 rss
    0x223,  // 151 channel
    0x223,  // 152 description
    0x223,  // 153 language
    0x223,  // 154 copyright
    0x223,  // 155 managingeditor
    0x223,  // 156 webmaster
    0x223,  // 157 pubdate
    0x223,  // 158 lastbuilddate
    0x223,  // 159 category
    0x223,  // 160 generator
    0x223,  // 161 docs
    0x223,  // 162 cloud
    0x223,  // 163 ttl
    0x223,  // 164 image
    0x223,  // 165 textinput
    0x223,  // 166 skiphours
    0x223,  // 167 skipdays
    0x223,  // 168 item
    0x223,  // 169 author
    0x223,  // 170 comments
    0x223,  // 171 enclosure
    0x223,  // 172 guid
    0x223,  // 173 source
    0x223,  // 174 feed
    0x223,  // 175 entry
    0x223,  // 176 items
    0x223,  // 177 updated
    0x223,  // 178 subtitle
    0x223,  // 179 rights
    0x223,  // 180 published
    0x223,  // 181 contributor
    0x263,  // 182 content
    0x223,  // 183 logo
    0x223,  // 184 icon
    0x223,  // 185 rdf:rdf
    0x223,  // 186 rdf:seq
    0x223,  // 187 rdf:li
    0x223,  // 188 dc:publisher
    0x223,  // 189 dc:creator
    0x223,  // 190 dc:rights
    0x223,  // 191 dc:date
    0x223,  // 192 dc:description
    0x223,  // 193 dc:subject
    0x223,  // 194 sy:updateperiod
    0x223,  // 195 sy:updatefrequency
    0x223,  // 196 sy:updatebase
    0x240,  // 197 version
    0x240,  // 198 rdf:resource
    0x240,  // 199 rdf:about
    0x223,  // 200 content:encoded
    0x240,  // 201 http-equiv
    0x223,  // 202 xml
    0x240,  // 203 xml:lang
    0x223,  // 204 dcterms:abstract
    0x240,  // 205 rel
    0x022,  // 206 video
    0x022,  // 207 audio
    0x040,  // 208 mediarecindex
    0x240,  // 209 controls
#ifdef FRAMEWORK_CONVERTER
    0x240,  // 210 aid
    0x020,  // 211 rt
    0x020,  // 212 rp
    0x020,  // 213 rb
#endif
};
// clang-format on

const uint32_t kgHTMLTagInfoCount = sizeof kgHTMLTagInfos / sizeof kgHTMLTagInfos[0];

const uint32_t kgHTMLDTDClosing[kHTMLTagClassCount] = {
    C(0),                                                               // 0
    C(0) | C(1) | C(2) | C(9) | C(10) | C(11) | C(12) | C(14) | C(15),  // 1
    C(2),                                                               // 2
    C(0) | C(1) | C(2) | C(4) | C(5) | C(6) | C(7) | C(9) | C(10) | C(11) | C(12) | C(13) | C(14) |
        C(15) | C(16) | C(17),  // 3
    C(0) | C(1) | C(2) | C(4) | C(9) | C(10) | C(11) | C(12) | C(13) | C(14) | C(15) | C(16) |
        C(17),  // 4
    C(0) | C(1) | C(2) | C(4) | C(5) | C(9) | C(10) | C(11) | C(12) | C(13) | C(14) | C(15) |
        C(16) | C(17),  // 5
    C(0) | C(1) | C(2) | C(4) | C(5) | C(6) | C(9) | C(10) | C(11) | C(12) | C(13) | C(14) | C(15) |
        C(16) | C(17),  // 6
    C(0) | C(1) | C(2) | C(4) | C(5) | C(6) | C(9) | C(10) | C(11) | C(12) | C(13) | C(14) | C(15) |
        C(16) | C(17),                                                                          // 7
    0,                                                                                          // 8
    C(0) | C(1) | C(2) | C(9) | C(10) | C(11) | C(12) | C(13) | C(14) | C(15) | C(16) | C(17),  // 9
    C(0) | C(1) | C(2) | C(9) | C(10) | C(11) | C(12) | C(13) | C(14) | C(15) | C(16) |
        C(17),  // 10
    C(0) | C(1) | C(2) | C(9) | C(10) | C(11) | C(12) | C(13) | C(14) | C(15) | C(16) |
        C(17),                   // 11
    C(0) | C(1) | C(2) | C(12),  // 12
    C(0) | C(1) | C(2) | C(4) | C(5) | C(6) | C(7) | C(9) | C(10) | C(11) | C(12) | C(13) | C(14) |
        C(15) | C(16) | C(17),                                          // 13
    C(15),                                                              // 14
    C(15),                                                              // 15
    C(0) | C(1) | C(2) | C(9) | C(10) | C(11) | C(12) | C(14) | C(15),  // 16
    C(17),                                                              // 17
};

const uint32_t kgHTMLDTDContaining[kHTMLTagClassCount] = {
    C(0) | C(1) | C(2) | C(3) | C(7) | C(9) | C(11) | C(13) | C(14) | C(16) | C(17),  // 0
    C(0) | C(1) | C(2) | C(3) | C(7) | C(9) | C(11) | C(13) | C(14) | C(16) | C(17),  // 1
    C(2) | C(17),                                                                     // 2
    C(0) | C(1) | C(2) | C(3) | C(7) | C(9) | C(11) | C(13) | C(14) | C(16) | C(17),  // 3
    C(0) | C(1) | C(2) | C(7) | C(9) | C(10) | C(11) | C(12) | C(13) | C(14) | C(15) | C(16) |
        C(17),                                                                                // 4
    C(4),                                                                                     // 5
    C(5),                                                                                     // 6
    C(5) | C(6),                                                                              // 7
    C(0) | C(1) | C(2) | C(3) | C(7) | C(9) | C(11) | C(13) | C(14) | C(16) | C(17),          // 8
    C(10),                                                                                    // 9
    C(0) | C(1) | C(2) | C(3) | C(7) | C(9) | C(11) | C(13) | C(14) | C(16) | C(17),          // 10
    C(0) | C(1) | C(2) | C(3) | C(7) | C(9) | C(11) | C(12) | C(13) | C(14) | C(16) | C(17),  // 11
    C(0) | C(1) | C(2) | C(3) | C(7) | C(9) | C(11) | C(13) | C(14) | C(16) | C(17),          // 12
    C(0) | C(1) | C(2) | C(3) | C(7) | C(9) | C(11) | C(13) | C(14) | C(16) | C(17),          // 13
    C(15),                                                                                    // 14
    C(15),                                                                                    // 15
    C(0) | C(1) | C(2) | C(3) | C(7) | C(9) | C(11) | C(13) | C(14) | C(16) | C(17),          // 16
    0,                                                                                        // 17
};

namespace {

bool class_in(uint32_t code, uint32_t classes) {
  return (f_get_tag_info(code) & HTML_FLAG_TAG) != 0 && (classes & C(f_get_tag_class(code))) != 0;
}

}  // namespace

bool f_is_tag_inline(uint32_t code) {
  return class_in(code, C(0));
}
bool f_is_tag_block(uint32_t code) {
  return class_in(code, C(1) | C(9) | C(10) | C(11) | C(12));
}
bool f_is_tag_object(uint32_t code) {
  return class_in(code, C(2) | C(13) | C(14) | C(17));
}
bool f_is_tag_table_component(uint32_t code) {
  return class_in(code, C(4) | C(5) | C(6) | C(7));
}
bool f_is_html_tag(uint32_t code) {
  return (f_get_tag_info(code) & HTML_FLAG_TAG) != 0;
}
bool f_is_html_att(uint32_t code) {
  return (f_get_tag_info(code) & HTML_FLAG_ATTRIBUTE) != 0;
}
bool f_is_html_tag_empty(uint32_t code) {
  return (f_get_tag_info(code) & HTML_FLAG_EMPTY) != 0;
}
bool f_is_attr_string_coded(uint32_t code) {
  return (f_get_tag_info(code) & HTML_FLAG_STRING) != 0;
}
bool f_dtd_may_close(uint32_t closer, uint32_t open) {
  return closer < kHTMLTagClassCount && open < kHTMLTagClassCount &&
         (kgHTMLDTDClosing[closer] & C(open)) != 0;
}
bool f_dtd_may_contain(uint32_t outer, uint32_t inner) {
  return outer < kHTMLTagClassCount && inner < kHTMLTagClassCount &&
         (kgHTMLDTDContaining[outer] & C(inner)) != 0;
}
