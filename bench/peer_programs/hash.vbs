' Hash table: put 200,000 keys, then get each of them back.
Dim h, t, i
Set h = CreateObject("Scripting.Dictionary")
For i = 1 To 200000
  h("k" & i) = i
Next
t = 0
For i = 1 To 200000
  t = t + h("k" & i)
Next
WScript.Echo CStr(t + h.Count)
