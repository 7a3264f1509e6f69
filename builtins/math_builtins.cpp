#include "builtins/math_builtins.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace kobu {

namespace {

// The floating-point failures a script sees are the ones the FPU would raise:
// a result that is not a number is an invalid operation, an infinite one a
// division by zero (log of 0, a base of 1, 0 to a negative power) or an
// overflow. Only an infinite result asks the FPU which of the two it was, by
// doing the operation once more with clear flags: reading and clearing the
// flags costs more than most of these operations (the mingw runtime asks the
// processor for SSE support on every call, which a virtual machine traps).
template <typename F>
ScriptValue Compute(F operation, bool zeroDivide = false) {
  const double result = operation();
  if (std::isnan(result)) throw BuiltinFailure(MsgId::BuiltinFloatInvalid);
  if (std::isinf(result)) {
    if (!zeroDivide) {
      std::feclearexcept(FE_ALL_EXCEPT);
      volatile const double again = operation();
      (void)again;
      zeroDivide = std::fetestexcept(FE_DIVBYZERO) != 0;
    }
    throw BuiltinFailure(zeroDivide ? MsgId::BuiltinFloatZeroDivide : MsgId::BuiltinFloatOverflow);
  }
  return ScriptValue::Number(result);
}

}  // namespace

ScriptValue MathInt(double x, double, double) {
  return Compute([&] { return std::trunc(x); });
}

ScriptValue MathAbs(double x, double, double) {
  return Compute([&] { return std::fabs(x); });
}

ScriptValue MathZeroCut(double x, double, double) {
  return Compute([&] { return x >= 0 ? x : 0.0; });
}

ScriptValue MathRound(double x, double y, double) {
  if (!(y > -38 && y < 38)) throw BuiltinFailure(MsgId::BuiltinRangeError);
  const int digit = static_cast<int>(std::trunc(y));
  // Halves go to the even neighbour: nearbyint under the default rounding mode.
  return Compute([&] {
    const double factor = std::pow(10.0, digit);
    return std::nearbyint(x / factor) * factor;
  });
}

ScriptValue MathSqrt(double x, double, double) {
  return Compute([&] { return std::sqrt(x); });
}

ScriptValue MathPower(double x, double y, double) {
  // Not every runtime's pow raises the division flag for 0 to a negative power.
  return Compute([&] { return std::pow(x, y); }, x == 0 && y < 0);
}

ScriptValue MathSin(double x, double, double) {
  return Compute([&] { return std::sin(x); });
}

ScriptValue MathCos(double x, double, double) {
  return Compute([&] { return std::cos(x); });
}

ScriptValue MathTan(double x, double, double) {
  return Compute([&] { return std::tan(x); });
}

ScriptValue MathExp(double x, double, double) {
  return Compute([&] { return std::exp(x); });
}

ScriptValue MathLn(double x, double, double) {
  return Compute([&] { return std::log(x); }, x == 0);
}

ScriptValue MathLogN(double x, double y, double) {
  // The logarithm of 0 fails before the quotient is formed, whichever side it is on.
  if (x == 0 || y == 0) throw BuiltinFailure(MsgId::BuiltinFloatZeroDivide);
  const double base = std::log(x);
  return Compute([&] { return std::log(y) / base; }, base == 0);
}

ScriptValue MathCeil(double x, double, double) {
  const double ceiling = std::ceil(x);
  if (std::isnan(ceiling) || ceiling < std::numeric_limits<std::int32_t>::min() ||
      ceiling > std::numeric_limits<std::int32_t>::max()) {
    throw BuiltinFailure(MsgId::BuiltinRangeError);
  }
  return ScriptValue::Int32(static_cast<std::int32_t>(ceiling));
}

ScriptValue MathArcSin(double x, double, double) {
  return Compute([&] { return std::asin(x); });
}

ScriptValue MathArcCos(double x, double, double) {
  return Compute([&] { return std::acos(x); });
}

ScriptValue MathArcTan(double x, double, double) {
  return Compute([&] { return std::atan(x); });
}

}  // namespace kobu
