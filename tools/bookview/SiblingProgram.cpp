/*
 * Finds a program in the folder of the running executable and starts it, either in place of this
 * process or as a child whose exit code is handed back. Both ways build the path with siblingPath,
 * keep the environment, and on failure print the system's reason and give 1.
 */
#include "SiblingProgram.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace bookview {

std::string siblingPath(const char* name) {
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
  // readlink cuts a long path silently, so a result that fills the buffer counts as failure and
  // the bare name is returned.
  if (length <= 0 || static_cast<size_t>(length) >= self.size()) return name;
  self.resize(static_cast<size_t>(length));
  const size_t slash = self.rfind('/');
  return self.substr(0, slash + 1) + name;
}

int execSibling(const char* name, char** argv) {
  const std::string path = siblingPath(name);
  std::vector<char*> args{const_cast<char*>(path.c_str())};
  for (char** arg = argv + 1; *arg; ++arg) args.push_back(*arg);
  args.push_back(nullptr);
  // Text still in the stdio buffers would vanish with the process image.
  std::fflush(stdout);
  std::fflush(stderr);
  execv(path.c_str(), args.data());
  std::fprintf(stderr, "bookview: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
  return 1;
}

int runSibling(const char* name, const char* arg, FILE* out) {
  const std::string path = siblingPath(name);
  char* args[] = {const_cast<char*>(path.c_str()), const_cast<char*>(arg), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out != stdout) posix_spawn_file_actions_adddup2(&actions, fileno(out), STDOUT_FILENO);
  std::fflush(out);
  pid_t child = 0;
  const int error = posix_spawn(&child, path.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error) {
    std::fprintf(stderr, "bookview: cannot run %s: %s\n", path.c_str(), std::strerror(error));
    return 1;
  }
  int status = 0;
  // A signal can interrupt the wait, which is then repeated.
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace bookview
