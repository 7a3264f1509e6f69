#pragma once
// TSZHash: the hash table behind HASHTBL variables.

namespace kobu {

class TSZHash {};

}  // namespace kobu
