#pragma once
// DllCaller: the engine's DllBridge. Every call takes its DEF_DLL declaration
// apart (reusing the parts of an earlier call with the same text), lays the
// arguments out in fixed blocks (stack arguments and up to seven structures),
// calls the function through DllNative and writes what the function changed
// back into the script's variables. Library handles and the addresses of the
// functions found in them outlive a call. The engine lock keeps script threads
// from using the caller at the same time.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "builtins/dll_declaration.h"
#include "builtins/dll_native.h"
#include "engine/dll_bridge.h"

namespace kobu {

class DllCaller final : public DllBridge {
 public:
  explicit DllCaller(std::unique_ptr<DllNative> native) : native_(std::move(native)) {}

  void Call(TUScript& engine, std::u16string_view name, std::u16string_view declaration, ScriptValue& result,
            THensuFmt& frame, const std::vector<std::u16string>& argumentTexts,
            const std::vector<ScriptValue>& argumentValues) override;

  // Libraries by the name the declaration wrote, compared exactly: "USER32"
  // and "user32" are two entries. Libraries are never unloaded; an entry whose
  // load failed keeps its name and is tried again.
  static constexpr std::size_t kCacheEntries = 32;
  struct CacheEntry {
    std::u16string name;
    void* module = nullptr;
  };
  const std::array<CacheEntry, kCacheEntries>& Cache() const { return cache_; }

 private:
  static constexpr std::size_t kMaxDeclarations = 4096;
  static constexpr std::size_t kMaxFunctions = 4096;
  struct ResolvedFunction {
    std::u16string library;
    void* address;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
  };

  // The parts of a declaration text: the stored ones, or made in spare.
  const DllDeclaration& Parsed(std::u16string_view text, DllDeclaration& spare);
  // The function's address; nullptr after reporting, or with missing set when
  // the library does not export it (the caller decides what that means).
  void* Function(TUScript& engine, THensuFmt& frame, const DllDeclaration& declaration, std::u16string_view name,
                 bool& missing);
  // The module of the library, loading it when needed; nullptr after reporting.
  void* Library(TUScript& engine, THensuFmt& frame, const std::u16string& library);

  std::unique_ptr<DllNative> native_;
  std::array<CacheEntry, kCacheEntries> cache_;
  std::unordered_map<std::u16string, DllDeclaration, TextHash, std::equal_to<>> declarations_;
  // By function name, then library: (library, name) pairs found so far.
  std::unordered_map<std::u16string, std::vector<ResolvedFunction>, TextHash, std::equal_to<>> functions_;
  std::size_t functionCount_ = 0;
};

}  // namespace kobu
