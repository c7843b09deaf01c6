// TavoFile: user locations. The location-map record (record-0 offset 256)
// holds a DATP table of location lengths or the first record of a
// location index whose entry n (key: the location's first position, ten
// decimal digits) is location n + 1. Without either, location n begins at
// position (n - 1) * 150. The conversions never fail: every failure falls
// back to that rule.
#include <cstdio>

#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoFile.h"

namespace Tavo8SDK {

// Converts between book positions and user locations, using a direct table, an index or plain
// arithmetic. This method chooses the source and must run before the conversions, which depend on
// the locationTableInUse_ and locationIndex_ it sets. The table is tried first, and the index is
// opened only when the record holds no table. If the index cannot be opened, its pointer is reset,
// because the index helpers take a non-null pointer as ready for use. The two public conversions
// try the chosen source and then fall back to arithmetic.
int TavoFile::initLoc2PosIndex() {
  if (!isLocationToPositionMapPresent()) {
    TAVO8_LOG(logger, LEVEL_WARNING, "initLoc2PosIndex",
              "Location to position map is not found - Using the default math to map locations "
              "to positions");
    return SDK_NO_LOCATION_MAP;
  }
  const uint16_t record = database_->locationMapRecord;
  locationTableInUse_ = locationTable_->is_location_dat_present(record);
  if (locationTableInUse_) {
    TAVO8_LOG(logger, LEVEL_DEBUG, "initLoc2PosIndex",
              "Loc2Pos Map Implementation is done using DAT Based approach.");
    return SDK_OK;
  }
  locationIndex_ = f_make<Index>();
  if (!locationIndex_ || locationIndex_->open(database_.get(), record).failed()) {
    locationIndex_.reset();
    TAVO8_LOG(logger, LEVEL_ERROR, "initLoc2PosIndex",
              "Failed to load loc2pos index from record " << static_cast<uint32_t>(record));
    return SDK_LOCATION_INDEX;
  }
  TAVO8_LOG(logger, LEVEL_DEBUG, "initLoc2PosIndex",
            "Loc2Pos Map Implementation is done using Location Index approach.");
  return SDK_OK;
}

int TavoFile::getIndexTableUserLocationForPosition(uint32_t& location, uint32_t position) {
  if (!locationIndex_ || locationTableInUse_) return SDK_TAG_UNREADABLE;
  char text[16];
  // Keys compare as text, which matches numeric order only at equal width, hence the zero padding:
  // 200 becomes 0000000200. The largest 32-bit value has ten digits, so the buffer is big enough.
  const int n = std::snprintf(text, sizeof text, "%010u", position);
  StrDescriptor key;
  (void)key.attach(reinterpret_cast<const unsigned char*>(text), static_cast<uint32_t>(n));
  IndexState state;
  if (!locationIndex_->search(key, state, true)) {
    if (state.is_none()) {
      TAVO8_LOG(logger, LEVEL_ERROR, "getIndexTableUserLocationForPosition",
                "Failed to Convert location for position " << position << " using loc2pos Map.");
      return SDK_TAG_UNREADABLE;
    }
    // Without an exact match the wanted entry is the one before where the search stopped. With
    // entries at 0, 150 and 400, position 200 that stops at entry 2 steps back to entry 1, giving
    // location 2. The step is made on a copy, so state survives when there is no earlier entry.
    IndexState before = state;
    if (locationIndex_->canonize(before, -1) == 0) state = before;
  }
  const uint32_t entry = locationIndex_->get_absolute_entry_number(state);
  // This value means no entry number; adding 1 to it would wrap to location 0.
  if (entry == 0xFFFFFFFFu) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getIndexTableUserLocationForPosition",
              "Failed to Convert location for position " << position << " using loc2pos Map.");
    return SDK_TAG_UNREADABLE;
  }
  location = entry + 1;
  return SDK_OK;
}

int TavoFile::getIndexTablePositionForUserLocation(uint32_t& position, uint32_t location) {
  if (!locationIndex_ || locationTableInUse_) return SDK_TAG_UNREADABLE;
  IndexState state;
  const uint32_t total = locationIndex_->get_total_entries();
  // The step is a signed 32-bit number, so larger locations must not reach the cast.
  bool moved = location <= 0x7FFFFFFFu &&
               locationIndex_->canonize(state, static_cast<int32_t>(location)) == 0;
  // A location beyond the last entry answers the last entry's position. The state starts afresh
  // because the failed move may have changed it.
  if (!moved) {
    state = IndexState{};
    moved =
        total <= 0x7FFFFFFFu && locationIndex_->canonize(state, static_cast<int32_t>(total)) == 0;
  }
  StrDescriptor key;
  if (!moved || locationIndex_->get_entry_text(state, key, true).failed() ||
      key.get_length() == 0) {
    TAVO8_LOG(logger, LEVEL_ERROR, "getIndexTablePositionForUserLocation",
              "Failed to convert location " << location << " to position using loc2pos Map.");
    return SDK_TAG_UNREADABLE;
  }
  uint64_t value = 0;
  for (uint32_t i = 0; i < key.get_length(); ++i) {
    const unsigned char c = key.get_data()[i];
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Capping after each digit keeps the 64-bit value from overflowing however long the key is;
    // 4294967296 becomes 4294967295.
    if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
  }
  position = static_cast<uint32_t>(value);
  return SDK_OK;
}

int TavoFile::getUserLocationForPosition(uint32_t& location, uint32_t position) {
  if (isLocationToPositionMapPresent() && locationTableInUse_) {
    const uint32_t found = locationTable_->get_index_for_position(position);
    // A table that cannot be read answers the default rule too.
    if (found != DirectAccessTable::kNone && found != 0) {
      location = found - 1;
      return SDK_OK;
    }
  } else if (getIndexTableUserLocationForPosition(location, position) == SDK_OK) {
    return SDK_OK;
  }
  TAVO8_LOG(logger, LEVEL_INFO, "getUserLocationForPosition",
            "Using Default Math to convert Position " << position << " to Location.");
  // With 150 positions to a location, position 449 gives 2 + 1 = 3 and position 450 gives 4.
  location = position / kPositionsPerLocation + 1;
  return SDK_OK;
}

int TavoFile::getPositionForUserLocation(uint32_t& position, uint32_t location) {
  // Locations count from 1. Without this, 0 would make the subtraction below wrap around.
  if (location == 0) location = 1;
  if (isLocationToPositionMapPresent() && locationTableInUse_) {
    const uint32_t found = locationTable_->get_position_for_index(location);
    if (found != DirectAccessTable::kNone) {
      position = found;
      return SDK_OK;
    }
  } else if (getIndexTablePositionForUserLocation(position, location) == SDK_OK) {
    return SDK_OK;
  }
  TAVO8_LOG(logger, LEVEL_INFO, "getPositionForUserLocation",
            "Using Default Math to convert Location " << location << " to Position.");
  // The product can exceed 32 bits, so it is computed in 64. Location 4 gives 600 - 150 = 450; in
  // a book of size 400 the next line limits that to 400.
  const uint64_t start = uint64_t{location} * kPositionsPerLocation - kPositionsPerLocation;
  position = start > bookSize_ ? bookSize_ : static_cast<uint32_t>(start);
  return SDK_OK;
}

}  // namespace Tavo8SDK
