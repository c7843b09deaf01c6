// The encoding check of source texts and HTML cleaning with HTML Tidy.
#include "converter/importers/SourceCleaning.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <cstring>
#include <string>

#include "Unicode/CodePages.h"
#include "Unicode/Escaping.h"
#include "converter/css/DebugDump.h"
#include "converter/messages/HtmlCleanerMessages.h"
#include "converter/startup/TomeforgeErrorHandler.h"

namespace {

constexpr int32_t kErrInvalidUtf8 = 21016;
constexpr int32_t kErrConversion = 21015;
constexpr int32_t kInfoEntities = 1004;
constexpr int32_t kErrTidyConfig = 33001;
constexpr int32_t kErrTidyDocument = 33002;
constexpr int32_t kWarnMalformed = 29001;
constexpr int32_t kWarnTooManyMalformed = 29002;
// Carries Tidy's info reports as well as the warnings and errors whose filter row says 1. Neither
// kind counts towards kMalformedLimit.
constexpr int32_t kInfoCleaner = 13001;
// Counted malformed-HTML warnings of one call: 49 are reported, the 50th
// says there were too many, the rest are dropped.
constexpr int32_t kMalformedLimit = 50;

// Tidy's messages by their identifiers, searched from the top: 0 drops the
// report, 1 reports it as information.
struct FilterRow {
  // Compared as a whole, case-sensitive string with the key Tidy gives for the message, so a row
  // must spell the identifier exactly.
  const char* key;
  uint8_t report;
};
// A row with 0 drops the report whatever its level, because report_filter looks here before it
// looks at the level. A row with 1 turns a warning or error into information. An identifier
// without a row keeps the treatment of its level.
constexpr FilterRow kFilter[] = {
    {"APOS_UNDEFINED", 0},
    {"PROPRIETARY_ATTRIBUTE", 0},
    {"MISSING_ATTR_VALUE", 1},
    {"XML_ID_SYNTAX", 0},
    {"ATTR_VALUE_NOT_LCASE", 0},
    {"PROPRIETARY_ATTR_VALUE", 0},
    {"NESTED_QUOTATION", 0},
    {"NESTED_EMPHASIS", 0},
    {"PROPRIETARY_ELEMENT", 0},
    {"SPACE_PRECEDING_XMLDECL", 0},
    {"MALFORMED_COMMENT", 1},
    {"MISSING_DOCTYPE", 1},
    {"MISSING_TITLE_ELEMENT", 0},
    {"PREVIOUS_LOCATION", 0},
    // The markup-version summary (document type given, content looks like,
    // no system identifier): the quiet option kept the cleaner's earlier
    // releases from reporting it at all.
    {"STRING_DOCTYPE_GIVEN", 0},
    {"STRING_CONTENT_LOOKS", 0},
    {"STRING_NO_SYSID", 0},
    {"STRING_XML_DECLARATION", 0},
    {"STRING_HTML_PROPRIETARY", 0},
};

// Names are parted by single commas, with no blanks and no comma at either end: block_level_tags
// splits on every comma, and an empty name would become a bare "svg:" tag.
constexpr const char* kSvgNames =
    "svg,defs,path,g,text,textpath,a,altglyph,altglyphdef,altglyphitem,"
    "animate,animatecolor,animatemotion,animatetransform,"
    "circle,clippath,color-profile,cursor,defs,desc,ellipse,"
    "feblend,fecolormatrix,fecomponenttransfer,fecomposite,feconvolvematrix,"
    "fediffuselighting,fedisplacementmap,fedistantlight,feflood,"
    "fefunca,fefuncb,fefuncg,fefuncr,fegaussianblur,feimage,femerge,femergenode,"
    "femorphology,feoffset,fepointlight,fespecularlighting,fespotlight,fetile,"
    "feturbulence,filter,font,font-face,font-face-format,font-face-name,"
    "font-face-src,font-face-uri,foreignobject,g,glyph,glyphref,hkern,image,"
    "line,lineargradient,marker,mask,metadata,missing-glyph,mpath,path,pattern,"
    "polygon,polyline,radialgradient,rect,script,set,stop,style,svg,switch,"
    "symbol,text,textpath,title,tref,tspan,use,view,vkern";

// The block-level tags Tidy is told about: book markup, SVG names, the same
// with the "svg:" prefix, HTML 5 names.
std::string block_level_tags() {
  // This literal ends with a comma because kSvgNames starts with a name. The two later additions
  // bring their own leading comma.
  std::string tags =
      "idx:entry,idx:orth,idx:key,idx:string,"
      "qlv:fragment,qlv:frameset,qlv:slave-frame,qlv:section,";
  tags += kSvgNames;
  std::string prefixed;
  const std::string names(kSvgNames);
  size_t start = 0;
  // For "svg,defs" (8 characters) the first pass takes 0 to 3 and adds ",svg:svg". The second
  // starts at 4, finds no comma, takes the end as 8 and adds ",svg:defs". Then start is 9 and the
  // loop ends.
  while (start <= names.size()) {
    size_t end = names.find(',', start);
    if (end == std::string::npos) end = names.size();
    prefixed += ",svg:" + names.substr(start, end - start);
    start = end + 1;
  }
  tags += prefixed;
  tags +=
      ",article,aside,audio,canvas,command,datalist,details,embed,figcaption,figure,"
      "footer,header,hgroup,keygen,mark,meter,nav,output,progress,rp,rt,ruby,"
      "section,source,summary,time,video,wbr";
  return tags;
}

// The options of every cleaning, in order.
bool configure(TidyDoc doc) {
  // Static, so the list is built once and the pointer that the option table takes from it stays
  // valid through every call.
  static const std::string blocks = block_level_tags();
  const std::pair<const char*, const char*> options[] = {
      {"output-xhtml", "yes"},
      {"tidy-mark", "no"},
      {"anchor-as-name", "no"},
      {"new-blocklevel-tags", blocks.c_str()},
      {"new-empty-tags", "qlv:pagebreak,source"},
      {"new-inline-tags", "qlv:pagebreak"},
      {"wrap", "0"},
      {"wrap-attributes", "no"},
      {"drop-empty-paras", "no"},
      {"wrap-sections", "no"},
      {"literal-attributes", "yes"},
      {"indent-spaces", "0"},
      {"newline", "CRLF"},
      {"accessibility-check", "1"},
      {"preserve-entities", "yes"},
      {"quiet", "yes"},
      // The entities Tidy writes itself (a no-break space) in numeric form:
      // the cleaned text must read as XML without a DTD.
      {"numeric-entities", "yes"},
  };
  // The first option Tidy rejects ends the loop, and f_tidy_html then reports kErrTidyConfig
  // without parsing anything.
  for (const auto& [name, value] : options)
    if (!tidyOptParseValue(doc, name, value)) return false;
  return true;
}

// Turns a message text into a name id, the form in which the error calls take a string argument.
// The text must not be null, since its length is measured, and is read as UTF-8.
int register_text(const char* text) {
  String name;
  name.copy(text, static_cast<uint32_t>(std::strlen(text)), String::ENC_UTF8);
  name.select_all();
  return Error::register_name(name, Error::PERSIST_SHORT);
}

// Tidy's reports become the converter's messages; Tidy prints nothing.
Bool TIDY_CALL report_filter(TidyMessage message) {
  TidyDoc doc = tidyGetMessageDoc(message);
  CleanerContext* context = static_cast<CleanerContext*>(tidyGetAppData(doc));
  // The context arrives through tidySetAppData, which f_tidy_html calls only after installing this
  // callback. A report without a context is dropped.
  if (!context) return no;
  const char* key = tidyGetMessageKey(message);
  bool listed = false;
  for (const FilterRow& row : kFilter) {
    if (key && std::strcmp(key, row.key) == 0) {
      if (row.report == 0) return no;
      listed = true;
      break;
    }
  }
  // The report in the user's language, with Tidy's own arguments.
  const std::string worded = context->translator.translate(message).text;
  const char* text = worded.c_str();
  const int line = tidyGetMessageLine(message);
  const uint32_t line_value = line == 0 ? Error::kNoValue : static_cast<uint32_t>(line);
  const uint32_t source = static_cast<uint32_t>(context->source_name);
  switch (tidyGetMessageLevel(message)) {
    case TidyWarning:
    case TidyError:
      if (listed) {
        context->error.set_info(kInfoCleaner,
                                static_cast<uint32_t>(register_text(text ? text : "")), source,
                                line_value);
        break;
      }
      if (context->malformed_count >= kMalformedLimit) break;
      // Counted before the test: the count going from 48 to 49 still gives a message of its own,
      // from 49 to 50 gives the closing one, and from then on the check above leaves early.
      ++context->malformed_count;
      if (context->malformed_count < kMalformedLimit)
        context->error.set_warning(kWarnMalformed,
                                   static_cast<uint32_t>(register_text(text ? text : "")), source,
                                   line_value);
      else
        context->error.set_warning(kWarnTooManyMalformed, source);
      break;
    case TidyInfo:
      context->error.set_info(kInfoCleaner, static_cast<uint32_t>(register_text(text ? text : "")),
                              source, line_value);
      break;
    case TidyBadDocument:
    case TidyFatal:
      // The callback cannot stop Tidy by itself. f_tidy_html looks for this error code after the
      // run and gives up the result.
      context->error.set_error(kErrTidyDocument);
      break;
    default:  // configuration and accessibility reports
      break;
  }
  // Every path returns no, which tells Tidy not to write the report to its own output.
  return no;
}

// Owns one Tidy document and its output buffer.
struct TidySession {
  TidyDoc doc = tidyCreate();
  // Zeroed at the start, so the destructor can free it even when a return comes before Tidy has
  // written anything.
  TidyBuffer output{};
  ~TidySession() {
    tidyBufFree(&output);
    tidyRelease(doc);
  }
};

}  // namespace

// Checks UTF-8 input, replaces ligatures, then converts to code_page, where -1 keeps the present
// encoding. It also stores the text's name id in the context, which report_filter later uses as
// the source of its messages.
bool f_check_encoding(CleanerContext& context, String& text, int32_t code_page) {
  context.source_name = text.get_name_id();
  const uint32_t source = static_cast<uint32_t>(context.source_name);
  if (text.get_encoding() == String::ENC_UTF8 &&
      !f_check_valid_utf8(text.get_buffer(), text.nb_bytes())) {
    context.error.set_error(kErrInvalidUtf8, source);
    return false;
  }
  text.select_all();
  String replaced;
  if (!f_replace_ligatures(text, replaced)) {
    context.error.set_error(kErrConversion, source);
  } else {
    // The replacement is a new string, so the name id is copied over before the move. Otherwise
    // later messages would lose their source.
    replaced.set_name_id(text.get_name_id());
    text.move_from(replaced);
    text.select_all();
  }
  if (!text.is_ok()) return false;
  if (code_page == -1 || code_page == text.get_encoding()) return text.is_ok();
  // Both branches below start from UTF-16, whatever the encoding was before.
  if (!text.convert(String::ENC_UTF16)) {
    context.error.set_error(kErrConversion, source);
    return false;
  }
  if (code_page == String::ENC_WESTERN) {
    String western;
    // A true result only adds an information message; the encoded text is taken over either way.
    if (f_encode_html_to_western_entities(text, western))
      context.error.set_info(kInfoEntities, source);
    western.set_name_id(text.get_name_id());
    text.move_from(western);
    text.select_all();
  } else if (!text.convert(code_page)) {
    context.error.set_error(kErrConversion, source);
  }
  return text.is_ok();
}

// Runs the encoding check in every case, and Tidy only when clean is set and neither suppress flag
// is. The text is replaced only after all Tidy steps have succeeded.
bool f_tidy_html(CleanerContext& context, String& text, int32_t code_page, bool clean,
                 bool suppress, bool suppress_too) {
  if (!f_check_encoding(context, text, code_page)) return false;
  if (!clean || suppress || suppress_too) {
    context.source_name = -1;
    return text.is_ok();
  }
  context.malformed_count = 0;
  // Reports are worded in the language the converter speaks.
  tidy_set_message_language(g_cleaner_message_language);
  // tidyParseString needs a zero-terminated string, which this copy guarantees. A null buffer is
  // replaced by an empty text.
  const std::string input(
      reinterpret_cast<const char*>(text.get_buffer() ? text.get_buffer()
                                                      : reinterpret_cast<const unsigned char*>("")),
      text.nb_bytes());
  TidySession tidy;
  // The options must be set before parsing, since the parser has to know the declared tags.
  if (!tidy.doc || !configure(tidy.doc) || !tidySetMessageCallback(tidy.doc, report_filter)) {
    context.error.set_error(kErrTidyConfig);
    context.source_name = -1;
    return false;
  }
  tidySetAppData(tidy.doc, &context);
  // Any code page other than ENC_UTF8, -1 included, makes Tidy read and write win1252 and the
  // result be stored as ENC_WESTERN.
  const bool utf8 = code_page == String::ENC_UTF8;
  // Tidy returns a negative number for a severe failure, 0 for success, 1 for warnings and 2 for
  // errors. Only a negative result breaks the chain, and the remaining steps are then skipped.
  bool ok = tidySetCharEncoding(tidy.doc, utf8 ? "utf8" : "win1252") >= 0;
  ok = ok && tidyParseString(tidy.doc, input.c_str()) >= 0;
  ok = ok && tidyCleanAndRepair(tidy.doc) >= 0;
  if (ok) {
    const int diagnostics = tidyRunDiagnostics(tidy.doc);
    ok = diagnostics >= 0;
    // With a result of 2 Tidy would normally withhold its output. Forcing it lets faulty but
    // repairable books through.
    if (diagnostics > 1) tidyOptSetBool(tidy.doc, TidyForceOutput, yes);
  }
  ok = ok && tidySaveBuffer(tidy.doc, &tidy.output) >= 0;
  // A fatal report may come in while the calls themselves return no negative number, so the error
  // state is checked as well.
  const bool bad_document = context.error.get_error() == kErrTidyDocument;
  if (!ok || bad_document) {
    if (bad_document) context.error.set_error(kErrTidyDocument);
    context.source_name = -1;
    return false;
  }
  // Kept aside because the text is emptied and refilled below, then set again so that the cleaned
  // text has the same source name.
  const int32_t name_id = text.get_name_id();
  text.reuse();
  text.copy(tidy.output.bp ? tidy.output.bp : reinterpret_cast<const unsigned char*>(""),
            tidy.output.size, utf8 ? String::ENC_UTF8 : String::ENC_WESTERN);
  text.select_all();
  text.set_name_id(name_id);
  // The cleaned text goes to the cleaner dump (nothing when dumping is off).
  f_ensure_debug_dump().write(text, String(), 2);
  context.source_name = -1;
  return text.is_ok();
}
