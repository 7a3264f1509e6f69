#pragma once
// The math group: INT, ABS, ZCUT, ROUND, SQRT, POWER, SIN, COS, TAN, EXP, LN,
// LOGN, CEIL, ARCSIN, ARCCOS, ARCTAN. Each reads x, y (absent arguments are 0)
// and throws BuiltinFailure for a computation outside its domain.

#include "builtins/builtin_table.h"

namespace kobu {

ScriptValue MathInt(double x, double y, double z);
ScriptValue MathAbs(double x, double y, double z);
ScriptValue MathZeroCut(double x, double y, double z);
ScriptValue MathRound(double x, double y, double z);
ScriptValue MathSqrt(double x, double y, double z);
ScriptValue MathPower(double x, double y, double z);
ScriptValue MathSin(double x, double y, double z);
ScriptValue MathCos(double x, double y, double z);
ScriptValue MathTan(double x, double y, double z);
ScriptValue MathExp(double x, double y, double z);
ScriptValue MathLn(double x, double y, double z);
ScriptValue MathLogN(double x, double y, double z);
ScriptValue MathCeil(double x, double y, double z);
ScriptValue MathArcSin(double x, double y, double z);
ScriptValue MathArcCos(double x, double y, double z);
ScriptValue MathArcTan(double x, double y, double z);

}  // namespace kobu
