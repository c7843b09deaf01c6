// TavoFile: choosing and creating the word iterators of a book. A book
// with a word-break map is read through its map; otherwise its text is
// lexed, and a plain word iterator splits the lexed records with ICU in the
// book's language, falling back to the lexed records themselves.
#include <new>
#include <string>

#include "Foundation/Language.h"
#include "tavo8sdk/BookMetadata.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Tavo8ICUWordIterator.h"
#include "tavo8sdk/TavoFile.h"
#include "tavo8sdk/WordMapParser.h"

namespace Tavo8SDK {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

}  // namespace

// Null stands for no map, no memory and a map that fails to load alike. Both callers answer it by
// lexing the text, so a damaged map costs the book its map but not its word iterator. A returned
// parser belongs to the caller until setWordParserInstance takes it.
ZQ8WordIterator::WordMapParser* TavoFile::makeWordMapParser(bool returnSameWord, bool setMode) {
  // The map's record number counts from the file's start, the view's from
  // the book's part.
  const uint32_t base = getRecordBase();
  // The test against base has to precede the unsigned subtraction below. With base 120, map record
  // 150 reaches the parser as 30, while record 100 would wrap to 4294967276.
  if (wordMapRecord_ == kNone || wordMapRecord_ < base || !database_ || !textBook_.get())
    return nullptr;
  TAVO8_LOG(logger, LEVEL_INFO, "getWordIterator", "Word Map based Word iterator initialized");
  auto* parser = new (std::nothrow)
      ZQ8WordIterator::WordMapParser(*textBook_.get(), *database_, wordMapRecord_ - base);
  if (!parser) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getWordIterator",
              "Failed to instantiate the map parser instance");
    return nullptr;
  }
  if (setMode) parser->SetReturnSameWordMode(returnSameWord);
  if (!parser->LoadWordMapRecordStore()) {
    delete parser;
    return nullptr;
  }
  return parser;
}

// Null comes back only when an allocation fails, so callers turn it into SDK_NO_MEMORY. The
// strings serve the log alone and let a failure appear under the public method's name. textBook_
// is dereferenced unchecked, so callers run requireContentLookup first.
ZQ8WordIterator::WordIteratorPDB* TavoFile::makeLexingSource(bool blockCache, const char* function,
                                                             const char* noSource,
                                                             const char* noParser) {
  auto* source = new (std::nothrow) ZQ8WordIterator::WordIteratorPDB(*textBook_.get());
  if (!source) {
    TAVO8_LOG(logger, LEVEL_ERROR, function, noSource);
    return nullptr;
  }
  auto* parser = new (std::nothrow) ZQ8WordIterator::WordParser(*textBook_.get());
  if (!parser) {
    delete source;
    TAVO8_LOG(logger, LEVEL_ERROR, function, noParser);
    return nullptr;
  }
  source->setWordParserInstance(parser);
  if (blockCache) source->setBlockCacheValues(100, 100);
  return source;
}

// The metadata is read before anything is built, so a book whose metadata can't be loaded gets
// that error and no iterator.
int TavoFile::getICUWordIterator(ManagedPtr<IWordIterator>& out, uint32_t position,
                                 bool noBlockCache) {
  const int ready = requireContentLookup("getICUWordIterator");
  if (ready != SDK_OK) return ready;
  BookDetails details;
  const int result = getBookMetaData(details);
  if (result != SDK_OK) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getICUWordIterator", "Error Loading the book metadata");
    return result;
  }
  uint32_t lcid = details.contentLanguage;
  // Zero and all ones both count as no language; the 9 put in their place is the identifier for
  // English without a region.
  if (lcid == 0 || lcid == kNone) {
    TAVO8_LOG(logger, LEVEL_WARNING, "getICUWordIterator",
              "No language from given book found. Switching ICU WordIterator to english Locale");
    lcid = 9;
  }
  ZQ8WordIterator::WordIteratorPDB* source = makeLexingSource(
      !noBlockCache, "getICUWordIterator", "Error in instantiating the PDBWordIterator",
      "Error in instantiating the WordParser");
  if (!source) return SDK_NO_MEMORY;
  uint32_t length = 0;
  // The lookup uses the low 16 bits, so 0x10409 becomes 0x0409. The tag comes with a separate
  // length, and the std::string copy supplies the terminator that c_str() needs; a null tag
  // becomes an empty string.
  const char* tag = f_get_iso639_language_string(lcid & 0xFFFF, length);
  const std::string language = tag ? std::string(tag, length) : std::string();
  return Tavo8ICUWordIterator::getInstance(out, ManagedPtr<IBookStorage>(this), source,
                                           UTF8EncodedString(language.c_str(), String::ENC_UTF8),
                                           position);
}

// Tries the word map, then ICU, then the bare lexer. Once a map parser has loaded the choice is
// final: an error from getInstance on that path goes to the caller instead of leading on to ICU.
int TavoFile::getWordIterator(ManagedPtr<IWordIterator>& out, uint32_t position,
                              bool noBlockCache) {
  const int ready = requireContentLookup("getWordIterator");
  if (ready != SDK_OK) return ready;
  if (ZQ8WordIterator::WordMapParser* parser = makeWordMapParser(false, false)) {
    // The source is built bare because makeLexingSource would attach a lexing WordParser where the
    // map parser has to go.
    auto* source = new (std::nothrow) ZQ8WordIterator::WordIteratorPDB(*textBook_.get());
    if (!source) {
      delete parser;
      return SDK_NO_MEMORY;
    }
    if (!noBlockCache) source->setBlockCacheValues(100, 100);
    source->setWordParserInstance(parser);
    return Tavo8WordIterator::getInstance(out, ManagedPtr<IBookStorage>(this), source, position,
                                          false);
  }
  // The ICU error code is dropped, and the fallback builds a source of its own because the ICU
  // call has taken over any earlier one.
  if (getICUWordIterator(out, position, noBlockCache) == SDK_OK) {
    TAVO8_LOG(logger, LEVEL_INFO, "getWordIterator", "ICU based word iterator initialized");
    return SDK_OK;
  }
  TAVO8_LOG(logger, LEVEL_WARNING, "getWordIterator",
            "Error instantiating ICU Word Iterator falling back to Tavo8WordIterator");
  ZQ8WordIterator::WordIteratorPDB* source =
      makeLexingSource(!noBlockCache, "getWordIterator", "Error in instantiating the word parser",
                       "Error in instantiating the word parser");
  if (!source) return SDK_NO_MEMORY;
  return Tavo8WordIterator::getInstance(out, ManagedPtr<IBookStorage>(this), source, position,
                                        false);
}

// Gives the kind asked for, with no fallback and no look at the word map. The ICU branch skips
// requireContentLookup here because getICUWordIterator begins with it.
int TavoFile::getWordIteratorByType(ManagedPtr<IWordIterator>& out, uint32_t position,
                                    WordIteratorType type) {
  if (type == WORD_ITERATOR_ICU) return getICUWordIterator(out, position, true);
  if (type != WORD_ITERATOR_LEXING) return SDK_NO_MEMORY;
  const int ready = requireContentLookup("getWordIteratorByType");
  if (ready != SDK_OK) return ready;
  ZQ8WordIterator::WordIteratorPDB* source =
      makeLexingSource(true, "getWordIteratorByType", "Error in instantiating the PDBWordIterator",
                       "Error in instantiating the WordParser");
  if (!source) return SDK_NO_MEMORY;
  return Tavo8WordIterator::getInstance(out, ManagedPtr<IBookStorage>(this), source, position,
                                        true);
}

// Chooses between the word map and the lexer, without ICU. The returnSameWord argument reaches the
// map parser alone; on the lexing path it has no effect and insideWord is true instead.
int TavoFile::getTavo8WordIterator(ManagedPtr<Tavo8WordIterator>& out, uint32_t position,
                                   bool returnSameWord) {
  const int ready = requireContentLookup("getTavo8WordIterator");
  if (ready != SDK_OK) return ready;
  ZQ8WordIterator::WordIteratorPDB* source = nullptr;
  bool insideWord = false;
  if (ZQ8WordIterator::WordMapParser* parser = makeWordMapParser(returnSameWord, true)) {
    source = new (std::nothrow) ZQ8WordIterator::WordIteratorPDB(*textBook_.get());
    if (!source) {
      delete parser;
      TAVO8_LOG(logger, LEVEL_ERROR, "getTavo8WordIterator",
                "Failed to instantiate the PDBWordIterator Instance");
      return SDK_NO_MEMORY;
    }
    source->setBlockCacheValues(100, 100);
    source->setWordParserInstance(parser);
  } else {
    source = makeLexingSource(true, "getTavo8WordIterator",
                              "Failed to instantiate the PDBWordIterator Instance",
                              "Failed to instantiate the map parser instance");
    if (!source) return SDK_NO_MEMORY;
    insideWord = true;
  }
  ManagedPtr<IWordIterator> made;
  const int result = Tavo8WordIterator::getInstance(made, ManagedPtr<IBookStorage>(this), source,
                                                    position, insideWord);
  if (result != SDK_OK) return result;
  // The downcast is unchecked and relies on Tavo8WordIterator::getInstance putting a
  // Tavo8WordIterator into made. On failure out has been left unchanged.
  out = static_cast<Tavo8WordIterator*>(made.get());
  return SDK_OK;
}

}  // namespace Tavo8SDK
