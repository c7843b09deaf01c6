/*
 * Decides a page's compatibility mode from the parts of its doctype, ignoring ASCII case.
 * compatibilityModeOfDoctype tests the quirks cases first, then the limited quirks ones, and
 * whatever matches neither gets no quirks. The helpers compare whole identifiers or prefixes from
 * fixed tables, and nothing is stored between calls.
 */
#include "platform/webengine/DoctypeMode.h"

#include <strings.h>

namespace WebCore {

namespace {

// The sizes are compared first, as the views need not end in a null character and strncasecmp must
// not read past the shorter one.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The length test keeps the comparison inside text; an empty text therefore matches none of the
// prefixes in the tables.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Public identifiers of the legacy DTDs (of standards bodies and of
// editors' and browsers' vendors) that put a page in quirks mode (by
// prefix).
constexpr std::string_view kQuirksPrefixes[] = {
    "+//Silmaril//dtd html Pro v0r11 19970101//",
    "-//AS//DTD HTML 3.0 asWedit + extensions//",
    "-//AdvaSoft Ltd//DTD HTML 3.0 asWedit + extensions//",
    "-//IETF//DTD HTML 2.0 Level 1//",
    "-//IETF//DTD HTML 2.0 Level 2//",
    "-//IETF//DTD HTML 2.0 Strict Level 1//",
    "-//IETF//DTD HTML 2.0 Strict Level 2//",
    "-//IETF//DTD HTML 2.0 Strict//",
    "-//IETF//DTD HTML 2.0//",
    "-//IETF//DTD HTML 2.1E//",
    "-//IETF//DTD HTML 3.0//",
    "-//IETF//DTD HTML 3.2 Final//",
    "-//IETF//DTD HTML 3.2//",
    "-//IETF//DTD HTML 3//",
    "-//IETF//DTD HTML Level 0//",
    "-//IETF//DTD HTML Level 1//",
    "-//IETF//DTD HTML Level 2//",
    "-//IETF//DTD HTML Level 3//",
    "-//IETF//DTD HTML Strict Level 0//",
    "-//IETF//DTD HTML Strict Level 1//",
    "-//IETF//DTD HTML Strict Level 2//",
    "-//IETF//DTD HTML Strict Level 3//",
    "-//IETF//DTD HTML Strict//",
    "-//IETF//DTD HTML//",
    "-//Metrius//DTD Metrius Presentational//",
    "-//Microsoft//DTD Internet Explorer 2.0 HTML Strict//",
    "-//Microsoft//DTD Internet Explorer 2.0 HTML//",
    "-//Microsoft//DTD Internet Explorer 2.0 Tables//",
    "-//Microsoft//DTD Internet Explorer 3.0 HTML Strict//",
    "-//Microsoft//DTD Internet Explorer 3.0 HTML//",
    "-//Microsoft//DTD Internet Explorer 3.0 Tables//",
    "-//Netscape Comm. Corp.//DTD HTML//",
    "-//Netscape Comm. Corp.//DTD Strict HTML//",
    "-//O'Reilly and Associates//DTD HTML 2.0//",
    "-//O'Reilly and Associates//DTD HTML Extended 1.0//",
    "-//O'Reilly and Associates//DTD HTML Extended Relaxed 1.0//",
    "-//SQ//DTD HTML 2.0 HoTMetaL + extensions//",
    "-//SoftQuad Software//DTD HoTMetaL PRO 6.0::19990601::extensions to HTML 4.0//",
    "-//SoftQuad//DTD HoTMetaL PRO 4.0::19971010::extensions to HTML 4.0//",
    "-//Spyglass//DTD HTML 2.0 Extended//",
    "-//Sun Microsystems Corp.//DTD HotJava HTML//",
    "-//Sun Microsystems Corp.//DTD HotJava Strict HTML//",
    "-//W3C//DTD HTML 3 1995-03-24//",
    "-//W3C//DTD HTML 3.2 Draft//",
    "-//W3C//DTD HTML 3.2 Final//",
    "-//W3C//DTD HTML 3.2//",
    "-//W3C//DTD HTML 3.2S Draft//",
    "-//W3C//DTD HTML 4.0 Frameset//",
    "-//W3C//DTD HTML 4.0 Transitional//",
    "-//W3C//DTD HTML Experimental 19960712//",
    "-//W3C//DTD HTML Experimental 970421//",
    "-//W3C//DTD W3 HTML//",
    "-//W3O//DTD W3 HTML 3.0//",
    "-//WebTechs//DTD Mozilla HTML 2.0//",
    "-//WebTechs//DTD Mozilla HTML//",
};

// These go either way: quirks without a system identifier, limited quirks with one.
constexpr std::string_view kHtml401Loose[] = {"-//W3C//DTD HTML 4.01 Frameset//",
                                              "-//W3C//DTD HTML 4.01 Transitional//"};
// These mean limited quirks whether or not there is a system identifier.
constexpr std::string_view kXhtml10Loose[] = {"-//W3C//DTD XHTML 1.0 Frameset//",
                                              "-//W3C//DTD XHTML 1.0 Transitional//"};

// Prefixes are enough because a public identifier goes on with its language: "-//W3C//DTD HTML
// 4.01 Transitional//EN" matches the entry that stops before EN. N is taken from the array, so a
// table can grow without other changes.
template <size_t N>
bool startsWithAny(std::string_view text, const std::string_view (&prefixes)[N]) {
  for (std::string_view prefix : prefixes)
    if (startsWithIgnoringCase(text, prefix)) return true;
  return false;
}

}  // namespace

// A bare html doctype has both identifiers empty, matches no table and gets no quirks. The HTML
// 4.01 Transitional identifier gives quirks alone and limited quirks with a system identifier,
// while "-//W3C//DTD HTML 4.01//EN" matches no entry and gives no quirks.
Document::CompatibilityMode compatibilityModeOfDoctype(bool hasDoctype, std::string_view name,
                                                       std::string_view publicId,
                                                       std::string_view systemId) {
  if (!hasDoctype || !equalsIgnoringCase(name, "html")) return Document::QuirksMode;
  // The identifiers spelled out here must match as a whole, so one that merely begins with "HTML"
  // is not caught. The tables are matched by prefix.
  if (equalsIgnoringCase(publicId, "-//W3O//DTD W3 HTML Strict 3.0//EN//") ||
      equalsIgnoringCase(publicId, "-/W3C/DTD HTML 4.0 Transitional/EN") ||
      equalsIgnoringCase(publicId, "HTML") ||
      equalsIgnoringCase(systemId, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd") ||
      startsWithAny(publicId, kQuirksPrefixes) ||
      (systemId.empty() && startsWithAny(publicId, kHtml401Loose)))
    return Document::QuirksMode;
  // Reached only when no quirks rule applied, so the order of the two tests matters for an
  // identifier that could meet both.
  if (startsWithAny(publicId, kXhtml10Loose) ||
      (!systemId.empty() && startsWithAny(publicId, kHtml401Loose)))
    return Document::LimitedQuirksMode;
  return Document::NoQuirksMode;
}

}  // namespace WebCore
