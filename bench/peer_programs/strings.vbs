' String building and searching: a rolling buffer built by concatenation and
' trimmed with Mid, searched with InStr, a piece rewritten with Replace.
Dim b, t, i, s, p, r
b = ""
t = 0
For i = 1 To 200000
  s = "<" & i & ">abc"
  b = b & s
  If Len(b) > 100 Then b = Mid(b, 51)
  p = InStr(b, "abc")
  r = Replace(s, "abc", "xy")
  t = t + p + Len(r) + Len(b)
Next
WScript.Echo CStr(t)
