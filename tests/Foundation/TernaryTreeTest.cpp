/*
 * Checks the three built-in ternary search trees, for tags, entities and attribute keywords,
 * against separately built maps from word to id. One group of tests walks the raw nodes and
 * compares everything stored there with those maps. The others go through the lookup functions,
 * which take a whole word at once, and the follow functions, which take a text in pieces and keep
 * their place in a node pointer that the caller passes back in. Tags and keywords are stored in
 * upper case and have lookups that fold the input, while entity names are case-sensitive. With
 * FRAMEWORK_CONVERTER defined the tag tree holds four more words, and the expected maps and sizes
 * change with it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Foundation/TernaryTree.h"

namespace {

// Words are written in upper case, just as the trees store them. Ids start at 1, because a value
// of 0 in a node means that no word ends there.
struct WordId {
  const char* word;
  uint16_t id;
};

// The words of the tag and keyword trees with their ids.
// clang-format off
const WordId kTagWords[] = {
    {"HTML", 1}, {"BODY", 2}, {"META", 3}, {"LINK", 4}, {"TITLE", 5}, {"HEAD", 6}, {"H1", 7},
    {"H2", 8}, {"H3", 9}, {"H4", 10}, {"H5", 11}, {"H6", 12}, {"BIG", 13}, {"SMALL", 14},
    {"U", 15}, {"I", 16}, {"BOLD", 17}, {"B", 18}, {"STRONG", 19}, {"S", 20}, {"STRIKE", 21},
    {"CODE", 22}, {"SAMP", 23}, {"KBD", 24}, {"Q", 25}, {"CITE", 26}, {"VAR", 27}, {"EM", 28},
    {"DFN", 29}, {"TT", 30}, {"P", 31}, {"BR", 32}, {"HR", 33}, {"BLOCKQUOTE", 34},
    {"CENTER", 35}, {"DIV", 36}, {"SPAN", 37}, {"UL", 38}, {"OL", 39}, {"LI", 40}, {"DL", 41},
    {"DT", 42}, {"DD", 43}, {"TABLE", 44}, {"TR", 45}, {"TD", 46}, {"TH", 47}, {"A", 48},
    {"SCRIPT", 49}, {"IMG", 50}, {"ALIGN", 51}, {"COLOR", 52}, {"BGCOLOR", 53}, {"WIDTH", 54},
    {"HEIGHT", 55}, {"SRC", 56}, {"CLASS", 57}, {"RECINDEX", 58}, {"FILEPOS", 59}, {"INLINE", 60},
    {"BORDER", 61}, {"CELLSPACING", 62}, {"CELLPADDING", 63}, {"REFERENCE", 64}, {"METADATA", 65},
    {"TYPE", 66}, {"GUIDE", 67}, {"LOGHOST", 68}, {"URL", 69}, {"ENCODING", 70}, {"PREFIX", 71},
    {"LOGAS", 72}, {"THEAD", 73}, {"TFOOT", 74}, {"TBODY", 75}, {"MAP", 76}, {"AREA", 77},
    {"SUB", 78}, {"SUP", 79}, {"CLEAN", 80}, {"FORM", 81}, {"INPUT", 82}, {"BUTTON", 83},
    {"SELECT", 84}, {"OPTGROUP", 85}, {"OPTION", 86}, {"TEXTAREA", 87}, {"LABEL", 88},
    {"COLSPAN", 89}, {"ROWSPAN", 90}, {"VALIGN", 91}, {"ID", 92}, {"BACKGROUND", 93},
    {"LANG", 94}, {"SHAPE", 95}, {"COORDS", 96}, {"HREF", 97}, {"NAME", 98}, {"SUMMARY", 99},
    {"ACTION", 100}, {"METHOD", 101}, {"ENCTYPE", 102}, {"FOR", 103}, {"ACCESSKEY", 104},
    {"VALUE", 105}, {"CHECKED", 106}, {"DISABLED", 107}, {"READONLY", 108}, {"SIZE", 109},
    {"MAXLENGTH", 110}, {"ALT", 111}, {"USEMAP", 112}, {"TABINDEX", 113}, {"MULTIPLE", 114},
    {"STYLE", 115}, {"MEDIA", 116}, {"ONCLICK", 117}, {"DC:TITLE", 118}, {"DC:LANGUAGE", 119},
    {"QLV:IGNORE", 120}, {"QLV:PAGEBREAK", 121}, {"QLV:SECTION", 122}, {"QLV:PAGE_ROLE", 123},
    {"TOPMARGIN", 124}, {"LEFTMARGIN", 125}, {"RIGHTMARGIN", 126}, {"BOTTOMMARGIN", 127},
    {"HSPACE", 128}, {"VSPACE", 129}, {"LORECINDEX", 130}, {"HIRECINDEX", 131}, {"FONT", 132},
    {"FACE", 133}, {"QLV:NU", 134}, {"DESCENT", 135}, {"BORDERCOLOR", 136}, {"QLV:FRAMESET", 137},
    {"ONCHANGE", 138}, {"SELECTED", 139}, {"QLV:TTS", 140}, {"PHON", 141}, {"ENDFILEPOS", 142},
    {"QLV:DEMOEND", 143}, {"ONSUBMIT", 144}, {"ONRESET", 145}, {"QLV:AUTO-SUBMIT", 146},
    {"ONLOAD", 147}, {"QLV:PERSISTENT", 148}, {"INPUT_RESTRICT", 149}, {"RSS", 150},
    {"CHANNEL", 151}, {"DESCRIPTION", 152}, {"LANGUAGE", 153}, {"COPYRIGHT", 154},
    {"MANAGINGEDITOR", 155}, {"WEBMASTER", 156}, {"PUBDATE", 157}, {"LASTBUILDDATE", 158},
    {"CATEGORY", 159}, {"GENERATOR", 160}, {"DOCS", 161}, {"CLOUD", 162}, {"TTL", 163},
    {"IMAGE", 164}, {"TEXTINPUT", 165}, {"SKIPHOURS", 166}, {"SKIPDAYS", 167}, {"ITEM", 168},
    {"AUTHOR", 169}, {"COMMENTS", 170}, {"ENCLOSURE", 171}, {"GUID", 172}, {"SOURCE", 173},
    {"FEED", 174}, {"ENTRY", 175}, {"ITEMS", 176}, {"UPDATED", 177}, {"SUBTITLE", 178},
    {"RIGHTS", 179}, {"PUBLISHED", 180}, {"CONTRIBUTOR", 181}, {"CONTENT", 182}, {"LOGO", 183},
    {"ICON", 184}, {"RDF:RDF", 185}, {"RDF:SEQ", 186}, {"RDF:LI", 187}, {"DC:PUBLISHER", 188},
    {"DC:CREATOR", 189}, {"DC:RIGHTS", 190}, {"DC:DATE", 191}, {"DC:DESCRIPTION", 192},
    {"DC:SUBJECT", 193}, {"SY:UPDATEPERIOD", 194}, {"SY:UPDATEFREQUENCY", 195},
    {"SY:UPDATEBASE", 196}, {"VERSION", 197}, {"RDF:RESOURCE", 198}, {"RDF:ABOUT", 199},
    {"CONTENT:ENCODED", 200}, {"HTTP-EQUIV", 201}, {"XML", 202}, {"XML:LANG", 203},
    {"DCTERMS:ABSTRACT", 204}, {"REL", 205}, {"VIDEO", 206}, {"AUDIO", 207},
    {"MEDIARECINDEX", 208}, {"CONTROLS", 209},
};
// These ids are separate from the tag ids, even for the same word: CENTER is 18 here and 35 as a
// tag. An id means something only together with its tree.
const WordId kKeywordWords[] = {
    {"BLACK", 1}, {"SILVER", 2}, {"GRAY", 3}, {"WHITE", 4}, {"MAROON", 5}, {"RED", 6},
    {"PURPLE", 7}, {"FUCHSIA", 8}, {"GREEN", 9}, {"LIME", 10}, {"OLIVE", 11}, {"YELLOW", 12},
    {"NAVY", 13}, {"BLUE", 14}, {"TEAL", 15}, {"AQUA", 16}, {"LEFT", 17}, {"CENTER", 18},
    {"RIGHT", 19}, {"JUSTIFY", 20}, {"CHAR", 21}, {"POETRY", 22}, {"TOP", 23}, {"MIDDLE", 24},
    {"BOTTOM", 25}, {"BASELINE", 26}, {"ABSMIDDLE", 27}, {"ABSBOTTOM", 28}, {"TEXTTOP", 29},
    {"TEXT", 30}, {"PASSWORD", 31}, {"CHECKBOX", 32}, {"RADIO", 33}, {"SUBMIT", 34},
    {"IMAGE", 35}, {"RESET", 36}, {"BUTTON", 37}, {"HIDDEN", 38}, {"FILE", 39}, {"XML", 40},
    {"MULTIPART/FORM-DATA", 41}, {"X-WWW-FORM-URLENCODED", 42},
    {"APPLICATION/X-WWW-FORM-URLENCODED", 42}, {"GET", 44}, {"POST", 45}, {"CIRCLE", 46},
    {"RECT", 47}, {"POLY", 48}, {"DEFAULT", 49}, {"YES", 50}, {"NO", 51}, {"HIRA", 52},
    {"KATA", 53}, {"LATN", 54}, {"HANG", 55},
};
// clang-format on

const unsigned char* bytes_of(const std::string& s) {
  // The pointer is good only as long as the string. A literal passed here becomes a temporary that
  // lasts until the end of the full expression, which is long enough for a lookup written in the
  // same expression.
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Only A to Z change, by 32, for example 65 to 97. Digits, colons and hyphens stay, so "QLV:NU"
// becomes "qlv:nu", and the locale plays no part.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// Alternating case: "table" -> "TaBlE".
std::string mixed(std::string s) {
  // Even positions become upper case and odd ones lower case. The position counts every character,
  // not just letters, so "h1" becomes "H1".
  for (size_t i = 0; i < s.size(); ++i) {
    char& c = s[i];
    if (i % 2 == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (i % 2 == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

// The expected content of the tag tree for the current build. The four extra ids follow directly
// on the last table id, 209.
std::map<std::string, uint16_t> tag_words() {
  std::map<std::string, uint16_t> words;
  for (const WordId& w : kTagWords) words[w.word] = w.id;
#ifdef FRAMEWORK_CONVERTER
  words["AID"] = 210;
  words["RT"] = 211;
  words["RP"] = 212;
  words["RB"] = 213;
#endif
  return words;
}

// The map is keyed by word, so the two spellings that share id 42 remain two entries.
std::map<std::string, uint16_t> keyword_words() {
  std::map<std::string, uint16_t> words;
  for (const WordId& w : kKeywordWords) words[w.word] = w.id;
  return words;
}

std::map<std::string, uint16_t> entity_words() {
  std::map<std::string, uint16_t> words;
  // An entity's id is its index in the description table, so this map ties the tree to that table.
  // Index 0 is left out, since a node value of 0 already means no word.
  for (uint16_t i = 1; i < kHTMLEntityCount; ++i) words[kgHTMLEntitiesDesc[i].name] = i;
  return words;
}

// The root is kept apart from the start of the array because it lies somewhere inside it. The
// start and the count are needed to check that links stay within bounds.
struct Tree {
  const char* name;
  const STernaryNode* nodes;
  uint16_t count;
  const STernaryNode* root;
};

// The order matters: the test below pairs these trees by index with its expected maps.
std::vector<Tree> built_in_trees() {
  return {{"tags", kgHTMLTagProps, kgHTMLTagPropsCount, f_HTMLTagPropsRootNode()},
          {"entities", kgHTMLEntities, kgHTMLEntitiesCount, f_HTMLEntitiesRootNode()},
          {"keywords", kgHTMLAttrKeywords, kgHTMLAttrKeywordsCount, f_HTMLAttrKeywordsRootNode()}};
}

// Collects every word stored in a tree, checking on the way that each link
// stays inside the array and that each node is reached exactly once.
void collect(const Tree& tree, const STernaryNode* n, std::string prefix,
             std::map<std::string, uint16_t>& out, std::vector<int>& seen) {
  // The difference is signed, so a link to a place before the array shows up as a negative index.
  // Both bounds are checked before the node is read.
  const long index = n - tree.nodes;
  ASSERT_GE(index, 0) << tree.name;
  ASSERT_LT(index, tree.count) << tree.name;
  // Besides finding shared nodes, this ends the walk if links form a loop, which would otherwise
  // recurse without end.
  ASSERT_EQ(seen[index], 0) << tree.name << " node " << index << " reached twice";
  seen[index] = 1;
  EXPECT_EQ(n->reserved, 0);
  if (n->high != 0) {
    // A high link is a distance backwards, while low and equal count forwards. It therefore may
    // not exceed the node's own index; the forward links are checked on entry to the next call.
    ASSERT_LE(n->high, index) << tree.name;
    // A fatal assertion leaves only the function it stands in. The wrapper around each recursive
    // call passes the failure up, so the whole walk stops. High and low lead to other choices for
    // the same position, so the prefix does not change.
    ASSERT_NO_FATAL_FAILURE(collect(tree, n - n->high, prefix, out, seen));
  }
  if (n->low != 0) {
    ASSERT_NO_FATAL_FAILURE(collect(tree, n + n->low, prefix, out, seen));
  }
  const std::string word = prefix + static_cast<char>(n->character);
  // A node can end a word and still lead on: the E of TITLE ends one, and so does the last A of
  // META, which continues to METADATA.
  if (n->value != 0) out[word] = n->value;
  if (n->equal != 0) {
    // Only the equal link moves to the next character, so only here does the text grow by this
    // node's character.
    ASSERT_NO_FATAL_FAILURE(collect(tree, n + n->equal, word, out, seen));
  }
}

TEST(TernaryTree, EachTreeHoldsExactlyItsWords) {
  // Same order as in built_in_trees: tags, entities, keywords.
  const std::map<std::string, uint16_t> expected[] = {tag_words(), entity_words(), keyword_words()};
  const std::vector<Tree> trees = built_in_trees();
  for (size_t t = 0; t < trees.size(); ++t) {
    std::map<std::string, uint16_t> found;
    // One mark for each node, set by the walk and read again below.
    std::vector<int> seen(trees[t].count, 0);
    ASSERT_NO_FATAL_FAILURE(collect(trees[t], trees[t].root, "", found, seen));
    // Comparing whole maps catches a missing word, an extra word and a wrong id alike.
    EXPECT_EQ(found, expected[t]) << trees[t].name;
    // Every node is reachable from the root: no stray data in the array.
    for (uint16_t i = 0; i < trees[t].count; ++i) EXPECT_EQ(seen[i], 1) << trees[t].name << i;
  }
  // The expected maps are checked too, so that a shortened table and a tree shortened with it
  // cannot agree unnoticed.
  EXPECT_EQ(entity_words().size(), 253u);
  EXPECT_EQ(keyword_words().size(), 55u);  // ids 1-55 without 43; 42 spelled twice
}

TEST(TernaryTree, BuiltInSizes) {
#ifdef FRAMEWORK_CONVERTER
  EXPECT_EQ(kgHTMLTagPropsCount, 945);
#else
  EXPECT_EQ(kgHTMLTagPropsCount, 940);
  // The root is not the first node, since high links run towards the start of the array and low
  // links towards its end.
  EXPECT_EQ(f_HTMLTagPropsRootNode(), kgHTMLTagProps + 461);
#endif
  EXPECT_EQ(kgHTMLEntitiesCount, 876);
  EXPECT_EQ(f_HTMLEntitiesRootNode(), kgHTMLEntities + 368);
  EXPECT_EQ(kgHTMLAttrKeywordsCount, 291);
  EXPECT_EQ(f_HTMLAttrKeywordsRootNode(), kgHTMLAttrKeywords + 134);
}

TEST(TernaryTree, EveryTagWordIsFoundInAnyCase) {
  for (const auto& [word, id] : tag_words()) {
    for (const std::string& form : {word, lower(word), mixed(lower(word))}) {
      // The start value is no id of the table, so a lookup that returns true without writing the
      // id is caught.
      uint16_t got = 0xFFFF;
      EXPECT_TRUE(f_find_html_word(bytes_of(form), form.size(), got)) << form;
      EXPECT_EQ(got, id) << form;
    }
    uint16_t got = 0xFFFF;
    // The search without folding must find the word in its stored upper-case form.
    EXPECT_TRUE(f_search_ternary_tree(bytes_of(word), word.size(), f_HTMLTagPropsRootNode(), got));
    EXPECT_EQ(got, id) << word;
    // The exact lookup does not fold: lower-case forms of words with letters
    // are not found.
    const std::string low = lower(word);
    if (low != word) {
      EXPECT_FALSE(f_search_ternary_tree(bytes_of(low), low.size(), f_HTMLTagPropsRootNode(), got))
          << low;
    }
  }
}

TEST(TernaryTree, ConverterWordsOnlyInConverter) {
  for (const char* word : {"AID", "rt", "Rp", "RB"}) {
    uint16_t id = 0xFFFF;
    // The first letters are in the tree in both builds, and A is even a word itself. In the plain
    // build the miss therefore comes from the second letter.
    const bool found = f_find_html_word(bytes_of(word), std::strlen(word), id);
#ifdef FRAMEWORK_CONVERTER
    EXPECT_TRUE(found) << word;
    EXPECT_GE(id, 210) << word;
#else
    EXPECT_FALSE(found) << word;
#endif
  }
}

TEST(TernaryTree, EveryEntityIsFoundCaseSensitively) {
  for (const auto& [name, id] : entity_words()) {
    EHTMLEntity got = HTML_ENTITY_NONE;
    EXPECT_TRUE(f_find_html_entity(bytes_of(name), name.size(), got)) << name;
    EXPECT_EQ(got, id) << name;
    // Another case is another name: either no entity or a different one.
    std::string upper = name;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // Names that have no lower-case letters are their own upper-case form and are skipped.
    if (upper != name) {
      EHTMLEntity other = HTML_ENTITY_NONE;
      // Both outcomes are allowed. "AMP" is no entity, while HTML has both eth and ETH, which must
      // then give different ids.
      if (f_find_html_entity(bytes_of(upper), upper.size(), other)) {
        EXPECT_NE(other, id) << upper;
      }
    }
  }
}

TEST(TernaryTree, EveryKeywordIsFoundInAnyCase) {
  for (const auto& [word, id] : keyword_words()) {
    for (const std::string& form : {word, lower(word), mixed(lower(word))}) {
      EHTMLAttrKeyword got = HTML_KW_NONE;
      EXPECT_TRUE(f_find_html_keyword(bytes_of(form), form.size(), got)) << form;
      EXPECT_EQ(got, id) << form;
    }
  }
}

// The lookups on inputs that are not words: a prefix, a word with more
// after it, unrelated text, bytes outside ASCII.
TEST(TernaryTree, NonWordsAreNotFound) {
  struct Case {
    std::string text;
    bool ends_on_node;  // the whole input matches a path of the tree
  };
  // "tab" stops inside TABLE, so the id is overwritten with 0. "tables" passes through TABLE but
  // then finds no way on, and the id keeps its start value rather than 44. The length of 4 given
  // with the zero byte makes the bytes after it count.
  const Case tag_cases[] = {
      {"tab", true},  {"tables", false}, {"H", true},     {"QLV:", true},
      {"ZZZ", false}, {"BODY ", false},  {"\xff", false}, {std::string("B\0DY", 4), false}};
  for (const Case& c : tag_cases) {
    uint16_t id = 0xBEEF;
    EXPECT_FALSE(f_find_html_word(bytes_of(c.text), c.text.size(), id)) << c.text;
    EXPECT_EQ(id, c.ends_on_node ? 0 : 0xBEEF) << c.text;
  }
  // The ampersand and the semicolon are not part of a name, so the caller has to strip them. For
  // entities only the return value is checked here, not what is left in the output.
  for (const std::string text : {"am", "ampx", "AMP", "Amp", "euro;", "&amp"}) {
    EHTMLEntity e = static_cast<EHTMLEntity>(77);
    EXPECT_FALSE(f_find_html_entity(bytes_of(text), text.size(), e)) << text;
  }
  // A beginning, a longer form and a tail of real keywords, and a keyword with a space after it:
  // the lookup neither completes nor trims its input.
  for (const std::string text : {"BLAC", "BLACKS", "WWW-FORM-URLENCODED", "x-www", "gray "}) {
    // Starting from a real keyword makes it visible if a miss writes to the output.
    EHTMLAttrKeyword k = HTML_KW_HANG;
    EXPECT_FALSE(f_find_html_keyword(bytes_of(text), text.size(), k)) << text;
    EXPECT_EQ(k, HTML_KW_HANG) << text;  // written only when found
  }
}

TEST(TernaryTree, LookupExamples) {
  for (const char* word : {"table", "TABLE", "TaBlE"}) {
    uint16_t id = 0;
    EXPECT_TRUE(f_find_html_word(bytes_of(word), std::strlen(word), id));
    EXPECT_EQ(id, 44);
  }
  struct EntityCase {
    const char* name;
    bool found;
    uint16_t id;
  };
  // "Alpha" and "alpha" are two entities with ids 110 and 134. The 0 given with "AMP" is not
  // compared, because ids are checked only for names that are found.
  for (const EntityCase& c : {EntityCase{"amp", true, 2}, EntityCase{"AMP", false, 0},
                              EntityCase{"Alpha", true, 110}, EntityCase{"alpha", true, 134},
                              EntityCase{"euro", true, 188}, EntityCase{"apos", true, 3}}) {
    EHTMLEntity e = HTML_ENTITY_NONE;
    EXPECT_EQ(f_find_html_entity(bytes_of(c.name), std::strlen(c.name), e), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(e, c.id) << c.name;
    }
  }
  for (const char* word : {"x-www-form-urlencoded", "application/x-www-form-urlencoded",
                           "Application/X-WWW-Form-UrlEncoded"}) {
    EHTMLAttrKeyword k = HTML_KW_NONE;
    EXPECT_TRUE(f_find_html_keyword(bytes_of(word), std::strlen(word), k)) << word;
    // The short and the long spelling give the same value, so a caller has one case to handle.
    EXPECT_EQ(k, HTML_KW_X_WWW_FORM_URLENCODED) << word;
  }
}

TEST(TernaryTree, EmptyInputTouchesNothing) {
  const unsigned char* none = bytes_of("x");
  uint16_t id = 0xBEEF;
  EXPECT_FALSE(f_search_ternary_tree(none, 0, f_HTMLTagPropsRootNode(), id));
  EXPECT_FALSE(f_search_up_ternary_tree(none, 0, f_HTMLTagPropsRootNode(), id));
  EXPECT_FALSE(f_find_html_word(none, 0, id));
  EXPECT_EQ(id, 0xBEEF);
  EHTMLEntity e = static_cast<EHTMLEntity>(77);
  EXPECT_FALSE(f_find_html_entity(none, 0, e));
  EXPECT_EQ(e, 77);
  EHTMLAttrKeyword k = HTML_KW_HANG;
  EXPECT_FALSE(f_find_html_keyword(none, 0, k));
  EXPECT_EQ(k, HTML_KW_HANG);
  const STernaryNode* node = f_HTMLTagPropsRootNode();
  // False has another meaning here than in the lookups above: the follow functions return true
  // when the text leaves the tree. An empty piece refuses nothing, so the result is false.
  EXPECT_FALSE(f_follow_ternary_tree(none, 0, node, id));
  EXPECT_FALSE(f_follow_up_ternary_tree(none, 0, node, id));
  // The position stays where it was, so an empty piece does not disturb a walk.
  EXPECT_EQ(node, f_HTMLTagPropsRootNode());
  EXPECT_EQ(id, 0xBEEF);
}

TEST(TernaryTree, FollowInPieces) {
  const STernaryNode* node = f_HTMLTagPropsRootNode();
  uint16_t id = 0xBEEF;
  // The call moves the node pointer on, and the next call resumes from there. "bo" is consumed but
  // is no word, so the id becomes 0 instead of keeping its start value; "dy" then completes the
  // word.
  EXPECT_FALSE(f_follow_up_ternary_tree(bytes_of("bo"), 2, node, id));
  EXPECT_EQ(id, 0);
  EXPECT_FALSE(f_follow_up_ternary_tree(bytes_of("dy"), 2, node, id));
  EXPECT_EQ(id, 2);  // BODY

  // The exact walk does not fold.
  node = f_HTMLTagPropsRootNode();
  // The tree stores upper case only, so the very first byte is refused, which gives true and 0.
  EXPECT_TRUE(f_follow_ternary_tree(bytes_of("bo"), 2, node, id));
  EXPECT_EQ(id, 0);

  // A piece may end inside a word and the next one finish it.
  node = f_HTMLTagPropsRootNode();
  EXPECT_FALSE(f_follow_ternary_tree(bytes_of("TEX"), 3, node, id));
  EXPECT_EQ(id, 0);
  // The piece starts in the middle of the word and matches only because the node still stands
  // after "TEX".
  EXPECT_FALSE(f_follow_ternary_tree(bytes_of("TAREA"), 5, node, id));
  EXPECT_EQ(id, 87);  // TEXTAREA

  // Leaving the tree: true with 0, at any point of a piece.
  node = f_HTMLTagPropsRootNode();
  EXPECT_FALSE(f_follow_ternary_tree(bytes_of("BO"), 2, node, id));
  // "BO" leads on to BODY and BOLD among others, but no tag goes on with X, so this piece is
  // refused at its first byte.
  EXPECT_TRUE(f_follow_ternary_tree(bytes_of("XY"), 2, node, id));
  EXPECT_EQ(id, 0);
}

// Once the text so far is a word that nothing continues, every further byte
// is refused; it must not be compared again at the word's last node.
TEST(TernaryTree, FollowPastTheEndOfAWordIsRefused) {
  // Both cases of R repeat the last letter of BR. A walk still standing on that node would match
  // it again and report 32 a second time.
  for (const char* second : {"R", "r", "X", "\x01"}) {
    const STernaryNode* node = f_HTMLTagPropsRootNode();
    uint16_t id = 0xBEEF;
    EXPECT_FALSE(f_follow_up_ternary_tree(bytes_of("BR"), 2, node, id));
    EXPECT_EQ(id, 32);
    // Null marks a word that nothing continues. The caller passes it back unchanged, and the
    // follow functions must accept it as a position from which each further byte is refused.
    EXPECT_EQ(node, nullptr);
    EXPECT_TRUE(f_follow_up_ternary_tree(bytes_of(second), 1, node, id)) << second;
    EXPECT_EQ(id, 0);
  }
  const STernaryNode* node = f_HTMLEntitiesRootNode();
  uint16_t id = 0;
  EXPECT_FALSE(f_follow_ternary_tree(bytes_of("diams"), 5, node, id));
  EXPECT_EQ(id, 253);
  // The same check for the walk without folding: the extra "s" equals the last letter of "diams".
  EXPECT_TRUE(f_follow_ternary_tree(bytes_of("s"), 1, node, id));
  EXPECT_EQ(id, 0);
}

// Splits every word of every tree into pieces at every point (and into
// single bytes) and walks them: each piece is consumed, the value after a
// piece is the id of the text so far when that is a word, else 0.
TEST(TernaryTree, FollowEveryWordAtEverySplit) {
  struct Set {
    std::map<std::string, uint16_t> words;
    const STernaryNode* root;
    // Chooses the walk and the input together: folding sets are fed lower-case text through the
    // folding function, and entities are walked exactly as spelled.
    bool fold;
  };
  const Set sets[] = {{tag_words(), f_HTMLTagPropsRootNode(), true},
                      {entity_words(), f_HTMLEntitiesRootNode(), false},
                      {keyword_words(), f_HTMLAttrKeywordsRootNode(), true}};
  for (const Set& set : sets) {
    // Gives the id expected for a text so far. For METADATA cut after 4 characters that is 3, the
    // id of META; cut after 5 it is 0.
    auto id_of = [&](const std::string& text) -> uint16_t {
      auto it = set.words.find(text);
      return it == set.words.end() ? 0 : it->second;
    };
    for (const auto& [word, id] : set.words) {
      const std::string input = set.fold ? lower(word) : word;
      auto walk = set.fold ? f_follow_up_ternary_tree : f_follow_ternary_tree;
      // Both pieces hold at least one byte. Words of one letter, such as "A", have no split and
      // are covered only by the walk in single bytes below.
      for (size_t split = 1; split < input.size(); ++split) {
        const STernaryNode* node = set.root;
        uint16_t got = 0xBEEF;
        EXPECT_FALSE(walk(bytes_of(input), split, node, got)) << word;
        // The prefix is taken from the stored word and not from the input, because the map keys of
        // the folding sets are in upper case.
        EXPECT_EQ(got, id_of(word.substr(0, split))) << word << " split " << split;
        // More text is still to come at this point, so the first piece must have left a node to go
        // on from, even when it was a word by itself.
        EXPECT_FALSE(walk(bytes_of(input) + split, input.size() - split, node, got)) << word;
        EXPECT_EQ(got, id) << word << " split " << split;
      }
      // The walk in single bytes starts again at the root, as the node used above has been moved
      // to the end of the word.
      const STernaryNode* node = set.root;
      for (size_t i = 0; i < input.size(); ++i) {
        uint16_t got = 0xBEEF;
        EXPECT_FALSE(walk(bytes_of(input) + i, 1, node, got)) << word;
        EXPECT_EQ(got, id_of(word.substr(0, i + 1))) << word << " at " << i;
      }
    }
  }
}

}  // namespace
