/*
 * Drives the escaping functions for XML, HTML, URLs, JavaScript and ligatures with small inputs
 * and compares the output bytes. make() and make16() build a String in a given encoding, and
 * bytes_of() and units_of() turn the result back into standard strings for comparison. Besides the
 * text, the tests pin the contract around it: the encoding and selection of the output, the use of
 * one string as both source and output, and what the output holds after a failure. That last point
 * differs between functions, so it is checked for each kind separately. One test needs python3 on
 * the machine, and the last one makes memory allocations fail on purpose.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Foundation/HtmlEntities.h"
#include "Foundation/Memory.h"
#include "Foundation/StrDescriptor.h"
#include "Unicode/Escaping.h"
#include "support/RunCommand.h"

namespace {

constexpr String::EEncoding kUtf8 = String::ENC_UTF8;
constexpr String::EEncoding kUtf16 = String::ENC_UTF16;
constexpr String::EEncoding kWestern = String::ENC_WESTERN;

// The length is passed explicitly, and the encoding is only a label for the bytes: nothing is
// converted here, so the caller must supply bytes that fit it.
String make(const std::string& bytes, String::EEncoding encoding) {
  String s;
  s.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), encoding);
  return s;
}

// String counts in bytes, hence the factor of two. The units are copied in the machine's own
// order, which on a little-endian machine is the low-byte-first order that units_of() reads.
String make16(const std::u16string& units) {
  String s;
  s.copy(units.data(), static_cast<uint32_t>(units.size() * 2), kUtf16);
  return s;
}

// An empty string is answered without asking for its characters. Otherwise the length is given, so
// a zero byte inside would not cut the result short.
std::string bytes_of(const String& s) {
  return s.nb_bytes() ? std::string(s.to_charnz(), s.nb_bytes()) : std::string();
}

// Puts each unit together from two bytes, low byte first: 00 4E gives U+4E00. The condition i + 1
// < nb_bytes() ignores an odd byte at the end instead of reading past it.
std::u16string units_of(const String& s) {
  std::u16string out;
  for (uint32_t i = 0; i + 1 < s.nb_bytes(); i += 2)
    out += static_cast<char16_t>(s.get_buffer()[i] | s.get_buffer()[i + 1] << 8);
  return out;
}

// Selection ends are byte offsets, so a fully selected string runs from 0 to nb_bytes().
void expect_wholly_selected(const String& s) {
  EXPECT_EQ(s.get_selection_start(), 0u);
  EXPECT_EQ(s.get_selection_end(), s.nb_bytes());
}

// ---- XML -----------------------------------------------------------------

TEST(Escaping, XmlEncode) {
  String out("stale", kUtf8);
  // The output starts with old text and a partial selection, so the checks below fail if either
  // one survives the call.
  out.select(1, 2);
  EXPECT_TRUE(f_xml_string_code(make("a<b & 'c'", kUtf8), out, true));
  // An apostrophe passes through unescaped, while "<" and "&" become references.
  EXPECT_EQ(bytes_of(out), "a&lt;b &amp; 'c'");
  expect_wholly_selected(out);
  EXPECT_EQ(out.get_encoding(), kUtf8);

  EXPECT_TRUE(f_xml_string_code(make("\"x>\"", kUtf8), out, true));
  EXPECT_EQ(bytes_of(out), "&quot;x&gt;&quot;");

  // Nothing to escape: a copy of the whole source, even of a partly
  // selected one.
  String source = make("plain caf\xC3\xA9", kUtf8);
  source.select(0, 2);
  EXPECT_TRUE(f_xml_string_code(source, out, true));
  EXPECT_EQ(bytes_of(out), "plain caf\xC3\xA9");
  expect_wholly_selected(out);
  EXPECT_EQ(source.get_selection_end(), 2u);  // the source is untouched

  // The output held UTF-8 until now. It takes over the encoding of the source, and characters
  // outside ASCII stay as they are.
  EXPECT_TRUE(f_xml_string_code(make16(u"\u00e9<\u4e00"), out, true));
  EXPECT_EQ(out.get_encoding(), kUtf16);
  EXPECT_EQ(units_of(out), u"\u00e9&lt;\u4e00");
}

// XML decoding is lenient about the references it knows and leaves everything else alone.
// Malformed input is no error: every case here expects true.
TEST(Escaping, XmlDecode) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The names match in any letter case and may follow the "&" after blanks, so "&  lt;" gives "<".
  // Numeric references and "&nbsp;" stay as written. Inside a CDATA section nothing is decoded and
  // only the markers disappear. In "a]]]>" the closing marker is the last three characters, which
  // leaves "a]". A misspelled opening is ordinary text, so the reference after it is decoded.
  const Case cases[] = {
      {"&LT;x&gt;", "<x>"},
      {"&#65;&nbsp;", "&#65;&nbsp;"},
      {"x<![CDATA[&lt;]]>y", "x&lt;y"},
      {"&quot;&Amp;&  lt;", "\"&<"},
      {"&x", "&x"},
      {"a & b", "a & b"},
      // A stray "&" does not hide the reference after it.
      {"AT&T &amp; co", "AT&T & co"},
      // Decoding resumes right after a CDATA section.
      {"<![CDATA[a]]>&amp;", "a&"},
      {"<![CDATA[a]]]>", "a]"},
      {"<![CDATA[&amp;", "&amp;"},  // unclosed: the rest as it stands
      {"<![CDAT[&amp;", "<![CDAT[&"},
  };
  for (const Case& c : cases) {
    String out;
    EXPECT_TRUE(f_xml_string_code(make(c.in, kUtf8), out, false)) << c.in;
    EXPECT_EQ(bytes_of(out), c.out) << c.in;
    expect_wholly_selected(out);
  }
  String out;
  EXPECT_TRUE(f_xml_string_code(make16(u"<![CDATA[&lt;]]>&lt;\u00e9"), out, false));
  EXPECT_EQ(units_of(out), u"&lt;<\u00e9");
}

// The output may be the source itself. Encoding makes "a<b" grow from 3 to 6 bytes, so writing
// over the source while still reading it would spoil the result.
TEST(Escaping, SameStringAsSourceAndOutput) {
  String s = make("a<b", kUtf8);
  EXPECT_TRUE(f_xml_string_code(s, s, true));
  EXPECT_EQ(bytes_of(s), "a&lt;b");
  EXPECT_TRUE(f_html_entities_code(s, s, false));
  EXPECT_EQ(bytes_of(s), "a<b");
  String js = make("a\\qb", kUtf8);
  // "\q" is not a known escape; the failed call must leave the shared string whole.
  EXPECT_FALSE(f_javascript_string_code(js, js, false, false));
  EXPECT_EQ(bytes_of(js), "a\\qb");
}

// ---- HTML ----------------------------------------------------------------

TEST(Escaping, HtmlDecodeExamples) {
  String out;
  EXPECT_TRUE(f_html_entities_code(make("caf&eacute; &#x4E00;", kUtf8), out, false));
  EXPECT_EQ(bytes_of(out), "caf\xC3\xA9 \xE4\xB8\x80");

  // Windows-1252 cannot hold U+4E00: failure, and out is the source.
  const String western = make("caf&eacute; &#x4E00;", kWestern);
  // One character that does not fit undoes everything: even "&eacute;", which Windows-1252 can
  // hold, comes back undecoded.
  EXPECT_FALSE(f_html_entities_code(western, out, false));
  EXPECT_EQ(bytes_of(out), "caf&eacute; &#x4E00;");
  EXPECT_EQ(out.get_encoding(), kWestern);

  // Decoded characters are stored at their Windows-1252 places: the euro sign at 80, U+2122 at 99
  // and the no-break space at A0.
  EXPECT_TRUE(f_html_entities_code(make("&eacute;&euro;&#8482;&#32;&nbsp;", kWestern), out, false));
  EXPECT_EQ(bytes_of(out), "\xE9\x80\x99 \xA0");

  EXPECT_TRUE(f_html_entities_code(make("&#x1F600;&#X41;&#233;&apos;", kUtf8), out, false));
  // The literal is split before "A" because a hexadecimal escape takes in every hex digit that
  // follows, and "\x80A" would be read as a single escape.
  EXPECT_EQ(bytes_of(out),
            "\xF0\x9F\x98\x80"
            "A\xC3\xA9'");

  // U+1F600 lies above U+FFFF, so in UTF-16 it must come out as a surrogate pair.
  EXPECT_TRUE(f_html_entities_code(make16(u"&#x1F600;&lt;&Alpha;"), out, false));
  EXPECT_EQ(units_of(out), u"\U0001F600<\u0391");

  // Other code pages hold only ASCII for sure.
  EXPECT_TRUE(f_html_entities_code(make("&amp;&#65;", 1251), out, false));
  EXPECT_EQ(bytes_of(out), "&A");
  // U+00E9 is not ASCII, so under code page 1251 the call fails and "&amp;" is given back
  // undecoded as well.
  EXPECT_FALSE(f_html_entities_code(make("&amp;&eacute;", 1251), out, false));
  EXPECT_EQ(bytes_of(out), "&amp;&eacute;");

  EXPECT_TRUE(f_html_entities_code(make("a<b", kUtf8), out, true));
  EXPECT_EQ(bytes_of(out), "a&lt;b");
}

// References that are not decoded stay as written. A numeric one that is not
// a number of its base, or not a character, also fails the result.
TEST(Escaping, HtmlDecodeKeepsWhatItCannotDecode) {
  struct Case {
    const char* in;
    bool ok;
  };
  // The numeric limits are met from both notations: 1114112 is 0x110000, one past the last code
  // point U+10FFFF, and 56320 is 0xDC00, a surrogate. Signs, blanks and missing digits are
  // refused. "&#0;" is kept but does not count as a failure. Names are case-sensitive here, unlike
  // in XML decoding, so "&AMP;" is just text, and so is "&amp" without its semicolon.
  const Case cases[] = {
      {"&#x1G;", false},   {"&#-1;", false},      {"&#+9;", false},
      {"&#12a;", false},   {"&#;", false},        {"&#x;", false},
      {"&# 65;", false},   {"&#1114112;", false}, {"&#x110000;", false},
      {"&#xD800;", false}, {"&#56320;", false},   {"&#99999999999999999999;", false},
      {"&#1;", false},     {"&#x1b;", false},     {"&#0;", true},
      {"&bogus;", true},   {"&AMP;", true},       {"&amp", true},
      {"a&b;c", true},     {"&;", true},          {"&\xC3\xA9;", true},
  };
  for (const Case& c : cases) {
    String out;
    EXPECT_EQ(f_html_entities_code(make(c.in, kUtf8), out, false), c.ok) << c.in;
    EXPECT_EQ(bytes_of(out), c.in) << c.in;
  }
  // The rest of the text is still decoded.
  String out;
  // A bad number is reported but does not stop the work or restore the source, unlike a character
  // the encoding cannot hold. A tab is among the control characters that may be written as a
  // number.
  EXPECT_FALSE(f_html_entities_code(make("&#x1G;&amp;&#9;", kUtf8), out, false));
  EXPECT_EQ(bytes_of(out), "&#x1G;&\t");
  EXPECT_TRUE(f_html_entities_code(make("AT&T &amp; co", kUtf8), out, false));
  EXPECT_EQ(bytes_of(out), "AT&T & co");
}

// Runs Python's html.unescape over ASCII text; returns its UTF-8 output.
std::string python_unescape(const std::string& text) {
  // The text goes to the shell between single quotes, so it must not contain one; "&", ";" and "|"
  // are harmless there. The -I option keeps Python's environment variables and user packages from
  // affecting the run.
  const std::string command =
      "python3 -I -c 'import html,sys; "
      "sys.stdout.buffer.write(html.unescape(sys.argv[1]).encode(\"utf-8\"))' '" +
      text + "'";
  const testsupport::CommandRun run = testsupport::run_command(command);
  // A failed run is reported as an empty string, which the caller takes to mean that Python did
  // not run.
  return run.status == 0 ? run.out : std::string();
}

// Gives one piece more than there are separators, so text ending in a separator has an empty last
// piece: "a|b|" gives "a", "b" and "".
std::vector<std::string> split(const std::string& text, char separator) {
  // Starting with one empty piece means back() has something to append to from the first character
  // on.
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == separator) {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

// Every named entity, decoded, equals what Python's html.unescape makes of
// it; so do numeric references and text that is no reference. Python
// follows HTML5, which moved lang and rang from U+2329 / U+232A (HTML 4.01,
// kept here) to U+27E8 / U+27E9; those two are checked apart.
TEST(Escaping, HtmlDecodeAgreesWithPython) {
  std::vector<std::string> inputs;
  // Entry 0 is left out, so entity i ends up at inputs[i - 1].
  for (uint16_t i = 1; i < kHTMLEntityCount; ++i) {
    const std::string name = kgHTMLEntitiesDesc[i].name;
    inputs.push_back("&" + name + ";");
  }
  // Guards the index arithmetic below and notices entities added or dropped: 253 names mean that
  // kHTMLEntityCount is 254.
  ASSERT_EQ(inputs.size(), 253u);
  for (const char* other : {"&#65;", "&#x4E00;", "&#X1F600;", "&#233;", "&#10;", "a&b", "&unknown;",
                            "x&amp;y&lt;z", "&Alpha;&alpha;"}) {
    inputs.push_back(other);
  }
  std::string text;
  // All inputs are joined so that one Python run covers them. "|" occurs in none of them, which
  // lets both results be split back into matching pieces.
  for (const std::string& input : inputs) text += input + "|";
  const std::string expected = python_unescape(text);
  ASSERT_FALSE(expected.empty()) << "python3 did not run";
  std::vector<std::string> wanted = split(expected, '|');
  // The extra piece is the empty one after the last separator.
  ASSERT_EQ(wanted.size(), inputs.size() + 1);

  // The two entities that HTML5 moved.
  const size_t lang = 247 - 1;  // entities 247 (lang) and 248 (rang)
  // Confirms that the fixed position still points at lang before two expected values are replaced.
  ASSERT_EQ(inputs[lang], "&lang;");
  // Python's own answers are checked before they are overwritten, so the exception is known to be
  // needed for just these two.
  EXPECT_EQ(wanted[lang], "\xE2\x9F\xA8");      // U+27E8
  EXPECT_EQ(wanted[lang + 1], "\xE2\x9F\xA9");  // U+27E9
  wanted[lang] = "\xE2\x8C\xA9";                // U+2329
  wanted[lang + 1] = "\xE2\x8C\xAA";            // U+232A

  String out;
  EXPECT_TRUE(f_html_entities_code(make(text, kUtf8), out, false));
  std::vector<std::string> got = split(bytes_of(out), '|');
  // Equal sizes have to be certain before the loop indexes both vectors.
  ASSERT_EQ(got.size(), wanted.size());
  for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(got[i], wanted[i]) << inputs[i];

  // The same text as UTF-16 decodes to the same characters.
  String wide = make(text, kUtf8);
  ASSERT_TRUE(wide.convert(kUtf16));
  EXPECT_TRUE(f_html_entities_code(wide, out, false));
  // Back to UTF-8, so that the same split and the same expected pieces serve both encodings.
  ASSERT_TRUE(out.convert(kUtf8));
  got = split(bytes_of(out), '|');
  ASSERT_EQ(got.size(), wanted.size());
  for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(got[i], wanted[i]) << inputs[i];
}

TEST(Escaping, XmlDescriptor) {
  // The length counts bytes: U+00E9 takes two in UTF-8, so "a", "<", the two bytes and ">" make 5.
  StrDescriptor source(reinterpret_cast<const unsigned char*>("a<\xC3\xA9>"), 5);
  String out;
  EXPECT_TRUE(f_xml_descriptor_code(source, out, true));
  EXPECT_EQ(bytes_of(out), "a&lt;\xC3\xA9&gt;");
  EXPECT_EQ(out.get_encoding(), kUtf8);

  const StrDescriptor escaped = f_xml_encode(source);
  // 1 for "a", 4 for "&lt;", 2 for U+00E9 and 4 for "&gt;" make 11. The length is passed on below,
  // so no terminating zero is relied on.
  ASSERT_EQ(escaped.get_length(), 11u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(escaped.get_data()), 11),
            "a&lt;\xC3\xA9&gt;");
  EXPECT_EQ(f_xml_encode(StrDescriptor()).get_length(), 0u);
}

// ---- Windows-1252 with numeric references ---------------------------------

TEST(Escaping, WesternEntities) {
  String out("old", kUtf8);
  // In these cases the result does not mean success: it is true when a numeric reference had to be
  // written. The euro sign has a Windows-1252 byte, 80, while U+4E00 has none and becomes its
  // decimal number, 19968.
  EXPECT_TRUE(f_encode_html_to_western_entities(make("\xE2\x82\xAC \xE4\xB8\x80", kUtf8), out));
  EXPECT_EQ(bytes_of(out), "\x80 &#19968;");
  EXPECT_EQ(out.get_encoding(), kWestern);
  expect_wholly_selected(out);

  // False here, although the output is complete, because both special characters fit into
  // Windows-1252.
  EXPECT_FALSE(f_encode_html_to_western_entities(make("caf\xC3\xA9 \xE2\x84\xA2", kUtf8), out));
  EXPECT_EQ(bytes_of(out), "caf\xE9 \x99");

  // The surrogate pair is joined first, so it gives one reference, 128512 for 0x1F600, and not
  // two.
  EXPECT_TRUE(f_encode_html_to_western_entities(make16(u"\U0001F600x"), out));
  EXPECT_EQ(bytes_of(out), "&#128512;x");

  // A Windows-1252 source keeps its euro sign.
  EXPECT_FALSE(f_encode_html_to_western_entities(make("\x80\xE9", kWestern), out));
  EXPECT_EQ(bytes_of(out), "\x80\xE9");

  EXPECT_FALSE(f_encode_html_to_western_entities(String(), out));
  EXPECT_TRUE(out.is_empty());
}

// ---- URLs -------------------------------------------------------------------

TEST(Escaping, UrlCoding) {
  struct Case {
    const char* in;
    bool encode;
    const char* out;
  };
  // Encoding keeps letters, digits and "-._/" and writes other bytes as "%" with two upper-case
  // digits. Decoding turns "+" into a blank. A "%" with fewer than two characters after it is
  // dropped and the rest kept, so "5%4" gives "54". Decoded bytes are not checked as UTF-8: "%e9"
  // yields a lone E9.
  const Case cases[] = {
      {"a b/\xC3\xA9", true, "a%20b/%C3%A9"},
      {"az-._/09AZ", true, "az-._/09AZ"},
      {"a?b=c&d#e", true, "a%3Fb%3Dc%26d%23e"},
      {"a+b%2Fc", false, "a b/c"},
      {"100%", false, "100"},
      {"5%4", false, "54"},
      {"%41%e9%C3%A9", false, "A\xE9\xC3\xA9"},
      {"%41%", false, "A"},
      {"%4", false, "4"},
      {"caf%C3%A9+\xC3\xA9", false, "caf\xC3\xA9 \xC3\xA9"},
      {"plain", false, "plain"},
  };
  for (const Case& c : cases) {
    String out;
    EXPECT_TRUE(f_url_string_code(make(c.in, kUtf8), out, c.encode)) << c.in;
    EXPECT_EQ(bytes_of(out), c.out) << c.in;
    EXPECT_EQ(out.get_encoding(), kUtf8) << c.in;
    expect_wholly_selected(out);
  }
  // Other encodings are coded through their UTF-8 form and converted back.
  String out;
  // U+00E9 is a single unit in UTF-16 but is written as its two UTF-8 bytes, C3 and A9. The
  // Windows-1252 byte E9 below gives the same escapes.
  EXPECT_TRUE(f_url_string_code(make16(u"\u00e9 x"), out, true));
  EXPECT_EQ(units_of(out), u"%C3%A9%20x");
  EXPECT_TRUE(f_url_string_code(make16(u"%C3%A9+x"), out, false));
  EXPECT_EQ(out.get_encoding(), kUtf16);
  EXPECT_EQ(units_of(out), u"\u00e9 x");
  EXPECT_TRUE(f_url_string_code(make("\xE9 x", kWestern), out, true));
  EXPECT_EQ(bytes_of(out), "%C3%A9%20x");
  EXPECT_EQ(out.get_encoding(), kWestern);
}

// A "%" followed by two characters that are not both hexadecimal digits
// fails the decoding and leaves out as it was, also when out is the source.
TEST(Escaping, UrlDecodingFailsOnABadEscape) {
  // "% 9" and "%+9" are included because a general number parser would accept a leading blank or
  // sign. In "%41%" with more text after it, a good escape comes before the bad one, so a
  // half-decoded result would show in the output.
  for (const char* bad : {"%G1", "a+b%G1", "%%41", "%4g", "% 9", "%+9", "%41%\xC3\xA9x"}) {
    String kept("kept", kUtf8);
    EXPECT_FALSE(f_url_string_code(make(bad, kUtf8), kept, false)) << bad;
    EXPECT_EQ(bytes_of(kept), "kept") << bad;
    String self = make(bad, kUtf8);
    EXPECT_FALSE(f_url_string_code(self, self, false)) << bad;
    EXPECT_EQ(bytes_of(self), bad) << bad;
  }
  String kept("kept", kUtf8);
  // For UTF-16 the work goes through a converted form, and the output must still be untouched when
  // that fails.
  EXPECT_FALSE(f_url_string_code(make16(u"a%zz"), kept, false));
  EXPECT_EQ(bytes_of(kept), "kept");
}

// ---- JavaScript ---------------------------------------------------------------

TEST(Escaping, JavascriptEncode) {
  String out;
  // The third argument selects encoding, the fourth the surrounding quotes, which are added around
  // the result and are not escaped themselves.
  EXPECT_TRUE(f_javascript_string_code(make("say \"hi\"", kUtf8), out, true, true));
  EXPECT_EQ(bytes_of(out), "\"say \\\"hi\\\"\"");
  expect_wholly_selected(out);
  EXPECT_TRUE(f_javascript_string_code(make("plain", kUtf8), out, true, true));
  EXPECT_EQ(bytes_of(out), "\"plain\"");
  EXPECT_TRUE(f_javascript_string_code(make("a\tb\nc\rd'\\", kUtf8), out, true, false));
  EXPECT_EQ(bytes_of(out), "a\\tb\\nc\\rd\\'\\\\");
  // An empty source still gets its pair of quotes, so the result is a valid empty literal.
  EXPECT_TRUE(f_javascript_string_code(make("", kUtf8), out, true, true));
  EXPECT_EQ(bytes_of(out), "\"\"");
}

TEST(Escaping, JavascriptDecode) {
  String out;
  // The outer quotes are removed first; the escaped ones inside then become plain quotes.
  EXPECT_TRUE(f_javascript_string_code(make("\"say \\\"hi\\\"\"", kUtf8), out, false, true));
  EXPECT_EQ(bytes_of(out), "say \"hi\"");
  EXPECT_TRUE(f_javascript_string_code(make("a\\tb\\n\\r\\'\\\\", kUtf8), out, false, false));
  EXPECT_EQ(bytes_of(out), "a\tb\n\r'\\");
  // Single quotes are accepted as the surrounding pair as well.
  EXPECT_TRUE(f_javascript_string_code(make("'\xC3\xA9'", kUtf8), out, false, true));
  EXPECT_EQ(bytes_of(out), "\xC3\xA9");

  // Failures leave out as it was.
  for (const char* bad : {"a\\qb", "ab\\"}) {
    String kept("kept", kUtf8);
    EXPECT_FALSE(f_javascript_string_code(make(bad, kUtf8), kept, false, false)) << bad;
    EXPECT_EQ(bytes_of(kept), "kept") << bad;
  }
  String kept("kept", kUtf8);
  // A lone quote cannot serve as both the opening and the closing one.
  EXPECT_FALSE(f_javascript_string_code(make("\"", kUtf8), kept, false, true));
  EXPECT_EQ(bytes_of(kept), "kept");
  // With quotes, the escape check covers only the inside.
  EXPECT_FALSE(f_javascript_string_code(make("\"a\\\"", kUtf8), kept, false, true));
}

// ---- Ligatures ------------------------------------------------------------------

TEST(Escaping, Ligatures) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A ligature is found as a character or as a hexadecimal or decimal reference: 64257 is 0xFB01,
  // the "fi" ligature. Other references, and one with a bad digit, stay as written. In the "of"
  // case the two letters of the ligature follow the existing "f", which gives "offf".
  const Case cases[] = {
      {"\xEF\xAC\x81ne", "fine"},
      {"&#xFB01;ne", "fine"},
      {"&#64257;ne &#XFB03;x", "fine ffix"},
      {"&#65;", "&#65;"},
      {"&#xFB0G;", "&#xFB0G;"},
      {"\xC4\xB2sselmeer", "IJsselmeer"},
      {"no ligature", "no ligature"},
      // Ligatures after and between plain runs, one at the very end.
      {"the \xEF\xAC\x81nal cut of\xEF\xAC\x80", "the final cut offf"},
      {"a &amp; &#xFB02;at \xC3\xA9t\xC3\xA9 \xEF\xAC\x82", "a &amp; flat \xC3\xA9t\xC3\xA9 fl"},
  };
  for (const Case& c : cases) {
    String out;
    // True is expected even when there was nothing to replace.
    EXPECT_TRUE(f_replace_ligatures(make(c.in, kUtf8), out)) << c.in;
    EXPECT_EQ(bytes_of(out), c.out) << c.in;
    expect_wholly_selected(out);
  }
  String out;
  // One unit becomes two, so the text grows from 5 units to 6.
  EXPECT_TRUE(f_replace_ligatures(make16(u"e\ufb00ect"), out));
  EXPECT_EQ(units_of(out), u"effect");
}

// ---- Hexadecimal digits -----------------------------------------------------------

TEST(Escaping, HexDigits) {
  EXPECT_EQ(f_get_binary_from_hex('4', '1'), 0x41);
  // A character that is no hexadecimal digit counts as 0 and is not reported, so a caller that
  // must refuse bad input has to check the digits itself.
  EXPECT_EQ(f_get_binary_from_hex('z', '1'), 0x01);
  EXPECT_EQ(f_get_binary_from_hex('f', 'F'), 0xFF);
  EXPECT_EQ(f_get_hex(0), '0');
  EXPECT_EQ(f_get_hex(9), '9');
  EXPECT_EQ(f_get_hex(10), 'a');
  EXPECT_EQ(f_get_hex(15), 'f');
  // Values above 15 have no digit and give a zero character.
  EXPECT_EQ(f_get_hex(16), 0);
}

// Running out of memory at any allocation fails the call with error 3 in
// out; once memory suffices the result is complete.
TEST(Escaping, AllocationFailure) {
  const String source = make("caf&eacute; & <b>", kUtf8);
  // Has no end condition of its own: n rises until both calls succeed, so the number of
  // allocations need not be known here.
  for (long n = 0;; ++n) {
    // A fresh output in each round ensures that the error read below comes from this round.
    String out;
    bool ok = false;
    {
      // The inner braces end the scope before the checks, whose own strings need memory too.
      AllocationFailureScope fail(n);
      // The second call runs only if the first succeeded. It reads the source and not the first
      // result, which is why "&eacute;" ends up as "&amp;eacute;".
      ok = f_html_entities_code(source, out, false) && f_xml_string_code(source, out, true);
    }
    if (ok) {
      EXPECT_EQ(bytes_of(out), "caf&amp;eacute; &amp; &lt;b&gt;");
      break;
    }
    EXPECT_EQ(out.get_error(), String::kErrMemory) << n;
    // Stops the test if the calls still fail after 50 rounds, which would otherwise loop forever.
    ASSERT_LT(n, 50);
  }
}

}  // namespace
