// EBookLexer: turns the text of one book flow, handed out in buffers by an
// EBookEnumerator, into lexemes with a table-driven VexelLexer automaton.
//
// The text is read in place: the current lexeme is a list of parts, slices
// of the buffers it spans (one part per buffer), and is copied only when
// its owner asks for its text. When the buffer cache must be emptied to
// load the next buffer in the middle of a lexeme, the parts are first
// consolidated into one copy that refers to no buffer.
//
// Multi-byte characters (by the enumerator's lead-byte table, UTF-8 until
// the owner sets another code page) stay whole, also when one straddles
// two buffers; each whole character counts once against a lexeme's
// character limit. A character cut off by the end of the text is read as
// its bytes.
//
// The automaton is given by the owner (init_lexer). get_one_lex reports
// the lexeme's index in the automaton's action table; switching the
// automaton's global state after a lexeme (action flag 0x20) is left to
// the owner (get_lexer).
//
// Invariants: a current buffer has its read offset below or at its length
// and is dropped once the offset reaches it; the next load position is the
// first position after the current buffer (the position to load when no
// buffer is current).
//
// Ownership: the book is not owned and must outlive the lexer (or be
// replaced by attach). Parts share the book's buffers; they stay valid
// until the next get_one_lex, lex_parts_pop, attach or the destructor.
// Thread safety: none; one lexer per parser, one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/LexerTables.h"
#include "Foundation/StrDescriptor.h"
#include "Foundation/VexelLexer.h"
#include "TavoFormat/EBookEnumerator.h"

class EBookBase;
class MbcsLeadByte;
struct STernaryNode;

class EBookLexer {
 public:
  // Results of get_one_lex.
  enum ELexResult : int32_t {
    LEX_OK = 0,      // a lexeme was read
    LEX_NONE = 1,    // the automaton accepted nothing
    LEX_END = 2,     // no text left
    LEX_MEMORY = 3,  // out of memory; the lexer is back at the lexeme's start
  };
  // Character limit of get_one_lex meaning none.
  static constexpr int32_t kNoLimit = -1;

  // Unattached, without automaton, with no parts.
  EBookLexer();
  // Empties the parts and gives every cached buffer back to the book.
  ~EBookLexer();
  EBookLexer(const EBookLexer&) = delete;
  EBookLexer& operator=(const EBookLexer&) = delete;

  // Binds the automaton (in its initial global state).
  void init_lexer(const SLexerInit<signed char>& table);
  // The automaton, for its action table and global state.
  VexelLexer& get_lexer() { return lexer_; }
  const VexelLexer& get_lexer() const { return lexer_; }

  // Empties the parts, attaches the enumerator to flow of book (null to
  // detach) and reads from position 0. Returns the enumerator's lead-byte
  // table, which the automaton uses; the owner sets the code page on it.
  MbcsLeadByte& attach(EBookBase* book, uint32_t flow);
  EBookEnumerator& get_enumerator() { return enumerator_; }
  const EBookEnumerator& get_enumerator() const { return enumerator_; }
  // The current buffer, or null.
  const EBookEnumerator::SBuffer* get_current_buffer() const { return buffer_; }

  // Drops the current buffer (it stays cached); the next lexeme starts at
  // position.
  void set_position(int32_t position);
  // Flow position of the read point: the next load position without a
  // current buffer, else the position of the read offset translated by the
  // book (-1 when the book cannot translate it).
  int32_t get_position() {
    // Asked for several times per lexeme: a linear buffer answers here.
    if (!buffer_) return next_load_position_;
    const int64_t offset = int64_t{base_offset_} + read_offset_;
    if (buffer_->linear && offset <= INT32_MAX && enumerator_.get_book()) {
      const int64_t position = int64_t{linear_base_} + offset;
      return position > INT32_MAX ? INT32_MAX : static_cast<int32_t>(position);
    }
    return translated_position();
  }

  // Empties the parts and reads the next lexeme of at most limit
  // characters (kNoLimit: no limit). LEX_OK with lexeme set to its index
  // in the action table; LEX_NONE when the automaton accepts nothing (the
  // characters it read are consumed; none when no lexeme begins here);
  // LEX_END when no text is left or the book cannot supply it; LEX_MEMORY
  // when the part list cannot grow (nothing consumed, parts empty). Without
  // an automaton every position gives LEX_NONE. lexeme is written only
  // with LEX_OK.
  int32_t get_one_lex(uint32_t& lexeme, int32_t limit);
  // The byte at the read point, loading a buffer if needed; 0 at the end
  // of the text.
  uint8_t read_current_char();
  // True when a buffer is current or one can be loaded.
  bool has_more_char();
  // Loads the buffer holding the next load position and makes it current.
  // When the book cannot supply it while parts exist, consolidates the
  // parts, lets the cache give back every buffer and asks once more. False
  // when no buffer can be loaded.
  bool try_buffer_load();
  // Copies up to need bytes (at most 4) from the read point on, across
  // buffers, into out without moving the read point; the number copied (0
  // at the end of the text or when out of memory).
  uint32_t peek_bytes(unsigned char* out, uint32_t need);
  // Moves the read point over the bytes of the current buffer (loading one
  // when none is current) up to the first byte whose stop flag is set, or
  // the buffer's end. Only between lexemes. False when no text is left.
  bool skip_to_any(const bool (&stop)[256]);
  // The unread bytes of the current buffer (loading one when none is
  // current; false when no text is left), and moving the read point on
  // over n of them. Only between lexemes: the parts of the lexeme before
  // are emptied.
  bool unread_bytes(const unsigned char*& data, uint32_t& count) {
    // Read lexeme after lexeme this way, nothing is held but the spare
    // first part, on the current buffer: nothing to empty.
    if (part_count_ == 0 && buffer_ && first_part_buffer_ == buffer_) {
      data = buffer_->data + read_offset_;
      count = buffer_->length - read_offset_;
      return true;
    }
    return unread_bytes_after_reset(data, count);
  }
  void skip_bytes(uint32_t n);
  // Resynchronises after a jump into the middle of markup: steps back one
  // position (unless at position 0) and reads forward to the next "<" or
  // ">". After ">" the reading goes on just behind it; at "<" it goes on at
  // the first white-space or ideographic character met on the way, or at
  // the "<" itself. At the end of the text it stops there. False when no
  // buffer can be loaded at the start, or when it reaches position limit
  // (when not negative) without meeting either.
  bool recover_html(int32_t limit = -1);

  // ---- The current lexeme's parts ----------------------------------------
  uint32_t lex_parts_count() const { return part_count_; }
  // Part i (below lex_parts_count).
  const StrDescriptor& lex_part(uint32_t i) const { return parts_[i]; }
  // Total byte length of the parts.
  uint32_t sizeof_lex_parts() const;
  // Drops the last n parts (all of them when n is larger).
  void lex_parts_pop(uint32_t n);
  // Appends bytes offset.. of part first up to byte end (exclusive) of part
  // last to out; ranges are cut to the parts. False when out of memory.
  [[nodiscard]] bool concat_lex_parts(StrDescriptor& out, uint32_t first, uint32_t offset,
                                      uint32_t last, uint32_t end) const;
  // Looks the whole lexeme up in a ternary tree with a-z folded to upper
  // case; the stored value, or 0.
  uint16_t identify_lex(const STernaryNode* root) const;
  // Case-sensitive lookup of the byte range of concat_lex_parts; the
  // stored value, or 0.
  uint16_t identify_sub_lex(const STernaryNode* root, uint32_t first, uint32_t offset,
                            uint32_t last, uint32_t end) const;

 private:
  enum ELoad { LOAD_OK, LOAD_NONE, LOAD_MEMORY };

  // get_position asking the book.
  int32_t translated_position();
  // unread_bytes once the parts are emptied as they may need to be.
  bool unread_bytes_after_reset(const unsigned char*& data, uint32_t& count);

  // Empties every part (their buffers may then be given back).
  void clear_parts();
  // Empties the parts before a lexeme, keeping the spare first part.
  void reset_parts();
  // Empties the spare first part when no lexeme holds parts.
  void drop_spare_part();
  // Appends bytes [from, to) of the current buffer as a part.
  [[nodiscard]] bool add_part(uint32_t from, uint32_t to);
  // Copies the parts into one descriptor that replaces them.
  [[nodiscard]] bool consolidate_parts();
  // The buffer holding position, consolidating the parts and emptying the
  // cache (but keep) when the book cannot supply it at first.
  ELoad fetch(int32_t position, const EBookEnumerator::SBuffer*& buffer, uint32_t& offset,
              const EBookEnumerator::SBuffer* keep);
  // Drops the current buffer; a read point at its end moves the next load
  // position behind it.
  void leave_buffer();
  // Makes the buffer at the next load position current.
  ELoad load_next();
  // Runs the automaton over buffers until the lexeme ends.
  ELoad run(uint32_t& budget);
  // At a character cut by the end of the current buffer: runs the
  // automaton over the whole character; done when the lexeme ended.
  ELoad step_split_character(uint32_t& budget, bool& done);
  // Runs the automaton over the rest of the current buffer byte by byte
  // (a character that the text cuts off).
  ELoad step_raw_bytes(uint32_t& budget, bool& done);
  // Collects the bytes that follow the current buffer, from the next load
  // position on, into out[have..need).
  ELoad peek_following(unsigned char* out, uint32_t& have, uint32_t need);

  EBookEnumerator enumerator_;
  VexelLexer lexer_;
  bool bound_ = false;
  int32_t next_load_position_ = 0;
  const EBookEnumerator::SBuffer* buffer_ = nullptr;
  uint32_t read_offset_ = 0;
  // Byte offset of the buffer's first position in its record's text.
  int32_t base_offset_ = 0;
  // For a linear buffer, the flow position of its record's offset 0.
  int32_t linear_base_ = 0;
  // The last translated read point: a lexeme's start is asked for several
  // times (by the owner, before and inside get_one_lex).
  const EBookEnumerator::SBuffer* translated_buffer_ = nullptr;
  int32_t translated_record_ = 0;
  int32_t translated_offset_ = -1;
  int32_t translated_position_ = 0;
  // Parts [0, part_count_) form the lexeme; elements behind are empty, but
  // for a spare element 0 that may still view the current buffer (between
  // lexemes only; set_position, clear_parts and lex_parts_pop drop it).
  CombStorage<StrDescriptor> parts_;
  // The buffer whose text parts_[0] was last cut from (null after the parts
  // were consolidated): the cache keeps it while the part views it.
  const EBookEnumerator::SBuffer* first_part_buffer_ = nullptr;
  uint32_t part_count_ = 0;
};
