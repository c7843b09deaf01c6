/* Returns the constant 0 and touches no state at all. */
int stub(void) { return 0; }
