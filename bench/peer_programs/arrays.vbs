' Arrays: fill 1,000,000 elements, sum them, shift them down by one, check the ends.
Dim a(999999), t, i
For i = 0 To 999999
  a(i) = i
Next
t = 0
For i = 0 To 999999
  t = t + a(i)
Next
For i = 0 To 999998
  a(i) = a(i + 1)
Next
a(999999) = Empty
WScript.Echo CStr(t + a(0) + a(999998) + UBound(a) + 1)
