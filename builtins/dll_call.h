#pragma once
// DllCaller: the engine's DllBridge. Every call parses its DEF_DLL declaration
// again, lays the arguments out in fixed blocks (stack arguments and up to
// seven structures), calls the function through DllNative and writes what the
// function changed back into the script's variables. Only library handles
// outlive a call (the cache below).

#include <array>
#include <memory>
#include <string>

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
  // The module of the library, loading it when needed; nullptr after reporting.
  void* Library(TUScript& engine, THensuFmt& frame, const std::u16string& library);

  std::unique_ptr<DllNative> native_;
  std::array<CacheEntry, kCacheEntries> cache_;
};

}  // namespace kobu
