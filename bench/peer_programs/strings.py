# String building and searching: a rolling buffer built by concatenation and
# trimmed by slicing, searched with find, a piece rewritten with replace.
b = ""
t = 0
for i in range(1, 200001):
    s = "<" + str(i) + ">abc"
    b = b + s
    if len(b) > 100:
        b = b[50:]
    p = b.find("abc") + 1
    r = s.replace("abc", "xy")
    t = t + p + len(r) + len(b)
print(t)
