' Arithmetic loop: a running sum in a counted loop.
Dim s, i
s = 0
For i = 1 To 3000000
  s = s + i
Next
WScript.Echo CStr(s)
