// Subcommands of bookdump-writer. Each takes the arguments after its own
// name and returns the process exit code (0 success, 1 failure, 2 bad
// usage).
#pragma once

int writer_writebook(int argc, char** argv);
int writer_mkindex(int argc, char** argv);
int writer_mkdict(int argc, char** argv);
int writer_hdcontainer(int argc, char** argv);
int writer_join(int argc, char** argv);
