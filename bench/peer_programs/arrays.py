# Arrays: fill 1,000,000 elements, sum them, shift them down by one, check the ends.
a = [None] * 1000000
for i in range(0, 1000000):
    a[i] = i
t = 0
for i in range(0, 1000000):
    t = t + a[i]
del a[0]
a.append(None)
print(t + a[0] + a[999998] + len(a))
