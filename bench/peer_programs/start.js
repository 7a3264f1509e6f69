// Empty program: start-up cost only.
WScript.Echo("0");
