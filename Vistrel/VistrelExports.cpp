// The library's one exported entry point outside its classes.
#include "Vistrel/Vistrel.h"

void vistrelFindMe() {}
