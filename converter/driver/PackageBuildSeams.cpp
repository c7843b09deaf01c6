// The package build's real objects behind the step seams.
#include "converter/driver/PackageBuildSeams.h"

#include "converter/css/CSSParser.h"
#include "converter/css/CssNode.h"
#include "converter/driver/OPFParser.h"
#include "converter/driver/OPFText.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/generator/HtmlFileLoader.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/importers/Epub3Nav.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/ContentAssembler.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/SpineResource.h"
#include "converter/v7builder/HtmlParser.h"

using namespace opf_text;

// ---- GeneratorSeam ------------------------------------------------------------------

Error& GeneratorSeam::state() {
  // The generator doubles as its own message state, so what a step reports through this reference
  // lands on the generator itself.
  return generator_;
}

CSSParser* GeneratorSeam::make_style_parser(BinTree<CssNode>* cache) {
  // release() hands the new parser to the caller as a plain pointer; the caller owns it and must
  // delete it.
  return f_make_unique<CSSParser>(generator_.css_mode, generator_.get_info_provider(), cache)
      .release();
}

void GeneratorSeam::get_loader_settings(uint16_t& language, uint8_t& hyphenate) {
  language = generator_.input_language;
  // Only the low byte of the output language is passed on: 0x0409 becomes 0x09. Both languages are
  // the fields that BuildTargets::reset_indexes sets for a dictionary.
  hyphenate = static_cast<uint8_t>(generator_.output_language & 0xFF);
}

void GeneratorSeam::add_database_item(const String& path) {
  generator_.merged_databases.push(path);
}

// ---- AssemblerSeam ------------------------------------------------------------------

void AssemblerSeam::set_file_info(const PreProcessContent& content) {
  // Only the text part of the content is handed on, the same part that LoaderSeam::load fills.
  assembler_.set_file_info(content.text);
}

void AssemblerSeam::use_style_parser(CSSParser* parser) {
  // Puts the given parser to use at once, whereas prepare_style_parser only leaves it in a field
  // of the HTML parser.
  assembler_.html_parser().set_style_parser(parser);
}

void AssemblerSeam::prepare_style_parser(CSSParser* parser) {
  assembler_.html_parser().prepared_style_parser = parser;
}

void AssemblerSeam::restore_style_parser() {
  // Undoes both calls above. Run it before deleting a parser lent through prepare_style_parser, or
  // the field would keep pointing to freed memory.
  assembler_.html_parser().use_own_style_parser();
  assembler_.html_parser().prepared_style_parser = nullptr;
}

int32_t AssemblerSeam::file_index() {
  return assembler_.file_index();
}

bool AssemblerSeam::parse_file(const String& path, int32_t code_page, bool flag1, bool flag2,
                               bool flag3, bool page_break, int32_t parser_option) {
  return assembler_.parse_file(path, code_page, flag1, flag2, flag3, page_break, parser_option);
}

bool AssemblerSeam::add_image_page(const String& path, int32_t code_page, bool page_break) {
  return assembler_.add_image_page(path, code_page, page_break, nullptr);
}

// ---- MediaSeam, SpineSeam, LoaderSeam ---------------------------------------------------

bool MediaSeam::add_audio_video(const String& path, const String& media_type, bool jpeg) {
  return media_.add_audio_video(path, media_type, jpeg);
}

void SpineSeam::add_itemref(const String& idref, int32_t file_index) {
  spine_.add_itemref(idref, file_index);
}

int32_t LoaderSeam::load(const String& path, PreProcessContent& content, int32_t code_page,
                         FileResolver* resolver, bool cleaner_flag, uint16_t language,
                         uint8_t hyphenate) {
  // The loaded text goes into content, and the loader's result code is returned unchanged for the
  // caller to judge.
  return f_load_html_file(path, content.text, code_page, resolver, cleaner_flag, language,
                          hyphenate);
}

// ---- BuildTargets -------------------------------------------------------------------

void BuildTargets::add_flag_bits(uint32_t bits) {
  // Bits are only added, never cleared, and both generators get them whichever versions are being
  // built.
  version7_.flag_word |= bits;
  version8_.flag_word |= bits;
}

void BuildTargets::set_generator_text(GeneratorText field, const String& value) {
  for (TavoGen* g : {&version7_, &version8_}) {
    // Any field other than the book id and the table of contents falls through to text_href, so a
    // new GeneratorText value needs its own case here.
    String& target =
        field == kBookId ? g->book_id : (field == kTocHref ? g->toc_href : g->text_href);
    target = value;
    // utf8() and similar readers take the selected text only, so the copy is wholly selected
    // instead of keeping the selection of value.
    target.select_all();
  }
}

void BuildTargets::set_book_language(uint16_t lcid) {
  // Only version 8 takes the book language this way; version 7 is left untouched.
  version8_.language = lcid;
}

void BuildTargets::reset_indexes(int32_t version, int32_t code_page, uint16_t lcid,
                                 const String& lookup_index, const String& lookup_key,
                                 bool dictionary, uint16_t input_lcid, uint16_t output_lcid) {
  TavoGen* g = generator(version);
  // For a book that is not a dictionary the two languages keep their earlier values and the
  // arguments are ignored.
  if (dictionary) {
    g->input_language = input_lcid;
    g->output_language = output_lcid;
  }
  // There is no return value, so a failed reset shows only as an error on this one generator;
  // callers must look at its state.
  if (!g->reset_indexes(code_page, lcid, lookup_index, lookup_key))
    g->set_error(Error::kErrContainerMemory);
}

bool BuildTargets::add_guide_item(int32_t version, const String& title, const String& type,
                                  const String& href, const String& script, int32_t code_page) {
  // The generator warns about an empty title or type and leaves it out.
  generator(version)->add_guide_item(title, type, href, script, code_page);
  // The result repeats the generator's own condition, as the call above gives none. A title
  // "Cover" with an empty type gives false, though the call was still made so that the warning
  // appears.
  return !title.is_empty() && !type.is_empty();
}

void BuildTargets::report(MessageKind kind, int32_t code) {
  // Both generators get the message, so it is found whichever version is looked at. Every kind
  // other than kError counts as a warning.
  for (TavoGen* g : {&version7_, &version8_}) {
    if (kind == kError)
      g->set_error(code);
    else
      g->set_warning(code);
  }
}

void BuildTargets::set_media(MediaValue field, const String& value) {
  switch (field) {
    case kCoverPath:
      media_.cover_path = value;
      media_.cover_path.select_all();
      break;
    case kFixedLayout:
      // Flags travel as Strings, and only emptiness counts: "1", "0" and "false" all set the flag
      // to 1, and just an empty String clears it. The next case works the same way.
      media_.fixed_layout = value.is_empty() ? 0 : 1;
      break;
    case kFixedLayoutMedia:
      media_.fixed_layout_media = value.is_empty() ? 0 : 1;
      break;
    case kRemovedCoverPage:
      media_.removed_cover_page = value;
      media_.removed_cover_page.select_all();
      break;
  }
}

String BuildTargets::get_media(MediaValue field) {
  // Only the two path values can be read back. The layout flags give an empty String even when
  // they are set, so an empty answer for them does not mean "off".
  if (field == kCoverPath) return media_.cover_path;
  if (field == kRemovedCoverPage) return media_.removed_cover_page;
  return String();
}

void BuildTargets::track_fragments() {
  // The switch sits on the process-wide position map, the one load_package() restarts for each
  // build, and not on either generator.
  PositionMap::instance().set_track_fragments(true);
}

void BuildTargets::suppress_cover_page(const String& cover_page, bool not_fixed_layout,
                                       const String& text_page, bool preload) {
  f_suppress_cover_html(cover_page, package_, media_, not_fixed_layout, text_page, preload ? 1 : 0);
}

bool BuildTargets::make_random_id(String& out, int32_t code_page, uint32_t length) {
  return f_make_random_id(out, code_page, length);
}

int32_t BuildTargets::read_landmarks(const String& nav_path, int32_t code_page,
                                     std::vector<GuideEntry>& out) {
  // The reader's own warnings (30005 to 30014) say what is wrong with the
  // document; the guide step reports what a failure means.
  Epub3NavLandmarksParser nav;
  // Both failures return before anything is added, so out is unchanged on an error. On success
  // entries are appended to what out already holds.
  if (!nav.load(nav_path, code_page)) return kErrNavLoad;
  NavTree tree;
  if (!nav.build_nav_tree(kNavTypeLandmarks, tree, {})) return kErrLandmarks;
  // Node 0 is the tree's root.
  for (uint32_t n = 1; n < tree.get_count(); ++n) {
    const NavItem& item = tree.node(n).item;
    GuideEntry entry;
    entry.title = item.label;
    entry.href = item.href;
    entry.type = item.type;
    // EPUB 3 landmarks call the start of the main text "bodymatter", while the older OPF guide
    // calls it "text". The name is changed here so that the guide step deals with one word:
    // "BodyMatter" becomes "text", and "toc" stays as it is.
    if (equals_nocase(utf8(entry.type), "bodymatter")) entry.type = from_utf8("text");
    entry.title.select_all();
    entry.href.select_all();
    entry.type.select_all();
    out.push_back(entry);
  }
  return 0;
}
