s = 'unclosed;
function g() {