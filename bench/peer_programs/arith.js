// Arithmetic loop: a running sum in a counted loop.
var s = 0;
for (var i = 1; i <= 3000000; i++) {
  s = s + i;
}
WScript.Echo(String(s));
