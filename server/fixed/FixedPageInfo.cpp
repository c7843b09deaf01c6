// The page information of every fixed-layout reply (which pages are shown,
// their byte ranges, their neighbours, spreads, zoom and panels) and the
// render signature that names a rendered state.
#include <cjson/cJSON.h>
#include <glib.h>

#include <cstring>
#include <string>
#include <utility>

#include "server/fixed/FixedLayoutReader.h"
#include "server/fixed/FixedReplyText.h"
#include "server/messages/FolioLensMessage.h"

namespace {

bool isShown(const PAGE_INFO* info) {
  return info->status == 2 || info->status == 3;
}

}  // namespace

// Leaves start and end as they were when the skeleton is unknown, has no fragments or has a null
// one at either end, so callers set both beforehand.
void FixedLayoutReader::getSkeletonBounds(int skeleton, int& start, int& end) const {
  auto found = m_skeletons.find(skeleton);
  if (found == m_skeletons.end() || found->second.empty()) return;
  const auto& first = found->second.front();
  const auto& last = found->second.back();
  if (!first.get() || !last.get()) return;
  // The end is inclusive: a last fragment at 500 with 40 bytes gives 539. The sum is made in 64
  // bits before the cast.
  start = static_cast<int>(first->getPosition());
  // The last byte of the last fragment (an empty fragment ends before it).
  end = static_cast<int>(int64_t{last->getPosition()} + last->getContentLength() - 1);
}

// Takes the first listed page that is shown and has a known skeleton, so the order of m_pageInfo
// decides which page of a pair counts; 0 when there is none.
int FixedLayoutReader::getCurrentPosition() const {
  for (const PAGE_INFO* info : m_pageInfo) {
    if (!isShown(info) || !m_skeletons.count(info->skeleton)) continue;
    int start = 0, end = 0;
    getSkeletonBounds(info->skeleton, start, end);
    return start;
  }
  return 0;
}

void FixedLayoutReader::sortPageRange() {
  if (m_pageInfo.size() < 2 || m_pageInfo[1]->skeleton >= m_pageInfo[0]->skeleton) return;
  foliolens_message(MSG_INFO, __func__, "swapping neighbors");
  // Swaps the records themselves: the pointers in m_pageInfo stay in place, but each now shows the
  // other page.
  std::swap(*m_pageInfo[0], *m_pageInfo[1]);
}

// The text lives in the reader's own m_renderSignature, so the next call overwrites it and the
// caller must not free it.
const char* FixedLayoutReader::getFullPageRenderSettingStr() {
  fixedRenderSignature(m_renderSignature, sizeof m_renderSignature, getCurrentPosition(), m_width,
                       m_height, m_dither, m_lock, m_leftToRight, m_autoCrop);
  return m_renderSignature;
}

char* FixedLayoutReader::getPageInfo() {
  cJSON* root = cJSON_CreateObject();
  if (!root) return nullptr;
  int zoomed = 0;
  // When templateInt returns false the page counts as not zoomed, whatever zoomed holds.
  m_zoomed = templateInt("isPageZoomed();", zoomed) && zoomed != 0;
  cJSON_AddNumberToObject(root, "is_zoomed", m_zoomed ? 1 : 0);
  cJSON_AddStringToObject(root, "magnified_vpanel", m_virtualPanel);
  cJSON* pages = cJSON_AddArrayToObject(root, "pages");
  // Must come before the loop, so that a pair is reported with the lower skeleton first.
  sortPageRange();
  const bool spread = isExpectedTwoPageView(*this);
  for (const PAGE_INFO* info : m_pageInfo) {
    const int s = info->skeleton;
    if (!pages || !isShown(info) || !m_skeletons.count(s)) continue;
    cJSON* page = cJSON_CreateObject();
    if (!page) continue;
    int start = 0, end = 0;
    getSkeletonBounds(s, start, end);
    // In a spread the neighbours are the adjacent numbers: page 4 looks for 3 and 5, page 5 for 4
    // and 6. The flags below then tell whether those skeletons exist.
    const int before = spread ? s - 1 : previousNonBlankSkeleton(s);
    const int after = spread ? s + 1 : nextNonBlankSkeleton(s);
    const bool dps = std::strcmp(info->property, "page-spread-left") == 0 ||
                     std::strcmp(info->property, "page-spread-right") == 0;
    cJSON_AddNumberToObject(page, "page_number", s);
    cJSON_AddNumberToObject(page, "start_position", start);
    cJSON_AddNumberToObject(page, "end_position", end);
    cJSON_AddNumberToObject(page, "previous_page", m_skeletons.count(before) ? 1 : 0);
    cJSON_AddNumberToObject(page, "next_page", m_skeletons.count(after) ? 1 : 0);
    cJSON_AddNumberToObject(page, "is_dps", dps ? 1 : 0);
    if (m_hasPanels) packPanelInfo(*this, s, page);
    // The array owns page from here on, so the single cJSON_Delete of root frees the whole tree.
    cJSON_AddItemToArray(pages, page);
  }
  char* printed = cJSON_Print(root);
  cJSON_Delete(root);
  if (!printed) return nullptr;
  // cJSON allocates with its own allocator; callers free with g_free.
  char* out = g_strdup(printed);
  cJSON_free(printed);
  return out;
}
