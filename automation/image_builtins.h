#pragma once
// CHKIMG, PEEKCOLOR and SAVEIMG: the built-ins that work on screen pixels.

#include <span>

#include "builtins/library.h"

namespace kobu {

void CheckImageBuiltin(BuiltinCall& call);  // CHKIMG
void PeekColorBuiltin(BuiltinCall& call);   // PEEKCOLOR
void SaveImageBuiltin(BuiltinCall& call);   // SAVEIMG

std::span<const BuiltinProvision> ImageBuiltinRows();

}  // namespace kobu
