# Hash table: put 200,000 keys, then get each of them back.
h = {}
for i in range(1, 200001):
    h["k" + str(i)] = i
t = 0
for i in range(1, 200001):
    t = t + h["k" + str(i)]
print(t + len(h))
