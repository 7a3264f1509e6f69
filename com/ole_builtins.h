#pragma once
// CREATEOLEOBJ, GETACTIVEOLEOBJ, GETOLEITEM and OLEEVENT.

#include <span>

#include "builtins/library.h"

namespace kobu::com {

std::span<const BuiltinProvision> OleBuiltinProvisions();

}  // namespace kobu::com
