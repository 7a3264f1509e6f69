#pragma once
// The native build's reading of a script's path: '\' as a separator, names
// matched without regard to ASCII case where the path does not exist as
// written (files.cpp), UTF-8 on disk.

#include <string>
#include <string_view>

namespace kobu::platform {

std::string NativePathOf(std::u16string_view path);

}  // namespace kobu::platform
