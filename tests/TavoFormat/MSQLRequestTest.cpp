// The index query engine against a brute-force filter: random AND / OR /
// NOT requests over LIKE, EQU, anagram, key-list and IS NULL leaves on a
// generated table, walked forwards, backwards and with reversals, with and
// without the like-optimisation table; the request's own rules (negation,
// questions, FindFirst/FindNext, random, the list face); and LIKE and GLOB
// against sqlite3 on ASCII keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <set>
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

StrDescriptor sd(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

struct QueryBook {
  Table table;
  uint16_t main_record = 0, keys_record = 0;
  EBookPDBDocument* document = nullptr;
  EmbeddedIndex* main = nullptr;
  EmbeddedIndex* keys = nullptr;

  QueryBook(bool like_optim, uint32_t count = 300, uint32_t seed = 5) : table(count, seed) {
    indexedbook::BookBuilder builder = table.book(like_optim, main_record, keys_record);
    EXPECT_EQ(EBookPDBDocument::open_document(builder.database().release(), document, 1252),
              OPEN_OK);
    main = get("tableid=" + std::to_string(main_record));
    keys = get("tableid=" + std::to_string(keys_record));
  }
  ~QueryBook() {
    if (keys) keys->release();
    if (main) main->release();
    if (document) document->release();
  }
  EmbeddedIndex* get(const std::string& name) {
    EmbeddedObject* object = document->get_object(sd(name), nullptr);
    EmbeddedIndex* index = EBookDocument::s_get_as_index(object);
    if (object) object->release();
    return index;
  }
  MSQLRequest* request() {
    auto* r = new MSQLRequest();
    r->set_main_table(main);
    return r;
  }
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
  const Table& t = book.table;
  const uint32_t choice = depth == 0 ? random() % 5 : random() % 8;
  if (choice >= 5) {
    std::string left_text, right_text;
    Predicate left = random_request(book, request, random, depth - 1, left_text);
    Predicate right = random_request(book, request, random, depth - 1, right_text);
    if (choice == 7) {
      EXPECT_FALSE(request.push_operator(MSQL_OR));
      text = "(" + left_text + " OR " + right_text + ")";
      Predicate either = [=](uint32_t i) { return left(i) || right(i); };
      if (random() % 3 == 0) {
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
  const bool negated = random() % 4 == 0;
  Predicate leaf;
  switch (choice) {
    case 0: {
      std::string pattern;
      for (uint32_t n = 1 + random() % 4; n > 0; --n) pattern += "abcdA_%%"[random() % 8];
      EXPECT_FALSE(request.push_primarykey_operand(
          sd(pattern), negated ? MSQL_NOT_LIKE : MSQL_LIKE, false));
      text = "LIKE " + pattern;
      leaf = [&t, pattern](uint32_t i) { return like(pattern, t.keys[i]); };
      break;
    }
    case 1: {
      const std::string key = random() % 4 == 0 ? std::string("zz") : t.keys[random() % t.keys.size()];
      EXPECT_FALSE(request.push_primarykey_operand(sd(key), negated ? MSQL_NOT_EQU : MSQL_EQU,
                                                   false));
      text = "EQU " + key;
      const std::string s = significant(key);
      leaf = [&t, s](uint32_t i) { return significant(t.keys[i]) == s; };
      break;
    }
    case 2: {
      std::string letters = t.keys[random() % t.keys.size()];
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
      plain.erase(std::remove(plain.begin(), plain.end(), '?'), plain.end());
      leaf = [&t, plain, max_unused, jokers](uint32_t i) {
        return anagram(plain, max_unused, jokers, t.keys[i]);
      };
      break;
    }
    case 3: {
      const char* names[] = {"even", "odd", "some", "none"};
      const std::string name = names[random() % 4];
      EXPECT_FALSE(request.push_key_operand(book.keys, book.key_entry(name), 33, negated));
      text = "KEYLIST " + name;
      const std::vector<uint32_t> list = t.key_lists.at(name);
      leaf = [list](uint32_t i) { return std::binary_search(list.begin(), list.end(), i); };
      return negated ? Predicate([=](uint32_t i) { return !leaf(i); }) : leaf;
    }
    default:
      EXPECT_FALSE(request.push_property_is_null_operand(7, negated));
      text = "ISNULL 7";
      leaf = [&t](uint32_t i) { return !t.has_tag7[i]; };
      break;
  }
  if (negated) {
    text = "NOT " + text;
    return [=](uint32_t i) { return !leaf(i); };
  }
  return leaf;
}

std::vector<uint32_t> walk_forward(MSQLRequest& request, const Index& main,
                                   MSQLRequestState& state) {
  std::vector<uint32_t> out;
  for (IndexState at = request.first(state); !at.is_none(); at = request.next(state))
    out.push_back(main.make_xlink(at));
  return out;
}

void check_random_requests(bool like_optim) {
  QueryBook book(like_optim);
  ASSERT_NE(book.main, nullptr);
  ASSERT_NE(book.keys, nullptr);
  std::mt19937 random(like_optim ? 17 : 29);
  const uint32_t requests = static_cast<uint32_t>(test_scale::repetitions(300, 60));
  for (uint32_t r = 0; r < requests; ++r) {
    MSQLRequest* request = book.request();
    std::string text;
    const Predicate predicate = random_request(book, *request, random, 1 + r % 3, text);
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < book.table.keys.size(); ++i)
      if (predicate(i)) expected.push_back(i);
    MSQLRequestState state;
    const std::vector<uint32_t> forward = walk_forward(*request, *book.main, state);
    EXPECT_EQ(forward, expected) << text;
    // Backwards from the end.
    std::vector<uint32_t> backward;
    for (IndexState at = request->prev(state); !at.is_none(); at = request->prev(state))
      backward.push_back(book.main->make_xlink(at));
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, expected) << "backwards " << text;
    // Reversals: one step back and forth at every answer.
    request->first(state);
    for (size_t k = 1; k < expected.size() && k < 12; ++k) {
      EXPECT_EQ(book.main->make_xlink(request->next(state)), expected[k]) << text;
      EXPECT_EQ(book.main->make_xlink(request->prev(state)), expected[k - 1]) << "back " << text;
      EXPECT_EQ(book.main->make_xlink(request->next(state)), expected[k]) << "again " << text;
    }
    request->release();
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(MSQLRequest, RandomRequestsMatchABruteForceFilter) {
  check_random_requests(false);
}

TEST(MSQLRequest, RandomRequestsWithTheLikeOptimisationTable) {
  check_random_requests(true);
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
  EXPECT_EQ(request->get_element(2).kind, MSQL_AND);
  EXPECT_EQ(request->get_element(1).kind, MSQL_IS_NOT_NULL);
  EXPECT_EQ(request->get_element(0).kind, MSQL_NOT_LIKE);
  request->push_operator(MSQL_NOT);
  EXPECT_EQ(request->get_element(2).kind, MSQL_OR);
  EXPECT_EQ(request->get_element(0).kind, MSQL_LIKE);
  // A state that never went through find answers EOF.
  MSQLRequestState fresh;
  EXPECT_EQ(request->next(fresh), (IndexState{-1, -2}));
  request->release();
  // A LIKE of "%" alone matches every entry; a pattern of ab*ba style
  // never lets its two ends overlap.
  request = book.request();
  request->push_primarykey_operand(sd("%"), MSQL_LIKE, false);
  EXPECT_EQ(walk_forward(*request, *book.main, state).size(), book.table.keys.size());
  request->release();
  EXPECT_FALSE(like("ab%ba", "aba"));
  EXPECT_TRUE(request == request);
}

TEST(MSQLRequest, QuestionsBulletsAndFind) {
  QueryBook book(false, 80);
  ASSERT_NE(book.main, nullptr);
  const Table& t = book.table;
  // A question that was never answered yields nothing under an AND.
  MSQLRequest* request = book.request();
  request->push_primarykey_operand_everything(false);
  book.keys->set_key_linking_nb(1);
  book.keys->set_key_link(0, book.main->get_object_id(), 33);
  request->push_question_key_operand(book.keys, false);
  request->push_operator(MSQL_AND);
  EXPECT_EQ(request->nb_questions(), 1u);
  EXPECT_EQ(request->get_question(0), book.keys);
  EXPECT_EQ(request->get_question(1), nullptr);
  MSQLRequestState state;
  ASSERT_TRUE(request->allocate_state(state));
  EXPECT_TRUE(request->first(state).is_none());
  ASSERT_FALSE(request->answer_question(0, book.key_entry("odd"), state));
  const std::vector<uint32_t> odd = walk_forward(*request, *book.main, state);
  EXPECT_EQ(odd, t.key_lists.at("odd"));
  request->cancel_question(0, state);
  EXPECT_TRUE(request->first(state).is_none());
  EXPECT_TRUE(request->answer_question(5, book.key_entry("odd"), state));
  request->release();

  // Bullets: ignored, the WHERE condition alone; otherwise both.
  request = book.request();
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
  request->set_ignore_bullet(false);
  EXPECT_EQ(walk_forward(*request, *book.main, state), both);
  request->release();

  // FindFirst / FindNext over the keys.
  request = book.request();
  request->push_primarykey_operand_everything(false);
  const std::string key = t.keys[10];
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
  EXPECT_EQ(request->serialize_id(start), 0xFFFFFFFFu);
  EXPECT_TRUE(request->unserialize_id(0xFFFFFFFEu).at_end);
  leid end;
  end.at_end = true;
  EXPECT_TRUE(request->next(end).at_end);
  EXPECT_EQ(request->nb_elem(), -1);
  request->release();
}

TEST(IndexQuerySteps, EntryListsAndTheirComplement) {
  std::string list;
  for (uint32_t v = 5; v <= 104; ++v) list += indextest::stop_bit(v);
  const auto* data = reinterpret_cast<const uint8_t*>(list.data());
  const auto length = static_cast<uint32_t>(list.size());
  uint32_t position = 0;
  EXPECT_EQ(IndexEntryControl::rq_find_not(5, position, 0, data, length, 1000), 105u);
  EXPECT_EQ(IndexEntryControl::rq_prev_not(position, 105, data, length, 1000), 4u);
  EXPECT_EQ(IndexEntryControl::rq_next_not(position, kEntryBeforeFirst, data, length, 1000), 0u);
  EXPECT_EQ(IndexEntryControl::rq_next_not(position, 4, data, length, 1000), 105u);
  EXPECT_EQ(IndexEntryControl::rq_find_not(200, position, 0, data, length, 150), kEntryAfterLast);
  uint32_t value = 0;
  position = IndexEntryControl::rq_find(50, 0, data, length, value);
  EXPECT_EQ(value, 50u);
  position = IndexEntryControl::rq_next(position, data, length, value);
  EXPECT_EQ(value, 51u);
  position = IndexEntryControl::rq_prev(position, data, length, value);
  EXPECT_EQ(value, 50u);
  value = kEntryAfterLast;
  IndexEntryControl::rq_prev(length, data, length, value);
  EXPECT_EQ(value, 104u);
  value = 0;
  IndexEntryControl::rq_find(105, 0, data, length, value);
  EXPECT_EQ(value, kEntryAfterLast);
  EXPECT_EQ(IndexEntryControl::successive_codes_size_n(120, 130), 8u + 2 * 2u);
}

TEST(IndexGlob, Compilation) {
  IndexGlob glob;
  const std::string t = weight_table();
  const auto* table = reinterpret_cast<const uint8_t*>(t.data());
  ASSERT_FALSE(glob.set_like_pattern(reinterpret_cast<const uint8_t*>("Ab-c%d_e%"), 9, '_', '%',
                                     table, 256));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(glob.prefix()), glob.prefix_key_length()),
            "Abc\x01");  // the prefix's codes and the sentinel (lowest weighted code)
  EXPECT_EQ(glob.prefix_length(), 3u);
  EXPECT_TRUE(glob.long_prefix());
  EXPECT_EQ(glob.segment_count(), 3u);
  EXPECT_EQ(glob.segment_lengths()[0], 3u);
  EXPECT_EQ(glob.segment_lengths()[1], 3u);
  EXPECT_EQ(glob.segment_lengths()[2], 0u);
  ASSERT_FALSE(glob.set_like_pattern(reinterpret_cast<const uint8_t*>("%"), 1, '_', '%', table, 256));
  EXPECT_EQ(glob.segment_count(), 2u);
  EXPECT_EQ(glob.pattern_length(), 0u);
  ASSERT_FALSE(glob.set_like_pattern(reinterpret_cast<const uint8_t*>("-"), 1, '_', '%', table, 256));
  EXPECT_EQ(glob.segment_count(), 0u);  // nothing significant, no wildcard: empty

  IndexAnagram letters;
  ASSERT_FALSE(letters.set_anagram_pattern(reinterpret_cast<const uint8_t*>("tea"), 3, 0, 0, table,
                                           256));
  auto test = [&](const char* text) {
    IndexAnagram::SOrder copy[8];
    std::copy(letters.letters(), letters.letters() + letters.get_count(), copy);
    int32_t used = 0;
    return letters.is_anagram_of(copy, reinterpret_cast<const uint8_t*>(text),
                                 static_cast<uint32_t>(std::string(text).size()), used, table, 256);
  };
  EXPECT_TRUE(test("eat"));
  EXPECT_TRUE(test("ATE"));
  EXPECT_FALSE(test("eats"));
  EXPECT_FALSE(test("at"));
  ASSERT_FALSE(letters.set_anagram_pattern(reinterpret_cast<const uint8_t*>("tea"), 3, 1, 0, table,
                                           256));
  EXPECT_TRUE(test("at"));
  EXPECT_TRUE(test("te"));
  ASSERT_FALSE(letters.set_anagram_pattern(reinterpret_cast<const uint8_t*>("te"), 2, 0, 1, table,
                                           256));
  EXPECT_TRUE(test("tex"));
  EXPECT_TRUE(test("tea"));
  EXPECT_FALSE(test("text"));
}

// LIKE (case-insensitive, '_' and '%') and GLOB (case-sensitive, '?' and
// '*') agree with sqlite3 on ASCII keys.
TEST(MSQLRequest, LikeAndGlobAgreeWithSqlite) {
  if (!testsupport::tool_available("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  std::mt19937 random(41);
  std::vector<std::string> keys;
  std::set<std::string> seen;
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
    std::sort(sorted.begin(), sorted.end(), [&](const std::string& a, const std::string& b) {
      return glob ? a < b : std::make_pair(significant(a), a) < std::make_pair(significant(b), b);
    });
    IndexLayout layout;
    layout.tagx = {TagDef{8, 1, 0x01, 0}, indextest::separator()};
    // GLOB needs weights of its own for each byte (without a table the
    // Unicode sort order would fold the case).
    layout.ordt = weight_table();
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
    for (const std::string& k : sorted) script += "INSERT INTO k VALUES('" + k + "');\n";
    std::string expected_all;
    for (const std::string& pattern : patterns) {
      std::string p = pattern;
      if (glob) std::replace(p.begin(), p.end(), '_', '?'), std::replace(p.begin(), p.end(), '%', '*');
      script += "SELECT '#';\nSELECT key FROM k WHERE key " + std::string(glob ? "GLOB" : "LIKE") +
                " '" + p + "' ORDER BY rowid;\n";
      auto* request = new MSQLRequest();
      request->set_main_table(main);
      request->push_primarykey_operand_like(reinterpret_cast<const uint8_t*>(p.data()),
                                            static_cast<uint32_t>(p.size()), false,
                                            glob ? '?' : '_', glob ? '*' : '%', false);
      MSQLRequestState state;
      expected_all += "#\n";
      for (IndexState at = request->first(state); !at.is_none(); at = request->next(state)) {
        StrDescriptor text;
        main->get_entry_text(at, text, false);
        expected_all += text.cpp_str() + "\n";
      }
      request->release();
    }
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
  char path[] = "/tmp/querytoolXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  pdbtest::PdbImage image;
  image.type = "BOOK";
  image.creator = "TAVO";
  for (const std::string& r : builder.records()) image.records.push_back(pdbtest::ImageRecord{r, 0, 0});
  pdbtest::write_file(path, image.bytes());
  const std::string tool = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
  const std::string request = "LIKE:a% ISNULL:7 KEYLIST:" + std::to_string(keys) + ":odd:33 OR AND";
  std::string forward, backward;
  for (uint32_t i = 0; i < table.keys.size(); ++i) {
    const bool odd = std::binary_search(table.key_lists.at("odd").begin(),
                                        table.key_lists.at("odd").end(), i);
    if (querytest::like("a%", table.keys[i]) && (!table.has_tag7[i] || odd)) {
      forward += table.keys[i] + "\n";
      backward = table.keys[i] + "\n" + backward;
    }
  }
  const std::string command = "'" + tool + "' query '" + path + "' " + std::to_string(main) + " '" +
                              request + "'";
  testsupport::CommandRun run = testsupport::run_command(command);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, forward);
  run = testsupport::run_command(command + " --reverse");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, backward);
  EXPECT_EQ(testsupport::run_command("'" + tool + "' query '" + path + "' " + std::to_string(main) +
                                     " 'AND' 2>/dev/null")
                .status,
            1);
  EXPECT_EQ(testsupport::run_command("'" + tool + "' query '" + path + "' 2>/dev/null").status, 2);
  unlink(path);
}

}  // namespace
