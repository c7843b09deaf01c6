#include "server/messages/HistoryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

FILE* openHistoryFile(const char* path) {
  if (!path) {
    errno = EINVAL;
    return nullptr;
  }
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  FILE* stream = fdopen(fd, "a");
  if (!stream) close(fd);
  return stream;
}
