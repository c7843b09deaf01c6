#include "Subcommands.h"
int bookview_web_script(int, char**) { return 2; }
