// The restore URL of the reader state, and the request record that holds
// the state and owns its buffers.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/request/HttpRequestInfo.h"
#include "server/state/FolioLensState.h"

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// A parameter table as libsoup hands it over (names and values owned).
GHashTable* table(const Params& params) {
  // The table frees names and values with g_free, so both go in as g_strdup copies. The caller
  // destroys the table.
  GHashTable* t = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  for (const auto& [name, value] : params)
    g_hash_table_insert(t, g_strdup(name.c_str()), g_strdup(value.c_str()));
  return t;
}

// The URL's base and its parameters, sorted (the order is the table's).
std::pair<std::string, std::vector<std::string>> split(const char* url) {
  // A null URL is read as empty text and gives an empty base with no parameters.
  const std::string text = url ? url : "";
  const size_t q = text.find('?');
  std::vector<std::string> pairs;
  if (q == std::string::npos) return {text, pairs};
  size_t at = q + 1;
  // For "/command?a=1&b=2" the scan starts at 9, finds the & at 12 and takes "a=1", then starts at
  // 13, finds none, takes "b=2" up to the end at 16 and stops at 17. Empty pieces are skipped, so
  // "/command?" gives no pairs.
  while (at <= text.size()) {
    const size_t amp = std::min(text.find('&', at), text.size());
    if (amp > at) pairs.push_back(text.substr(at, amp - at));
    at = amp + 1;
  }
  std::sort(pairs.begin(), pairs.end());
  return {text.substr(0, q), pairs};
}

// Frees the URL that stateURL hands over; split has copied its parts by then. The base is checked
// here, so callers compare only the parameters.
std::vector<std::string> restored(FolioLensState& state, int position) {
  char* url = state.stateURL(position);
  auto [base, pairs] = split(url);
  EXPECT_EQ(base, url ? "/command" : "");
  g_free(url);
  return pairs;
}

TEST(FolioLensState, RestoreUrlFollowsChangedParameters) {
  // The open parameters fix which names the URL can hold. The later tables are applied in order
  // and add up: one changes font, the next changes cmd, and both changes show.
  struct Case {
    const char* what;
    Params open;
    std::vector<Params> later;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"without a position",
       {{"cmd", "open_uri"}, {"uri", "/b/x.qxj3"}},
       {},
       {"cmd=open_uri", "uri=%2Fb%2Fx.qxj3"}},
      {"position replaced",
       {{"cmd", "open_uri"}, {"position", "17"}},
       {},
       {"cmd=open_uri", "position=4321"}},
      {"an added parameter is ignored",
       {{"cmd", "open_uri"}},
       {{{"cmd", "open_uri"}, {"zoom", "2"}}},
       {"cmd=open_uri"}},
      {"a changed parameter is kept",
       {{"cmd", "open_uri"}, {"font", "serif"}},
       {{{"font", "sans"}}, {{"cmd", "next_page"}}},
       {"cmd=next_page", "font=sans"}},
      {"spaces, & and UTF-8 escaped",
       {{"title", "R&D a=b"}, {"name", "\xc3\xa9t\xc3\xa9"}},
       {},
       {"name=%C3%A9t%C3%A9", "title=R%26D%20a%3Db"}},
  };
  for (const Case& c : cases) {
    FolioLensState state;
    GHashTable* open = table(c.open);
    state.paramInit("/command", open);
    g_hash_table_destroy(open);  // the state keeps its own copies
    for (const Params& p : c.later) {
      GHashTable* t = table(p);
      state.paramUpdate(t);
      g_hash_table_destroy(t);
    }
    // The position 4321 appears only where the book was opened with a position, in place of the 17
    // given there.
    EXPECT_EQ(restored(state, 4321), c.expected) << c.what;
  }
}

TEST(FolioLensState, EmptyStateGivesNoUrl) {
  FolioLensState state;
  EXPECT_EQ(state.stateURL(1), nullptr);
  GHashTable* t = table({{"a", "1"}});
  // Without a base or without a table, paramInit leaves the state empty, and an update cannot fill
  // it afterwards.
  state.paramInit(nullptr, t);
  EXPECT_EQ(state.stateURL(1), nullptr);
  state.paramInit("/command", nullptr);
  EXPECT_EQ(state.stateURL(1), nullptr);
  state.paramUpdate(t);  // nothing to update
  EXPECT_EQ(state.stateURL(1), nullptr);
  state.paramInit("/command", t);
  // A null update is ignored and leaves the earlier parameters as they were.
  state.paramUpdate(nullptr);
  char* url = state.stateURL(1);
  EXPECT_STREQ(url, "/command?a=1");
  g_free(url);
  state.clearState();
  EXPECT_EQ(state.stateURL(1), nullptr);
  // An empty table still gives the base.
  GHashTable* none = table({});
  state.paramInit("/command", none);
  url = state.stateURL(1);
  EXPECT_STREQ(url, "/command?");
  g_free(url);
  g_hash_table_destroy(none);
  g_hash_table_destroy(t);
}

TEST(HttpRequestInfo, StartsEmptyAndFreesWhatItOwns) {
  auto record = std::make_unique<http_request_info>();
  EXPECT_EQ(record->element, nullptr);
  EXPECT_EQ(record->image, nullptr);
  EXPECT_EQ(record->cache.bookHash[0], 0);
  EXPECT_EQ(record->renderSignature[0], 0);
  EXPECT_EQ(record->profile.tSkeletonLoad, 0.0);
  EXPECT_EQ(record->state.stateURL(0), nullptr);
  // The record frees these buffers itself, so they come from GLib's allocator and not from new or
  // malloc.
  record->element = g_strdup("Version 1\n");
  record->elementLength = 10;
  record->errorText = g_strdup("bad");
  record->image = static_cast<uint8_t*>(g_malloc(100));
  // Release has to go by the pointer and not by the length, or this one byte buffer would leak.
  record->cache.element = g_strdup("");  // length 0, still owned
  record->cache.image = static_cast<uint8_t*>(g_malloc(8));
  record->cache.imageLength = 8;
  GHashTable* t = table({{"cmd", "open_uri"}});
  record->state.paramInit("/command", t);
  g_hash_table_destroy(t);
  // The sanitizer's leak check tells that nothing stays behind.
  record.reset();

  // The slot lives on the stack: releaseCacheBuffers frees only the buffers it points to and
  // resets the pointers and lengths.
  cache_info slot;
  slot.element = g_strdup("x");
  slot.elementLength = 1;
  slot.image = static_cast<uint8_t*>(g_malloc(3));
  slot.imageLength = 3;
  releaseCacheBuffers(&slot);
  EXPECT_EQ(slot.element, nullptr);
  EXPECT_EQ(slot.elementLength, 0);
  EXPECT_EQ(slot.image, nullptr);
  EXPECT_EQ(slot.imageLength, 0);
  // The pointers are null after the first release, so a second call frees nothing twice. A null
  // slot is accepted as well.
  releaseCacheBuffers(&slot);
  releaseCacheBuffers(nullptr);
}

}  // namespace
