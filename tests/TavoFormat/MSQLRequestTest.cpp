// The index query engine against a brute-force filter: random AND / OR /
// NOT requests over LIKE, EQU, anagram, key-list, IS NULL and IN leaves on a
// generated table (of one-byte or two-byte Unicode keys), walked forwards,
// backwards and with reversals, with and without the like-optimisation
// table; the request's own rules (negation, questions, FindFirst/FindNext,
// random, the list face); the step functions that jump (IN, plain anagrams,
// the complement of key lists), whose work counts show the jumps; and LIKE
// and GLOB against sqlite3 on ASCII keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "PdbTestSupport.h"
#include "QueryFixture.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/IndexEntryControl.h"
#include "TavoFormat/MSQLRequest.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"
#include "support/TestScale.h"

namespace {

using namespace querytest;

// The length is passed along, so the text needs no terminator. A temporary string argument lives
// until the end of the full expression, so its descriptor is meant for use within that one call.
StrDescriptor sd(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// Holds a generated table together with the book built from it, so a test can work out the
// expected answers from the plain vectors and compare them with what the indexes give. The
// constructor can only use EXPECT, as gtest's fatal assertions do not work in constructors; tests
// therefore check the pointers with ASSERT before using them.
struct QueryBook {
  Table table;
  uint16_t main_record = 0, keys_record = 0, other_record = 0;
  EBookPDBDocument* document = nullptr;
  EmbeddedIndex* main = nullptr;
  EmbeddedIndex* keys = nullptr;
  EmbeddedIndex* other = nullptr;

  QueryBook(bool like_optim, uint32_t count = 300, uint32_t seed = 5, bool wide = false,
            const std::function<void(Table&)>& adjust = nullptr)
      : table(count, seed) {
    table.wide = wide;
    // The table is edited before the book is built from it. An edit made later would reach the
    // expected answers but not the index.
    if (adjust) adjust(table);
    // book() also fills in the record numbers, which the tableid names below need.
    indexedbook::BookBuilder builder =
        table.book(like_optim, main_record, keys_record, &other_record);
    EXPECT_EQ(EBookPDBDocument::open_document(builder.database().release(), document, 1252),
              OPEN_OK);
    main = get("tableid=" + std::to_string(main_record));
    keys = get("tableid=" + std::to_string(keys_record));
    other = get("tableid=" + std::to_string(other_record));
  }
  // The indexes are released before the document they came from, and each pointer is tested
  // because opening may have failed part way.
  ~QueryBook() {
    if (other) other->release();
    if (keys) keys->release();
    if (main) main->release();
    if (document) document->release();
  }
  // The index carries a reference of its own, so the object's reference is given back here and the
  // index's later by the destructor. A name that is not found leaves a null object, which must not
  // be released.
  EmbeddedIndex* get(const std::string& name) {
    EmbeddedObject* object = document->get_object(sd(name), nullptr);
    EmbeddedIndex* index = EBookDocument::s_get_as_index(object);
    if (object) object->release();
    return index;
  }
  // The caller owns the returned request and ends it with release(). The main table is set before
  // any operand is pushed.
  MSQLRequest* request() {
    auto* r = new MSQLRequest();
    r->set_main_table(main);
    return r;
  }
  // The search result is not reported, so callers must pass a name that the key table holds.
  IndexState key_entry(const std::string& name) {
    IndexState state;
    keys->search(sd(name), state, true);
    return state;
  }
};

using Predicate = std::function<bool(uint32_t)>;

// Builds a random sub-request into request and returns its predicate.
Predicate random_request(QueryBook& book, MSQLRequest& request, std::mt19937& random,
                         uint32_t depth, std::string& text) {
  // The request is built in postfix order: both operands are pushed before their operator. The
  // returned predicate repeats the same logic on plain entry numbers, without using the engine,
  // and text describes the request for failure messages.
  const Table& t = book.table;
  constexpr uint32_t kLeafKinds = 6;
  // At depth 0 only leaves are drawn, which ends the recursion. Above that there are nine choices:
  // 0 to 5 are leaves, 6 and 7 an AND, 8 an OR.
  const uint32_t choice = depth == 0 ? random() % kLeafKinds : random() % (kLeafKinds + 3);
  if (choice >= kLeafKinds) {
    std::string left_text, right_text;
    // Two separate statements fix the order in which left and right are pushed; as arguments of
    // one call the order would be left to the compiler.
    Predicate left = random_request(book, request, random, depth - 1, left_text);
    Predicate right = random_request(book, request, random, depth - 1, right_text);
    if (choice == kLeafKinds + 2) {
      // The push functions return true on failure, hence EXPECT_FALSE, whereas find returns true
      // when it has found something.
      EXPECT_FALSE(request.push_operator(MSQL_OR));
      text = "(" + left_text + " OR " + right_text + ")";
      // The closure copies left and right, which are locals of this call and are gone by the time
      // the predicate runs.
      Predicate either = [=](uint32_t i) { return left(i) || right(i); };
      if (random() % 3 == 0) {
        // One combination in three gets a NOT pushed after it, which negates everything built so
        // far for this sub-request, not just its last leaf.
        request.push_operator(MSQL_NOT);
        text = "NOT" + text;
        return [=](uint32_t i) { return !either(i); };
      }
      return either;
    }
    EXPECT_FALSE(request.push_operator(MSQL_AND));
    text = "(" + left_text + " AND " + right_text + ")";
    Predicate both = [=](uint32_t i) { return left(i) && right(i); };
    if (random() % 3 == 0) {
      request.push_operator(MSQL_NOT);
      text = "NOT" + text;
      return [=](uint32_t i) { return !both(i); };
    }
    return both;
  }
  // About a quarter of the leaves are negated through the negated form of the operand itself, a
  // different path from pushing MSQL_NOT.
  const bool negated = random() % 4 == 0;
  Predicate leaf;
  switch (choice) {
    case 0: {
      std::string pattern;
      // The percent sign stands twice among the eight characters, so a quarter of the draws are
      // wildcards. The capital A checks that case is folded.
      for (uint32_t n = 1 + random() % 4; n > 0; --n) pattern += "abcdA_%%"[random() % 8];
      EXPECT_FALSE(
          request.push_primarykey_operand(sd(pattern), negated ? MSQL_NOT_LIKE : MSQL_LIKE, false));
      text = "LIKE " + pattern;
      // The table is captured by reference, which holds because the book outlives the predicates;
      // the pattern is a local and is copied.
      leaf = [&t, pattern](uint32_t i) { return like(pattern, t.keys[i]); };
      break;
    }
    case 1: {
      // Three times in four the key comes from the table, so at least one entry matches.
      const std::string key =
          random() % 4 == 0 ? std::string("zz") : t.keys[random() % t.keys.size()];
      EXPECT_FALSE(
          request.push_primarykey_operand(sd(key), negated ? MSQL_NOT_EQU : MSQL_EQU, false));
      text = "EQU " + key;
      const std::string s = significant(key);
      // Both sides are reduced to their significant characters first, as the index treats keys
      // that differ only in ignored characters as equal.
      leaf = [&t, s](uint32_t i) { return significant(t.keys[i]) == s; };
      break;
    }
    case 2: {
      std::string letters = t.keys[random() % t.keys.size()];
      // A query is the letters, a "?" for a joker, and "%n" for up to n letters left unused. With
      // letters "abc" it may read "abc?%1", which gives plain "abc", jokers 1 and max_unused 1.
      uint32_t max_unused = 0, jokers = 0;
      if (random() % 3 == 0) {
        letters += "?";
        jokers = 1;
      }
      std::string query = letters;
      if (random() % 2 == 0) {
        max_unused = random() % 3;
        query += "%" + std::to_string(max_unused);
      }
      EXPECT_FALSE(request.push_primarykey_operand(
          sd(query), negated ? MSQL_NOT_ANAGRAM : MSQL_ANAGRAM, false));
      text = "ANAGRAM " + query;
      std::string plain = letters;
      // The reference function takes the jokers as a count, so their marks must not remain among
      // the letters.
      plain.erase(std::remove(plain.begin(), plain.end(), '?'), plain.end());
      leaf = [&t, plain, max_unused, jokers](uint32_t i) {
        return anagram(plain, max_unused, jokers, t.keys[i]);
      };
      break;
    }
    case 3: {
      const char* names[] = {"even", "odd", "some", "none", "run"};
      const std::string name = names[random() % 5];
      EXPECT_FALSE(request.push_key_operand(book.keys, book.key_entry(name), 33, negated));
      text = "KEYLIST " + name;
      const std::vector<uint32_t> list = t.key_lists.at(name);
      // binary_search needs the generated list to be in ascending order.
      leaf = [list](uint32_t i) { return std::binary_search(list.begin(), list.end(), i); };
      // This case applies its own negation and returns, so the shared wrapper after the switch
      // does not apply it a second time.
      return negated ? Predicate([=](uint32_t i) { return !leaf(i); }) : leaf;
    }
    case 4:
      EXPECT_FALSE(request.push_property_is_null_operand(7, negated));
      text = "ISNULL 7";
      // IS NULL holds for an entry that does not carry tag 7.
      leaf = [&t](uint32_t i) { return !t.has_tag7[i]; };
      break;
    default: {
      EXPECT_FALSE(request.push_tab_opearand(book.other, negated));
      text = "IN other";
      std::set<std::string> other;
      // The other table's keys are reduced as well, so an entry is IN it when the two keys agree
      // after reduction, even if they are spelled differently.
      for (const std::string& k : t.others) other.insert(significant(k));
      leaf = [&t, other](uint32_t i) { return other.count(significant(t.keys[i])) != 0; };
      break;
    }
  }
  if (negated) {
    text = "NOT " + text;
    return [=](uint32_t i) { return !leaf(i); };
  }
  return leaf;
}

// Walks from the first answer until next gives none, and turns each position into an entry number
// that can be compared with an index into the table. The state is left past the last answer, where
// a caller can begin a backward walk.
std::vector<uint32_t> walk_forward(MSQLRequest& request, const Index& main,
                                   MSQLRequestState& state) {
  std::vector<uint32_t> out;
  for (IndexState at = request.first(state); !at.is_none(); at = request.next(state))
    out.push_back(main.make_xlink(at));
  return out;
}

void check_random_requests(bool like_optim, bool wide = false) {
  QueryBook book(like_optim, 300, 5, wide);
  ASSERT_NE(book.main, nullptr);
  ASSERT_NE(book.keys, nullptr);
  ASSERT_NE(book.other, nullptr);
  // Makes sure the book really has the key width asked for; otherwise the two-byte run could pass
  // while testing one-byte keys.
  ASSERT_EQ(book.main->get_header().get_sort_params().unicode_keys, wide);
  // The seeds are fixed, so a failing request comes up again on the next run, and each variant
  // gets a sequence of its own.
  std::mt19937 random(like_optim ? 17 : wide ? 41 : 29);
  const uint32_t requests = static_cast<uint32_t>(test_scale::repetitions(300, 60));
  for (uint32_t r = 0; r < requests; ++r) {
    MSQLRequest* request = book.request();
    std::string text;
    // The depth cycles through 1, 2 and 3.
    const Predicate predicate = random_request(book, *request, random, 1 + r % 3, text);
    std::vector<uint32_t> expected;
    // The scan goes up in entry order, so the comparison checks the order of the answers and the
    // absence of duplicates as well as which entries match.
    for (uint32_t i = 0; i < book.table.keys.size(); ++i)
      if (predicate(i)) expected.push_back(i);
    MSQLRequestState state;
    const std::vector<uint32_t> forward = walk_forward(*request, *book.main, state);
    EXPECT_EQ(forward, expected) << text;
    // Backwards from the end.
    std::vector<uint32_t> backward;
    // There is no repositioning here: prev starts from where the forward walk ran off the end, so
    // its first answer must be the last match.
    for (IndexState at = request->prev(state); !at.is_none(); at = request->prev(state))
      backward.push_back(book.main->make_xlink(at));
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, expected) << "backwards " << text;
    // Reversals: one step back and forth at every answer.
    request->first(state);
    // The state stands on answer 0. Round 1 visits answers 1, 0, 1 and round 2 visits 2, 1, 2, so
    // each round ends where the next one begins. Starting at 1 skips the loop when there are fewer
    // than two answers, and the bound stops it after eleven rounds.
    for (size_t k = 1; k < expected.size() && k < 12; ++k) {
      EXPECT_EQ(book.main->make_xlink(request->next(state)), expected[k]) << text;
      EXPECT_EQ(book.main->make_xlink(request->prev(state)), expected[k - 1]) << "back " << text;
      EXPECT_EQ(book.main->make_xlink(request->next(state)), expected[k]) << "again " << text;
    }
    request->release();
    // Stops at the first failing request, so that its text is not buried under later failures.
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(MSQLRequest, RandomRequestsMatchABruteForceFilter) {
  check_random_requests(false);
}

TEST(MSQLRequest, RandomRequestsWithTheLikeOptimisationTable) {
  check_random_requests(true);
}

TEST(MSQLRequest, RandomRequestsOverTwoByteUnicodeKeys) {
  check_random_requests(false, true);
}

TEST(MSQLRequest, EmptyRequestsAndNegation) {
  QueryBook book(false, 50);
  ASSERT_NE(book.main, nullptr);
  MSQLRequest* request = book.request();
  MSQLRequestState state;
  // An empty request walks every entry; find answers the position given.
  EXPECT_EQ(request->find(IndexState{}, state), IndexState{});
  EXPECT_EQ(walk_forward(*request, *book.main, state).size(), book.table.keys.size());
  // NOT over an OR of two leaves gives an AND of the negated leaves; twice
  // restores it.
  request->push_primarykey_operand(sd("a%"), MSQL_LIKE, false);
  request->push_property_is_null_operand(7, false);
  request->push_operator(MSQL_OR);
  request->push_operator(MSQL_NOT);
  // The elements lie in push order: the LIKE at 0, the null test at 1 and the operator at 2.
  // Negation rewrites them in place, from (LIKE OR IS NULL) to (NOT LIKE AND IS NOT NULL), instead
  // of leaving a NOT element to be evaluated.
  EXPECT_EQ(request->get_element(2).kind, MSQL_AND);
  EXPECT_EQ(request->get_element(1).kind, MSQL_IS_NOT_NULL);
  EXPECT_EQ(request->get_element(0).kind, MSQL_NOT_LIKE);
  request->push_operator(MSQL_NOT);
  EXPECT_EQ(request->get_element(2).kind, MSQL_OR);
  EXPECT_EQ(request->get_element(0).kind, MSQL_LIKE);
  // A state that never went through find answers EOF.
  MSQLRequestState fresh;
  // The position {-1, -2} is the end mark, the same one a failed find leaves in the state further
  // down.
  EXPECT_EQ(request->next(fresh), (IndexState{-1, -2}));
  request->release();
  // A LIKE of "%" alone matches every entry; a pattern of ab*ba style
  // never lets its two ends overlap.
  request = book.request();
  request->push_primarykey_operand(sd("%"), MSQL_LIKE, false);
  EXPECT_EQ(walk_forward(*request, *book.main, state).size(), book.table.keys.size());
  request->release();
  // This checks the reference matcher, not the engine. "ab%ba" needs at least 2 + 2 characters,
  // and "aba" has three: both ends would have to share the b.
  EXPECT_FALSE(like("ab%ba", "aba"));
  EXPECT_TRUE(request == request);
}

TEST(MSQLRequest, QuestionsBulletsAndFind) {
  QueryBook book(false, 80);
  ASSERT_NE(book.main, nullptr);
  const Table& t = book.table;
  // A question that was never answered yields nothing under an AND.
  MSQLRequest* request = book.request();
  // This operand matches everything, so the answers under the AND depend on the question alone.
  request->push_primarykey_operand_everything(false);
  // Unlike push_key_operand, the question takes no link number, so the link from the key table to
  // the main table is set up before the question is pushed.
  book.keys->set_key_linking_nb(1);
  book.keys->set_key_link(0, book.main->get_object_id(), 33);
  request->push_question_key_operand(book.keys, false);
  request->push_operator(MSQL_AND);
  EXPECT_EQ(request->nb_questions(), 1u);
  EXPECT_EQ(request->get_question(0), book.keys);
  EXPECT_EQ(request->get_question(1), nullptr);
  MSQLRequestState state;
  // The state must be allocated before a question is answered, as the answer is given together
  // with it. Here true means success, while answer_question below returns false for success.
  ASSERT_TRUE(request->allocate_state(state));
  EXPECT_TRUE(request->first(state).is_none());
  ASSERT_FALSE(request->answer_question(0, book.key_entry("odd"), state));
  const std::vector<uint32_t> odd = walk_forward(*request, *book.main, state);
  EXPECT_EQ(odd, t.key_lists.at("odd"));
  // Cancelling brings back the unanswered condition, so the walk is empty again.
  request->cancel_question(0, state);
  EXPECT_TRUE(request->first(state).is_none());
  // The request has only question 0, so answering number 5 reports an error.
  EXPECT_TRUE(request->answer_question(5, book.key_entry("odd"), state));
  request->release();

  // Bullets: ignored, the WHERE condition alone; otherwise both.
  request = book.request();
  // The ordinary condition is pushed first, then the bullet's operand, then the joining operator.
  // The key list "even" holds the even entry numbers, which is why the expected list tests i % 2.
  request->push_property_is_null_operand(7, false);
  request->push_key_operand(book.keys, book.key_entry("even"), 33, false);
  request->push_operator(MSQL_AND_BULLET);
  EXPECT_TRUE(request->has_bullet());
  std::vector<uint32_t> where, both;
  for (uint32_t i = 0; i < t.keys.size(); ++i) {
    if (!t.has_tag7[i]) where.push_back(i);
    if (!t.has_tag7[i] && i % 2 == 0) both.push_back(i);
  }
  EXPECT_EQ(walk_forward(*request, *book.main, state), where);
  // The request ignores its bullet until told otherwise. The flag can be changed between walks
  // with the same state, because walk_forward starts over with first.
  request->set_ignore_bullet(false);
  EXPECT_EQ(walk_forward(*request, *book.main, state), both);
  request->release();

  // FindFirst / FindNext over the keys.
  request = book.request();
  request->push_primarykey_operand_everything(false);
  const std::string key = t.keys[10];
  // True asks for the first entry with this key and false for the next one after the state's
  // position, so the two calls depend on their order.
  EXPECT_TRUE(request->find(sd(key), true, state));
  EXPECT_EQ(book.main->make_xlink(state.position), 10u);
  EXPECT_FALSE(request->find(sd(key), false, state));  // the next entry has another key
  EXPECT_FALSE(request->find(sd("zzzz"), true, state));
  EXPECT_EQ(state.position, (IndexState{-1, -2}));
  // random yields matching entries.
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(request->random(state).is_none());
  request->release();
}

TEST(MSQLRequest, ListFace) {
  QueryBook book(false, 40);
  ASSERT_NE(book.main, nullptr);
  MSQLRequest* request = book.request();
  request->push_key_operand(book.keys, book.key_entry("even"), 33, false);
  // Here the position travels in the leid passed in and returned, with no request state. The begin
  // mark stands before the first answer, so the first next gives entry 0 and the one after it
  // entry 2.
  leid start;
  start.at_beginning = true;
  const leid first = request->next(start);
  EXPECT_EQ(first.number, 0u);
  const leid second = request->next(first);
  EXPECT_EQ(second.number, 2u);
  EXPECT_EQ(request->prev(second).number, 0u);
  StrDescriptor text;
  request->get_text(second, text);
  EXPECT_EQ(text.cpp_str(), book.table.keys[2]);
  // The two marks take the top values of the serialized range, 0xFFFFFFFF for the beginning and
  // 0xFFFFFFFE for the end, apart from small entry numbers such as those used here.
  EXPECT_EQ(request->serialize_id(start), 0xFFFFFFFFu);
  EXPECT_TRUE(request->unserialize_id(0xFFFFFFFEu).at_end);
  leid end;
  end.at_end = true;
  // Going on from the end stays at the end.
  EXPECT_TRUE(request->next(end).at_end);
  // The number of answers is not known without a walk, and -1 says so.
  EXPECT_EQ(request->nb_elem(), -1);
  request->release();
}

TEST(IndexQuerySteps, EntryListsAndTheirComplement) {
  std::string list;
  // The list holds the 100 numbers from 5 to 104. They are all below 128, so each takes one byte.
  for (uint32_t v = 5; v <= 104; ++v) list += indextest::stop_bit(v);
  const auto* data = reinterpret_cast<const uint8_t*>(list.data());
  const auto length = static_cast<uint32_t>(list.size());
  uint32_t position = 0;
  // Find includes its target: 5 is listed, and so is everything up to 104, which makes 105 the
  // first number not in the list. The steps below exclude the number they start from, so going
  // back from 105 gives 4 and going on from 4 gives 105 again.
  EXPECT_EQ(IndexEntryControl::rq_find_not(5, position, 0, data, length, 1000), 105u);
  EXPECT_EQ(IndexEntryControl::rq_prev_not(position, 105, data, length, 1000), 4u);
  EXPECT_EQ(IndexEntryControl::rq_next_not(position, kEntryBeforeFirst, data, length, 1000), 0u);
  EXPECT_EQ(IndexEntryControl::rq_next_not(position, 4, data, length, 1000), 105u);
  // The last argument is the number of entries in the table. The target 200 lies beyond 150, so
  // there is no answer even though the list does not hold it.
  EXPECT_EQ(IndexEntryControl::rq_find_not(200, position, 0, data, length, 150), kEntryAfterLast);
  uint32_t value = 0;
  // The return value is a place in the list's bytes and the number comes back through value. The
  // next and prev steps go on from that returned place.
  position = IndexEntryControl::rq_find(50, 0, data, length, value);
  EXPECT_EQ(value, 50u);
  position = IndexEntryControl::rq_next(position, data, length, value);
  EXPECT_EQ(value, 51u);
  position = IndexEntryControl::rq_prev(position, data, length, value);
  EXPECT_EQ(value, 50u);
  value = kEntryAfterLast;
  // Starting at the list's full length, a step back gives its last number, 104.
  IndexEntryControl::rq_prev(length, data, length, value);
  EXPECT_EQ(value, 104u);
  value = 0;
  IndexEntryControl::rq_find(105, 0, data, length, value);
  EXPECT_EQ(value, kEntryAfterLast);
  // The upper bound is exclusive: 120 to 127 are eight one-byte codes, and 128 and 129 take two
  // bytes each, 12 bytes in all.
  EXPECT_EQ(IndexEntryControl::successive_codes_size_n(120, 130), 8u + 2 * 2u);
}

// The answers of a step function walked over the whole table: forward
// from a find of entry 0, or backward from after the last entry.
template <typename Step>
std::vector<uint32_t> walk_steps(bool forward, Step step) {
  std::vector<uint32_t> out;
  // Find may answer its own start, so a forward walk can begin at entry 0. Prev looks strictly
  // before its start, so a backward walk begins from the mark after the last entry.
  uint32_t n = forward ? step(0u, MSQL_FIND) : step(kEntryAfterLast, MSQL_PREV);
  while (n != kEntryAfterLast && n != kEntryBeforeFirst) {
    out.push_back(n);
    n = step(n, forward ? MSQL_NEXT : MSQL_PREV);
  }
  // Backward answers are turned round so that both directions can be compared with one ascending
  // list.
  if (!forward) std::reverse(out.begin(), out.end());
  return out;
}

TEST(IndexQuerySteps, InWalksBothTablesAndJumpsOverLongGaps) {
  // In the middle of the main table a run of eight sort-equal keys; the IN
  // table holds the main table's first key, the run's key (written
  // otherwise) and its last key.
  std::string run_key;
  QueryBook book(false, 600, 11, false, [&](Table& t) {
    const size_t middle = t.keys.size() / 2;
    run_key = significant(t.keys[middle]);
    for (size_t i = 1; i <= 8; ++i) {
      std::string variant = run_key;
      // Each variant gets a different number of dashes, at a shifting place: "abc" becomes "-abc",
      // "a--bc", "ab---c", "abc----" and so on. Dashes carry no weight, so the keys differ as text
      // but sort as equal.
      variant.insert((i - 1) % (variant.size() + 1), std::string(i, '-'));
      t.keys[middle + i] = variant;
    }
    // The nine keys from middle to middle + 8 have equal weights, so plain byte order among them
    // keeps the table sorted.
    std::sort(t.keys.begin() + static_cast<long>(middle),
              t.keys.begin() + static_cast<long>(middle) + 9,
              [](const std::string& a, const std::string& b) { return a < b; });
    // The run's key is written with a leading dash, so it is found only if the comparison goes by
    // weight and not by bytes.
    t.others = {t.keys.front(), "-" + run_key, t.keys.back()};
  });
  ASSERT_NE(book.other, nullptr);
  const Table& t = book.table;
  std::vector<uint32_t> expected;
  size_t run_length = 0;
  for (uint32_t i = 0; i < t.keys.size(); ++i) {
    const std::string s = significant(t.keys[i]);
    if (s == significant(run_key)) ++run_length;
    if (s == significant(t.keys.front()) || s == significant(run_key) ||
        s == significant(t.keys.back()))
      expected.push_back(i);
  }
  // The key in the middle and its eight variants make nine; a shorter run would mean that the
  // setup had not produced the case under test.
  ASSERT_GE(run_length, 9u);
  IndexEntryControl control(*book.main);
  auto in = [&](uint32_t n, EMSQLOPType step) {
    return control.rq_step_or_find_in(n, book.main, book.other, step);
  };
  EXPECT_EQ(walk_steps(true, in), expected);
  // Forward, the lagging side jumps: far fewer entries are looked at than
  // the table holds.
  EXPECT_GT(control.step_counts().searches, expected.size());
  // The three matching places are far apart, so stepping through the gaps one entry at a time
  // would go over this bound.
  EXPECT_LT(control.step_counts().examined, t.keys.size() / 4);
  control.reset_step_counts();
  EXPECT_EQ(walk_steps(false, in), expected);
  // NOT IN must give exactly the entries that IN leaves out, with the run of equal keys skipped as
  // a whole in both directions.
  auto not_in = [&](uint32_t n, EMSQLOPType step) {
    return control.rq_step_or_find_not_in(n, book.main, book.other, step);
  };
  std::vector<uint32_t> others;
  for (uint32_t i = 0; i < t.keys.size(); ++i)
    if (!std::binary_search(expected.begin(), expected.end(), i)) others.push_back(i);
  EXPECT_EQ(walk_steps(true, not_in), others);
  EXPECT_EQ(walk_steps(false, not_in), others);
  // A table IN itself: every entry.
  auto in_itself = [&](uint32_t n, EMSQLOPType step) {
    // With the same table on both sides neither side lags, so no entry may be jumped over.
    return control.rq_step_or_find_in(n, book.main, book.main, step);
  };
  EXPECT_EQ(walk_steps(true, in_itself).size(), t.keys.size());
  EXPECT_EQ(walk_steps(false, in_itself).size(), t.keys.size());
}

// Keys of one byte, and of two-byte Unicode index codes.
class PlainAnagrams : public ::testing::TestWithParam<bool> {};

// The parameter selects the key width. The jumps are checked first through the step function
// itself and then through a whole request.
TEST_P(PlainAnagrams, SkipAhead) {
  QueryBook book(false, 1500, 13, GetParam());
  ASSERT_NE(book.main, nullptr);
  const Table& t = book.table;
  IndexEntryControl control(*book.main);
  uint64_t walks = 0;
  for (size_t k = 0; k < t.keys.size(); k += 37) {
    for (uint32_t max_unused = 0; max_unused < 3; ++max_unused) {
      const std::string letters = t.keys[k];
      const std::string query = letters + "%" + std::to_string(max_unused);
      MSQLRequest* request = book.request();
      ASSERT_FALSE(request->push_primarykey_operand(sd(query), MSQL_ANAGRAM, false));
      // The letters are a reference into the request's element, so the request is released only
      // after the last use of step.
      const IndexAnagram& set = request->get_element(0).letters;
      std::vector<uint32_t> expected;
      for (uint32_t i = 0; i < t.keys.size(); ++i)
        if (anagram(letters, max_unused, 0, t.keys[i])) expected.push_back(i);
      auto step = [&](uint32_t n, EMSQLOPType kind) {
        bool yield = false;
        return control.rq_step_or_find_anagram(n, book.main, set, kind, false, yield);
      };
      EXPECT_EQ(walk_steps(true, step), expected) << query;
      EXPECT_EQ(walk_steps(false, step), expected) << "backward " << query;
      // Only the two walks made through control are counted; the bounds at the end are set against
      // this number.
      walks += 2;
      // The request walks the same way, with reversals.
      MSQLRequestState state;
      EXPECT_EQ(walk_forward(*request, *book.main, state), expected) << query;
      request->first(state);
      for (size_t m = 1; m < expected.size() && m < 6; ++m) {
        EXPECT_EQ(book.main->make_xlink(request->next(state)), expected[m]) << query;
        EXPECT_EQ(book.main->make_xlink(request->prev(state)), expected[m - 1]) << query;
        // After the step back this returns the state to answer m, where the next round expects it.
        request->next(state);
      }
      request->release();
      if (::testing::Test::HasFailure()) return;
    }
  }
  // A scan would look at every entry of the table on each walk; the jumps
  // look at about a tenth of them.
  EXPECT_GT(control.step_counts().searches, walks);
  EXPECT_LT(control.step_counts().examined, walks * t.keys.size() / 5);
}

// Bool() runs the test twice, with false for one-byte and true for two-byte keys.
INSTANTIATE_TEST_SUITE_P(IndexQuerySteps, PlainAnagrams, ::testing::Bool());

TEST(IndexQuerySteps, ComplementCrossesLongRunsByBisection) {
  // 0 to 199999 with a few numbers left out: codes of one, two and three
  // bytes.
  const std::set<uint32_t> gaps = {0x7F, 0x3FFF, 50000, 70001, 70002, 199990};
  std::string list;
  for (uint32_t v = 0; v < 200000; ++v)
    if (gaps.count(v) == 0) list += indextest::stop_bit(v);
  const auto* data = reinterpret_cast<const uint8_t*>(list.data());
  const auto length = static_cast<uint32_t>(list.size());
  // The table has ten entries more than the list covers, 200000 to 200009, so the complement has 6
  // + 10 = 16 numbers.
  const uint32_t limit = 200010;
  auto listed = [&](uint32_t v) { return v < 200000 && gaps.count(v) == 0; };
  // The reference answers step one number at a time, which is slow but simple enough to compare
  // the bisection with.
  auto first_from = [&](uint32_t v) {
    while (v < limit && listed(v)) ++v;
    return v < limit ? v : kEntryAfterLast;
  };
  // The argument is signed so that the loop can go below 0; an unsigned number would wrap round
  // and the loop would miss its end.
  auto last_from = [&](int64_t v) {
    while (v >= 0 && listed(static_cast<uint32_t>(v))) --v;
    return v < 0 ? kEntryBeforeFirst : static_cast<uint32_t>(v);
  };
  // Each call reads a few dozen codes, not the run it crosses.
  SQueryStepCounts counts;
  uint32_t calls = 0;
  uint32_t position = 0;
  // The position left by one target is handed to the next, while the targets rise in steps of 997
  // through codes of all three lengths.
  for (uint32_t target = 0; target < limit + 5; target += 997) {
    EXPECT_EQ(IndexEntryControl::rq_find_not(target, position, 0, data, length, limit, &counts),
              first_from(target))
        << target;
    ++calls;
  }
  // The whole complement walked both ways.
  std::vector<uint32_t> forward, backward, expected;
  for (uint32_t v = 0; v < limit; ++v)
    if (!listed(v)) expected.push_back(v);
  position = 0;
  // The loop counts the calls after the first one, so the limit on codes read is slightly stricter
  // than a full count would make it.
  for (uint32_t n = IndexEntryControl::rq_next_not(position, kEntryBeforeFirst, data, length, limit,
                                                   &counts);
       n != kEntryAfterLast;
       n = IndexEntryControl::rq_next_not(position, n, data, length, limit, &counts), ++calls)
    forward.push_back(n);
  EXPECT_EQ(forward, expected);
  // The position is at the start of the list although the walk begins at its end, so it must not
  // be relied on to match the number passed in.
  position = 0;
  for (uint32_t n =
           IndexEntryControl::rq_prev_not(position, kEntryAfterLast, data, length, limit, &counts);
       n != kEntryBeforeFirst;
       n = IndexEntryControl::rq_prev_not(position, n, data, length, limit, &counts), ++calls)
    backward.insert(backward.begin(), n);
  EXPECT_EQ(backward, expected);
  // The targets lie right beside the gaps. From 0x7E find must give 0x7F, and from 0x80 prev must
  // give 0x7F as well; from 70003 prev must give 70002, the nearer of the pair.
  for (uint32_t target : {0x7Eu, 0x80u, 0x3FFEu, 0x4000u, 49999u, 70000u, 70003u, 199989u}) {
    EXPECT_EQ(IndexEntryControl::rq_find_not(target, position, 0, data, length, limit, &counts),
              first_from(target))
        << target;
    position = 0;
    EXPECT_EQ(IndexEntryControl::rq_prev_not(position, target, data, length, limit, &counts),
              last_from(static_cast<int64_t>(target) - 1))
        << target;
    calls += 2;
  }
  // The average must stay under 80 codes a call. Reading straight through the run from 0x4000 to
  // the gap at 50000 would take 33616 codes for a single answer.
  EXPECT_LT(counts.codes, uint64_t{calls} * 80);

  // Lists that are not ascending or end inside a code answer something
  // without reading outside them.
  std::mt19937 random(3);
  // The answers are not compared, as such lists have no right ones. The calls only have to return,
  // and a read outside the bytes would show as a crash or under a memory checker. p is carried
  // from call to call, so it may also be a poor starting place.
  for (int r = 0; r < 200; ++r) {
    std::string junk(1 + random() % 60, '\0');
    for (char& c : junk) c = static_cast<char>(random());
    const auto* bytes = reinterpret_cast<const uint8_t*>(junk.data());
    const auto size = static_cast<uint32_t>(junk.size());
    uint32_t p = 0;
    for (uint32_t target : {0u, 5u, 300u, 70000u, kEntryBeforeFirst, kEntryAfterLast}) {
      IndexEntryControl::rq_find_not(target, p, 0, bytes, size, 100000);
      IndexEntryControl::rq_next_not(p, target, bytes, size, 100000);
      IndexEntryControl::rq_prev_not(p, target, bytes, size, 100000);
    }
  }
}

TEST(IndexGlob, Compilation) {
  IndexGlob glob;
  const std::string t = weight_table();
  const auto* table = reinterpret_cast<const uint8_t*>(t.data());
  // The dash has no weight and is dropped, so the nine characters compile to the segments "Abc",
  // "d_e" and an empty one after the last percent sign. The underscore counts as a character of
  // its segment.
  ASSERT_FALSE(glob.set_like_pattern(reinterpret_cast<const uint8_t*>("Ab-c%d_e%"), 9, '_', '%',
                                     table, 256));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(glob.prefix()), glob.prefix_key_length()),
            "Abc\x01");  // the prefix's codes and the sentinel (lowest weighted code)
  // The length of the prefix leaves out the sentinel, while prefix_key_length above counts it: 3
  // against 4.
  EXPECT_EQ(glob.prefix_length(), 3u);
  EXPECT_TRUE(glob.long_prefix());
  EXPECT_EQ(glob.segment_count(), 3u);
  EXPECT_EQ(glob.segment_lengths()[0], 3u);
  EXPECT_EQ(glob.segment_lengths()[1], 3u);
  EXPECT_EQ(glob.segment_lengths()[2], 0u);
  ASSERT_FALSE(
      glob.set_like_pattern(reinterpret_cast<const uint8_t*>("%"), 1, '_', '%', table, 256));
  // A lone wildcard has an empty segment on either side, which sets it apart from the empty
  // pattern below with no segments at all.
  EXPECT_EQ(glob.segment_count(), 2u);
  EXPECT_EQ(glob.pattern_length(), 0u);
  ASSERT_FALSE(
      glob.set_like_pattern(reinterpret_cast<const uint8_t*>("-"), 1, '_', '%', table, 256));
  EXPECT_EQ(glob.segment_count(), 0u);  // nothing significant, no wildcard: empty

  IndexAnagram letters;
  ASSERT_FALSE(
      letters.set_anagram_pattern(reinterpret_cast<const uint8_t*>("tea"), 3, 0, 0, table, 256));
  auto test = [&](const char* text) {
    // The check works on the letters it is handed, so each call gets a fresh copy. The array has
    // room for eight, which the two- and three-letter patterns here do not exceed.
    IndexAnagram::SOrder copy[8];
    std::copy(letters.letters(), letters.letters() + letters.get_count(), copy);
    int32_t used = 0;
    return letters.is_anagram_of(copy, reinterpret_cast<const uint8_t*>(text),
                                 static_cast<uint32_t>(std::string(text).size()), used, table, 256);
  };
  EXPECT_TRUE(test("eat"));
  EXPECT_TRUE(test("ATE"));
  // The s has no letter to match it; in the next line the e is left over, and no unused letter is
  // allowed.
  EXPECT_FALSE(test("eats"));
  EXPECT_FALSE(test("at"));
  // The two numbers after the length are the unused letters allowed and the jokers: first 1 and 0,
  // then 0 and 1 below.
  ASSERT_FALSE(
      letters.set_anagram_pattern(reinterpret_cast<const uint8_t*>("tea"), 3, 1, 0, table, 256));
  EXPECT_TRUE(test("at"));
  EXPECT_TRUE(test("te"));
  ASSERT_FALSE(
      letters.set_anagram_pattern(reinterpret_cast<const uint8_t*>("te"), 2, 0, 1, table, 256));
  EXPECT_TRUE(test("tex"));
  EXPECT_TRUE(test("tea"));
  // One joker covers one extra letter. "text" has two letters beyond t and e, so it fails where
  // "tex" passes.
  EXPECT_FALSE(test("text"));
}

// LIKE (case-insensitive, '_' and '%') and GLOB (case-sensitive, '?' and
// '*') agree with sqlite3 on ASCII keys.
TEST(MSQLRequest, LikeAndGlobAgreeWithSqlite) {
  if (!testsupport::tool_available("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  std::mt19937 random(41);
  std::vector<std::string> keys;
  std::set<std::string> seen;
  // Draws until there are 200 distinct keys. Keys that differ only in case, such as ab and AB,
  // both stay, so the two modes can give different answers.
  while (keys.size() < 200) {
    std::string k;
    for (uint32_t n = 1 + random() % 6; n > 0; --n) k += "abcABC"[random() % 6];
    if (seen.insert(k).second) keys.push_back(k);
  }
  std::vector<std::string> patterns;
  for (int p = 0; p < 40; ++p) {
    std::string pattern;
    for (uint32_t n = 1 + random() % 4; n > 0; --n) pattern += "abcAB_%"[random() % 7];
    patterns.push_back(pattern);
  }
  for (bool glob : {false, true}) {
    // A table in the order of its weights: folded for LIKE, bytewise for GLOB.
    std::vector<std::string> sorted = keys;
    // For LIKE the folded keys are compared first and the raw bytes only settle ties, which gives
    // a fixed order to keys of equal weight.
    std::sort(sorted.begin(), sorted.end(), [&](const std::string& a, const std::string& b) {
      return glob ? a < b : std::make_pair(significant(a), a) < std::make_pair(significant(b), b);
    });
    IndexLayout layout;
    layout.tagx = {TagDef{8, 1, 0x01, 0}, indextest::separator()};
    // GLOB needs weights of its own for each byte (without a table the
    // Unicode sort order would fold the case).
    layout.ordt = weight_table();
    // Giving each byte its own value as weight keeps a and A apart.
    if (glob)
      for (int c = 0; c < 256; ++c) layout.ordt[c] = static_cast<char>(c);
    for (const std::string& k : sorted) layout.entries.push_back(Entry{k, {}, {}});
    indexedbook::BookBuilder builder("<html/>");
    const uint16_t record = builder.add_index(layout);
    EBookPDBDocument* document = nullptr;
    ASSERT_EQ(EBookPDBDocument::open_document(builder.database().release(), document, 1252),
              OPEN_OK);
    EmbeddedObject* object = document->get_object(sd("tableid=" + std::to_string(record)), nullptr);
    EmbeddedIndex* main = EBookDocument::s_get_as_index(object);
    object->release();
    ASSERT_NE(main, nullptr);
    std::string script = "CREATE TABLE k(key TEXT);\n";
    // The rows go in by index order, so ORDER BY rowid gives them back in the order in which the
    // request walks. Keys and patterns hold no quotes and need no escaping.
    for (const std::string& k : sorted) script += "INSERT INTO k VALUES('" + k + "');\n";
    std::string expected_all;
    for (const std::string& pattern : patterns) {
      std::string p = pattern;
      // The same random patterns serve both modes; for GLOB only the wildcards are exchanged.
      if (glob)
        std::replace(p.begin(), p.end(), '_', '?'), std::replace(p.begin(), p.end(), '%', '*');
      // A "#" line opens each pattern's results on both sides, so a pattern without matches still
      // shows and a key cannot be counted under a neighbouring pattern.
      script += "SELECT '#';\nSELECT key FROM k WHERE key " + std::string(glob ? "GLOB" : "LIKE") +
                " '" + p + "' ORDER BY rowid;\n";
      auto* request = new MSQLRequest();
      request->set_main_table(main);
      // The wildcard characters are passed in, so one function handles both syntaxes.
      request->push_primarykey_operand_like(reinterpret_cast<const uint8_t*>(p.data()),
                                            static_cast<uint32_t>(p.size()), false,
                                            glob ? '?' : '_', glob ? '*' : '%', false);
      MSQLRequestState state;
      expected_all += "#\n";
      for (IndexState at = request->first(state); !at.is_none(); at = request->next(state)) {
        StrDescriptor text;
        EXPECT_TRUE(main->get_entry_text(at, text, false).ok());
        expected_all += text.cpp_str() + "\n";
      }
      request->release();
    }
    // One sqlite3 run answers all the patterns of a mode. expected_all holds what the engine gave,
    // and the two outputs are compared as a whole.
    const testsupport::CommandRun run = testsupport::run_with_input("sqlite3 :memory:", script);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected_all) << (glob ? "GLOB" : "LIKE");
    main->release();
    document->release();
  }
}

}  // namespace

namespace {

TEST(BookdumpQuery, PrintsTheMatchingKeysInEitherDirection) {
  const querytest::Table table(200, 9);
  uint16_t main = 0, keys = 0;
  indexedbook::BookBuilder builder = table.book(true, main, keys);
  // mkstemp writes the final name into this array, so it must be a writable buffer and not a
  // pointer to a literal.
  char path[] = "/tmp/querytoolXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Only the unique name is needed; the image is written through the path afterwards.
  close(fd);
  pdbtest::PdbImage image;
  image.type = "BOOK";
  image.creator = "TAVO";
  for (const std::string& r : builder.records())
    image.records.push_back(pdbtest::ImageRecord{r, 0, 0});
  pdbtest::write_file(path, image.bytes());
  const std::string tool = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
  // The request is postfix: OR joins the last two operands and AND joins the result to the LIKE,
  // which reads as LIKE a% AND (ISNULL 7 OR KEYLIST odd). The condition in the loop below says the
  // same.
  const std::string request = "LIKE:a% ISNULL:7 KEYLIST:" + std::to_string(keys) + ":odd:33 OR AND";
  std::string forward, backward;
  for (uint32_t i = 0; i < table.keys.size(); ++i) {
    const bool odd =
        std::binary_search(table.key_lists.at("odd").begin(), table.key_lists.at("odd").end(), i);
    if (querytest::like("a%", table.keys[i]) && (!table.has_tag7[i] || odd)) {
      forward += table.keys[i] + "\n";
      // Putting each key in front builds the reversed output in the same pass.
      backward = table.keys[i] + "\n" + backward;
    }
  }
  // The single quotes keep the request, with its spaces, as one argument of the shell command.
  const std::string command =
      "'" + tool + "' query '" + path + "' " + std::to_string(main) + " '" + request + "'";
  testsupport::CommandRun run = testsupport::run_command(command);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, forward);
  run = testsupport::run_command(command + " --reverse");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, backward);
  // An operator without operands is a bad request and ends with status 1. The call below, which
  // leaves out the record and the request, ends with status 2, so a script can tell the two apart.
  EXPECT_EQ(testsupport::run_command("'" + tool + "' query '" + path + "' " + std::to_string(main) +
                                     " 'AND' 2>/dev/null")
                .status,
            1);
  EXPECT_EQ(testsupport::run_command("'" + tool + "' query '" + path + "' 2>/dev/null").status, 2);
  unlink(path);
}

}  // namespace
