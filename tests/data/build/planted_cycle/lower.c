/* Takes no arguments and returns 0, with no side effects. */
int lower(void) { return 0; }
