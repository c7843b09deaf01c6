// Subcommands of bookdump-writer. Each takes the arguments after its own
// name and returns the process exit code (0 success, 1 failure, 2 bad
// usage).
#pragma once

[[nodiscard]] int writer_writebook(int argc, char** argv);
[[nodiscard]] int writer_mkindex(int argc, char** argv);
[[nodiscard]] int writer_mkdict(int argc, char** argv);
[[nodiscard]] int writer_hdcontainer(int argc, char** argv);
[[nodiscard]] int writer_join(int argc, char** argv);
