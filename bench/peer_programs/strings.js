// String building and searching: a rolling buffer built by concatenation and
// trimmed with substr, searched with indexOf, a piece rewritten with replace.
var b = "";
var t = 0;
for (var i = 1; i <= 200000; i++) {
  var s = "<" + i + ">abc";
  b = b + s;
  if (b.length > 100) b = b.substr(50);
  var p = b.indexOf("abc") + 1;
  var r = s.replace(/abc/g, "xy");
  t = t + p + r.length + b.length;
}
WScript.Echo(String(t));
