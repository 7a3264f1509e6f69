# Empty program: start-up cost only.
print(0)
