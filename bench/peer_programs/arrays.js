// Arrays: fill 1,000,000 elements, sum them, shift them down by one, check the ends.
var a = new Array(1000000);
for (var i = 0; i < 1000000; i++) {
  a[i] = i;
}
var t = 0;
for (var i = 0; i < 1000000; i++) {
  t = t + a[i];
}
a.shift();
a.push(undefined);
WScript.Echo(String(t + a[0] + a[999998] + a.length));
