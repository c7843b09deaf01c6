var count = 0, limit = 10;
function add(a, b) {
  var sum = a + b;
  function twice(x) { return x * 2; }
  return twice(sum);
}
while (count < limit) {
  count++;
  if (count == 3) continue;
  if (count > 8) break;
}
do { limit = limit - 1.25e1; } while (limit > 0)
for (var i = 0; i < 3; i++) total = add(i, 0x1F) + 010;
s = "quote \" backslash \\ tab \t end" + 'single \'quoted\'';
o = new Date(99, 0);
n = new Object;
t = typeof o.getMonth() + this.name;
x = -y + !z;
r = __litteralstr 0;
function empty() {}
