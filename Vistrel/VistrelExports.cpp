// The library's one exported entry point outside its classes.

// Takes nothing, does nothing: a symbol by which the library can be found.
void vistrelFindMe();
void vistrelFindMe() {}
