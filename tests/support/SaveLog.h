// Records how the process saves files: every wait for the disk (fsync),
// with the file or folder waited for, every file replaced by a rename (or
// by an exchange of names that succeeded) and every path given to remove,
// for tests of what a save writes and makes durable and of what is cleaned
// up. A test executable gets it by linking the test_save_log library, which
// wraps fsync, rename, renameat2 and remove at link time: the calls still
// reach the system.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Forgets what was recorded so far.
void clear_save_log();
// The paths waited for since the last clear (as /proc/self/fd names them:
// absolute, links resolved), in call order, and forgets them.
std::vector<std::string> take_disk_waits();
// The target paths of the renames since the last clear, as passed, in call
// order, and forgets them.
std::vector<std::string> take_renames();
// The paths given to remove since the last clear, in call order, and
// forgets them.
std::vector<std::string> take_removals();

}  // namespace testsupport
