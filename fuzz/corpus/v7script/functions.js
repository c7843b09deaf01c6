function f_play(a) {
  var s = "}";
  if (a) { x(); }
}
