// Recursive user function calls.
function fib(n) {
  if (n < 2) {
    return n;
  } else {
    return fib(n - 1) + fib(n - 2);
  }
}
WScript.Echo(String(fib(24)));
