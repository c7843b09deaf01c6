<!--
/* open
 still */ f_x(1, "a\"b");
// -->
