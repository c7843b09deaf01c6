/*
 * Owns a growing list of databases, each filed under an id and the slot number it got when added.
 * Lookups lend out the stored pointer without giving up ownership, so a pointer obtained here
 * dangles once detachAllContainersFromStore has run, which the destructor also does.
 */
#include "TavoFormat/ResourceContainer.h"

namespace {
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
}  // namespace

ContainerPDBStore::~ContainerPDBStore() {
  detachAllContainersFromStore();
}

bool ContainerPDBStore::addToContainerStore(std::unique_ptr<PalmDatabase>& database, String& id,
                                            uint32_t& slot) {
  if (!database) return false;
  // Only non-empty ids are checked for duplicates, so several databases with an empty id can be
  // stored side by side.
  if (!id.is_empty() && isInContainerStore(id)) return false;
  const uint32_t next = pairs_.get_count();
  if (!pairs_.extends_to(next + 1)) return false;
  // Copy the id before taking the element, so that a failed copy leaves the
  // store as it was (moving it in allocates nothing).
  String copy(id);
  if (copy.get_error() != 0) return false;
  PdbCidPair& pair = pairs_[next];
  // Ownership moves here, after the last check that can fail; on each false return the caller
  // still holds its database.
  pair.database = database.release();
  pair.slot = next;
  pair.id.move_from(copy);
  slot = next;
  return true;
}

bool ContainerPDBStore::isInContainerStore(uint32_t slot) const {
  PalmDatabase* unused = nullptr;
  return getFromContainerStore(slot, unused);
}

bool ContainerPDBStore::isInContainerStore(String& id) const {
  if (id.is_empty()) return false;
  for (uint32_t i = 0; i < pairs_.get_count(); ++i) {
    if (pairs_[i].id.compare(id, false, true)) return true;
  }
  return false;
}

bool ContainerPDBStore::getFromContainerStore(uint32_t slot, PalmDatabase*& database) const {
  // Refused before the search, because kNoSlot marks a pair whose database is gone.
  if (slot == kNoSlot) return false;
  for (uint32_t i = 0; i < pairs_.get_count(); ++i) {
    if (pairs_[i].slot == slot) {
      database = pairs_[i].database;
      return true;
    }
  }
  return false;
}

void ContainerPDBStore::detachAllContainersFromStore() {
  for (uint32_t i = 0; i < pairs_.get_count(); ++i) {
    PdbCidPair& pair = pairs_[i];
    delete pair.database;  // closes the database
    pair.database = nullptr;
    pair.slot = kNoSlot;
  }
  pairs_.empty();
}
