// Hash table: put 200,000 keys, then get each of them back.
var h = {};
var n = 0;
for (var i = 1; i <= 200000; i++) {
  var k = "k" + i;
  if (!h.hasOwnProperty(k)) n++;
  h[k] = i;
}
var t = 0;
for (var i = 1; i <= 200000; i++) {
  t = t + h["k" + i];
}
WScript.Echo(String(t + n));
