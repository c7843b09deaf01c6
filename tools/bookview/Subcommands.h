// The subcommands of bookview; each returns the exit code (0 success, 1 a
// failure reported on standard error, 2 bad usage).
#pragma once

int bookview_web_dom(int argc, char** argv);
