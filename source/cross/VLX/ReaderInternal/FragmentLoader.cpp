#include "VLX/ReaderInternal/FragmentLoader.h"

#include <algorithm>
#include <new>
#include <string>

#include "VLX/ReaderInternal/TargetedResourceSelector.h"
#include "ZTM/FoundationInternal/Instrumentation/Logging.h"

namespace VLX {
namespace ReaderInternal {

using Tavo8SDK::IFragment;
using Tavo8SDK::ISkeleton;
using Tavo8SDK::ISkeletonLink;
using Tavo8SDK::ManagedPtr;
using ZTM::FoundationInternal::Instrumentation::g_globalLogger;

const char kWhiteSpacePlaceholder[] =
    "<span rel='tavo8-all-white-space-range-placeholder' style='visibility:hidden !important'/>";

namespace {

constexpr int kErrorLevel = 2;
// Skeletons nest a few levels deep in real books; a parent chain longer
// than this is a loop in a damaged book.
constexpr int kMaxSkeletonDepth = 64;

int64_t fragmentEnd(const NodeInfo& leaf) {
  return static_cast<int64_t>(leaf.fragment->getPosition()) + leaf.fragment->getContentLength();
}

// Takes out the markup of node's whole subtree, innermost first, so that
// pieces placed beside a dropped node's elements go with it.
void takeOutMarkup(NodeInfo& node) {
  for (auto& child : node.children) takeOutMarkup(*child);
  if (node.domRange) node.domRange->removeHTMLContent();
}

// Clears around found (algorithm of the non-contiguous load): at found
// every child goes, on the way down every node in front of (front) or
// behind (back) the branch that leads to found. Markup goes with the nodes.
bool removeChildrenAround(NodeInfo& node, const NodeInfo& found, bool front) {
  if (node.hasSameAttributes(found)) {
    for (auto& child : node.children) takeOutMarkup(*child);
    node.children.clear();
    return true;
  }
  auto& kids = node.children;
  while (!kids.empty()) {
    NodeInfo& child = front ? *kids.front() : *kids.back();
    if (removeChildrenAround(child, found, front)) return true;
    takeOutMarkup(child);
    if (front)
      kids.erase(kids.begin());
    else
      kids.pop_back();
  }
  return false;
}

// Visit of a trim; true when node reports itself removed. keep is the
// leaf that must stay (the last one for a front trim, the first for a back
// trim), so that a skeleton is never left without leaves.
bool trimNode(NodeInfo& node, int64_t position, bool front, const NodeInfo* keep,
              EDomChange& change) {
  if (node.type == NodeInfo::kFragment) {
    if (!node.fragment.get() || &node == keep) return false;
    const bool removed = front ? fragmentEnd(node) <= position
                               : static_cast<int64_t>(node.fragment->getPosition()) >= position;
    if (!removed) return false;
    if (node.domRange) node.domRange->removeHTMLContent();
    change = kDomFragmentsChanged;
    return true;
  }
  auto& kids = node.children;
  while (!kids.empty()) {
    NodeInfo& child = front ? *kids.front() : *kids.back();
    if (!trimNode(child, position, front, keep, change)) return false;
    if (front)
      kids.erase(kids.begin());
    else
      kids.pop_back();
  }
  if (node.domRange) node.domRange->removeHTMLContent();
  return true;
}

// The top-level skeleton above a fragment's skeleton; false when a
// skeleton on the way cannot be read.
bool topLevelSkeletonOf(Tavo8SDK::IContentProvider& content, uint32_t skeletonId, uint32_t& top) {
  for (int depth = 0; depth < kMaxSkeletonDepth; ++depth) {
    ManagedPtr<ISkeleton> skeleton;
    if (content.getSkeleton(skeleton, skeletonId) != 0 || skeleton == nullptr) break;
    if (!skeleton->hasParentSkeleton()) break;
    skeletonId = skeleton->getParentSkeletonId();
  }
  top = skeletonId;
  return true;
}

}  // namespace

bool isASCIISpace(unsigned char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

bool isEmptyFragment(const IFragment& fragment) {
  const char* content = fragment.getContent();
  const uint32_t length = fragment.getContentLength();
  if (!content) return true;
  for (uint32_t i = 0; i < length; ++i)
    if (!isASCIISpace(static_cast<unsigned char>(content[i]))) return false;
  return true;
}

// ---- NodeInfo --------------------------------------------------------------------

std::unique_ptr<NodeInfo> NodeInfo::forFragment(ManagedPtr<IFragment> f) {
  auto node = std::make_unique<NodeInfo>();
  node->fragment = f;
  node->type = kFragment;
  return node;
}

std::unique_ptr<NodeInfo> NodeInfo::forSkeleton(ManagedPtr<ISkeleton> s) {
  auto node = std::make_unique<NodeInfo>();
  node->skeleton = s;
  node->type = kSkeleton;
  return node;
}

int64_t NodeInfo::id() const {
  if (type == kFragment) return fragment.get() ? static_cast<int64_t>(fragment->getPosition()) : 0;
  if (type == kSkeleton) return skeleton.get() ? static_cast<int64_t>(skeleton->id()) : 0;
  return 0;
}

NodeInfo* NodeInfo::firstFragment() {
  NodeInfo* node = this;
  while (!node->children.empty()) node = node->children.front().get();
  return node;
}

NodeInfo* NodeInfo::lastFragment() {
  NodeInfo* node = this;
  while (!node->children.empty()) node = node->children.back().get();
  return node;
}

NodeInfo* NodeInfo::getParentSkeletonFromFirstLeaf() {
  NodeInfo* node = this;
  while (!node->children.empty() && !node->children.front()->isLeaf())
    node = node->children.front().get();
  return node;
}

NodeInfo* NodeInfo::findSkeletonInFirstBranch(uint32_t wanted) {
  for (NodeInfo* node = this; node && node->type == kSkeleton;
       node = node->children.empty() ? nullptr : node->children.front().get())
    if (node->skeleton.get() && node->skeleton->id() == wanted) return node;
  return nullptr;
}

NodeInfo* NodeInfo::findSkeletonInLastBranch(uint32_t wanted) {
  for (NodeInfo* node = this; node && node->type == kSkeleton;
       node = node->children.empty() ? nullptr : node->children.back().get())
    if (node->skeleton.get() && node->skeleton->id() == wanted) return node;
  return nullptr;
}

std::unique_ptr<NodeInfo> NodeInfo::copy() const {
  auto node = std::make_unique<NodeInfo>();
  node->fragment = fragment;
  node->skeleton = skeleton;
  node->type = type;
  if (domRange) node->domRange.reset(domRange->copy());
  for (const auto& child : children) node->children.push_back(child->copy());
  return node;
}

// ---- FragmentLoader -----------------------------------------------------------------

FragmentLoader::FragmentLoader(IDOMUpdater* updater,
                               ManagedPtr<Tavo8SDK::IContentProvider>& content,
                               const TargetedResourceSelector& selector)
    : domUpdater(updater),
      contentProvider(content),
      resourceProvider(std::make_unique<ContentResourceProvider>(content, selector)) {}

FragmentLoader::~FragmentLoader() {
  resourceProvider.reset();
  root.reset();
  domUpdater.reset();
}

const NodeInfo* FragmentLoader::firstLeaf() const {
  if (!root) return nullptr;
  const NodeInfo* leaf = root->firstFragment();
  return leaf->type == NodeInfo::kFragment && leaf->fragment.get() ? leaf : nullptr;
}

const NodeInfo* FragmentLoader::lastLeaf() const {
  if (!root) return nullptr;
  const NodeInfo* leaf = root->lastFragment();
  return leaf->type == NodeInfo::kFragment && leaf->fragment.get() ? leaf : nullptr;
}

int64_t FragmentLoader::getFirstLoadedPosition() {
  const NodeInfo* leaf = firstLeaf();
  return leaf ? leaf->id() : -1;
}

int64_t FragmentLoader::getLastLoadedPosition() {
  const NodeInfo* leaf = lastLeaf();
  if (!leaf) return -1;
  const uint32_t last = leaf->fragment->getPosition() + leaf->fragment->getContentLength() - 1u;
  return static_cast<int64_t>(last);
}

bool FragmentLoader::isLoaded(int64_t position) const {
  const NodeInfo* first = firstLeaf();
  const NodeInfo* last = lastLeaf();
  if (!first || !last) return false;
  const uint32_t end = last->fragment->getPosition() + last->fragment->getContentLength() - 1u;
  return first->id() <= position && position <= static_cast<int64_t>(end);
}

bool FragmentLoader::operator==(const IFragmentLoader& other) const {
  auto& self = const_cast<FragmentLoader&>(*this);
  auto& them = const_cast<IFragmentLoader&>(other);
  return self.getFirstLoadedPosition() == them.getFirstLoadedPosition() &&
         self.getLastLoadedPosition() == them.getLastLoadedPosition();
}

int64_t FragmentLoader::getPreviousPosition() {
  const NodeInfo* leaf = firstLeaf();
  if (!leaf) return 0;
  ManagedPtr<IFragment> previous;
  if (leaf->fragment->getPreviousFragment(previous) != 0 || previous == nullptr) return -1;
  return static_cast<int64_t>(previous->getPosition() + previous->getContentLength() - 1u);
}

int64_t FragmentLoader::getNextPosition() {
  const NodeInfo* leaf = lastLeaf();
  if (!leaf) return 0;
  ManagedPtr<IFragment> next;
  if (leaf->fragment->getNextFragment(next) != 0 || next == nullptr) return -1;
  return static_cast<int64_t>(next->getPosition());
}

bool FragmentLoader::hasNextFragment() {
  const NodeInfo* leaf = lastLeaf();
  return leaf && leaf->fragment->hasNextFragment();
}

bool FragmentLoader::hasPreviousFragment() {
  const NodeInfo* leaf = firstLeaf();
  return leaf && leaf->fragment->hasPreviousFragment();
}

bool FragmentLoader::insertOwnMarkup(NodeInfo& node) {
  const char* markup = nullptr;
  unsigned long length = 0;
  const char* xpath = nullptr;
  IDOMUpdater::EInsertionType type = IDOMUpdater::InsertAsChild;
  int64_t id = 0;
  // Held to the end: the XPath text lives in the link.
  ManagedPtr<ISkeletonLink> link;
  if (node.type == NodeInfo::kFragment) {
    if (!node.fragment.get()) return false;
    link = node.fragment->getSkeletonLink();
    if (link == nullptr) return false;
    type = link->getLinkType() != 0 ? IDOMUpdater::InsertAsSibling : IDOMUpdater::InsertAsChild;
    xpath = link->getXPath();
    id = node.id();
    if (isEmptyFragment(*node.fragment)) {
      markup = kWhiteSpacePlaceholder;
      length = sizeof(kWhiteSpacePlaceholder) - 1;
    } else {
      markup = node.fragment->getContent();
      length = node.fragment->getContentLength();
    }
  } else {
    if (!node.skeleton.get()) return false;
    markup = node.skeleton->getContent();
    length = node.skeleton->getContentLength();
    id = node.firstFragment()->id();
    if (!node.skeleton->hasParentSkeleton()) {
      xpath = "/";
    } else {
      link = node.skeleton->getParentSkeletonLink();
      if (link == nullptr) return false;
      const int linkType = link->getLinkType();
      if (linkType != 0 && linkType != 1) return false;
      type = linkType == 0 ? IDOMUpdater::InsertAsChild : IDOMUpdater::InsertAsSibling;
      xpath = link->getXPath();
    }
  }
  if (!domUpdater || !markup) return false;
  IDOMRange* range = domUpdater->insertHTMLContent(markup, length, xpath, type, id);
  if (!range) return false;
  node.domRange.reset(range);
  return true;
}

bool FragmentLoader::insertNode(NodeInfo& node) {
  if (!insertOwnMarkup(node)) return false;
  for (auto& child : node.children)
    if (!insertNode(*child)) return false;
  return true;
}

bool FragmentLoader::fillBranch(uint32_t skeletonId, Branch& branch, NodeInfo*& found,
                                bool lastBranch) {
  found = nullptr;
  for (int depth = 0; depth < kMaxSkeletonDepth; ++depth) {
    if (root) {
      found = lastBranch ? root->findSkeletonInLastBranch(skeletonId)
                         : root->findSkeletonInFirstBranch(skeletonId);
      if (found) return true;
    }
    ManagedPtr<ISkeleton> skeleton;
    const int code = contentProvider->getSkeleton(skeleton, skeletonId);
    if (code != 0 || skeleton == nullptr) {
      g_globalLogger.log(kErrorLevel, "getSkeleton failed EC=%d", code);
      return false;
    }
    branch.insert(branch.begin(), NodeInfo::forSkeleton(skeleton));
    if (!skeleton->hasParentSkeleton()) return true;
    skeletonId = skeleton->getParentSkeletonId();
  }
  return false;
}

NodeInfo* FragmentLoader::insertBranch(NodeInfo* parent, Branch& branch, bool back) {
  NodeInfo* top = nullptr;
  for (auto& node : branch) {
    NodeInfo* raw = node.get();
    if (!parent)
      root = std::move(node);
    else if (back)
      parent->children.push_back(std::move(node));
    else
      parent->children.insert(parent->children.begin(), std::move(node));
    if (!top) top = raw;
    parent = raw;
  }
  branch.clear();
  return top;
}

void FragmentLoader::dropTree() {
  if (root && root->domRange) root->domRange->removeHTMLContent();
  root.reset();
}

bool FragmentLoader::loadFragment(int64_t position, EDomChange& change) {
  change = kDomNoChange;
  if ((static_cast<uint64_t>(position) >> 32) != 0) {
    g_globalLogger.log(kErrorLevel, "loadFragment invalid position %d", static_cast<int>(position));
    return false;
  }
  if (isLoaded(position)) return true;
  if (contentProvider == nullptr) return false;
  const uint32_t at = static_cast<uint32_t>(position);
  ManagedPtr<IFragment> fragment;
  int code = contentProvider->getFragment(fragment, at);
  if (code != 0 || fragment == nullptr) {
    g_globalLogger.log(kErrorLevel, "getFragment(%d) Failed EC = %d", static_cast<int>(position),
                       code);
    return false;
  }
  Branch branch;
  branch.push_back(NodeInfo::forFragment(fragment));
  const uint32_t skeletonId = fragment->getSkeletonId();
  NodeInfo* found = nullptr;

  bool forward = true;
  if (!firstLeaf()) {
    ManagedPtr<ISkeleton> skeleton;
    code = contentProvider->getSkeleton(skeleton, skeletonId);
    if (code != 0 || skeleton == nullptr) {
      g_globalLogger.log(kErrorLevel, "getSkeleton(%d) Failed EC=%d", static_cast<int>(skeletonId),
                         code);
      return false;
    }
  } else {
    forward = position >= getFirstLoadedPosition();
  }
  // Without a loaded ancestor the branch becomes the document, which only
  // a branch from a top-level skeleton can.
  if (!fillBranch(skeletonId, branch, found, forward) ||
      (!found && (branch.front()->type != NodeInfo::kSkeleton ||
                  branch.front()->skeleton->hasParentSkeleton()))) {
    g_globalLogger.log(kErrorLevel, "fillBranch(skeletonId=%d) Failed",
                       static_cast<int>(skeletonId));
    return false;
  }
  if (!found) {
    dropTree();
    insertBranch(nullptr, branch, true);
    change = kDomSkeletonReplaced;
    return insertNode(*root);
  }

  ManagedPtr<IFragment> neighbour;
  const NodeInfo* end = forward ? lastLeaf() : firstLeaf();
  const int neighbourCode =
      forward ? fragment->getPreviousFragment(neighbour) : fragment->getNextFragment(neighbour);
  const bool contiguous = end && neighbourCode == 0 && neighbour != nullptr &&
                          static_cast<int64_t>(neighbour->getPosition()) == end->id();
  if (!contiguous) removeChildrenAround(*root, *found, forward);
  NodeInfo* top = insertBranch(found, branch, forward);
  change = kDomFragmentsChanged;
  return insertNode(*top);
}

bool FragmentLoader::addFragment(bool back, EDomChange& change) {
  change = kDomNoChange;
  const NodeInfo* leaf = back ? lastLeaf() : firstLeaf();
  if (!leaf) return false;
  if (back ? !leaf->fragment->hasNextFragment() : !leaf->fragment->hasPreviousFragment())
    return false;
  ManagedPtr<IFragment> fragment;
  const int code = back ? leaf->fragment->getNextFragment(fragment)
                        : leaf->fragment->getPreviousFragment(fragment);
  if (code != 0 || fragment == nullptr) return false;
  Branch branch;
  branch.push_back(NodeInfo::forFragment(fragment));
  NodeInfo* found = nullptr;
  if (!fillBranch(fragment->getSkeletonId(), branch, found, back) || !found) return false;
  change = kDomFragmentsChanged;
  NodeInfo* top = insertBranch(found, branch, back);
  insertNode(*top);
  return true;
}

bool FragmentLoader::addFragmentBack(EDomChange& change) {
  return addFragment(true, change);
}

bool FragmentLoader::addFragmentFront(EDomChange& change) {
  return addFragment(false, change);
}

bool FragmentLoader::removeFragments(int64_t position, bool front, EDomChange& change) {
  change = kDomNoChange;
  const NodeInfo* keep = front ? lastLeaf() : firstLeaf();
  if (!keep) return false;
  trimNode(*root, position, front, keep, change);
  return change != kDomNoChange;
}

bool FragmentLoader::removeFragmentsFront(int64_t position, EDomChange& change) {
  return removeFragments(position, true, change);
}

bool FragmentLoader::removeFragmentsBack(int64_t position, EDomChange& change) {
  return removeFragments(position, false, change);
}

bool FragmentLoader::synchronizeLoader(IFragmentLoader& other, EDomChange& change) {
  change = kDomNoChange;
  auto* them = dynamic_cast<FragmentLoader*>(&other);
  if (!them || !them->firstLeaf()) {
    g_globalLogger.log(kErrorLevel, "synchronizeLoader - No loader available");
    return false;
  }
  // Every step that ran counts: the strongest change among them is the
  // result.
  auto note = [&change](EDomChange step) { change = std::max(change, step); };
  EDomChange step = kDomNoChange;
  if (!firstLeaf() || rootId() != them->rootId()) {
    if (!loadFragment(them->getFirstLoadedPosition(), step)) {
      note(step);
      return false;
    }
    note(step);
  }
  const int64_t wantFirst = them->getFirstLoadedPosition();
  const int64_t wantLast = them->getLastLoadedPosition();
  if (getFirstLoadedPosition() == wantFirst && getLastLoadedPosition() == wantLast) return true;
  while (getLastLoadedPosition() < wantLast) {
    addFragmentBack(step);
    if (step == kDomNoChange) break;
    note(step);
  }
  while (getFirstLoadedPosition() > wantFirst) {
    addFragmentFront(step);
    if (step == kDomNoChange) break;
    note(step);
  }
  if (getLastLoadedPosition() > wantLast) {
    removeFragmentsBack(wantLast, step);
    note(step);
  }
  if (getFirstLoadedPosition() < wantFirst) {
    removeFragmentsFront(wantFirst, step);
    note(step);
  }
  return true;
}

bool FragmentLoader::loadAllFragmentsForSkeleton(ELoadingDirection direction) {
  if (!firstLeaf()) return false;
  EDomChange change = kDomNoChange;
  if (direction & kLoadTowardsStart) {
    do addFragmentFront(change);
    while (change != kDomNoChange);
  }
  if (direction & kLoadTowardsEnd) {
    do addFragmentBack(change);
    while (change != kDomNoChange);
  }
  return true;
}

bool FragmentLoader::firstLoadedFragmentIsFirstOfSkeleton() {
  const NodeInfo* leaf = firstLeaf();
  if (!leaf) return false;
  if (!leaf->fragment->hasPreviousFragment()) return true;
  ManagedPtr<IFragment> previous;
  if (leaf->fragment->getPreviousFragment(previous) != 0 || previous == nullptr) return true;
  uint32_t mine = 0, theirs = 0;
  topLevelSkeletonOf(*contentProvider, leaf->fragment->getSkeletonId(), mine);
  topLevelSkeletonOf(*contentProvider, previous->getSkeletonId(), theirs);
  return mine != theirs;
}

SkeletonPageMetadata FragmentLoader::getMetadataFromParentSkeletonOfFirstLeaf() const {
  SkeletonPageMetadata record;
  if (!root) return record;
  NodeInfo* parent = root->getParentSkeletonFromFirstLeaf();
  if (parent->type != NodeInfo::kSkeleton || !parent->skeleton.get()) return record;
  auto list = std::make_shared<std::vector<std::string>>();
  if (parent->skeleton->getPropertyList(*list) == 0)
    record.skeletonId = static_cast<int>(parent->skeleton->id());
  record.properties = list;
  return record;
}

bool FragmentLoader::reloadResources() {
  if (!firstLeaf()) return false;
  if (root->domRange) root->domRange->removeHTMLContent();
  return insertNode(*root);
}

}  // namespace ReaderInternal
}  // namespace VLX
