/* Takes no arguments and returns 1, with no side effects. */
int upper(void) { return 1; }
