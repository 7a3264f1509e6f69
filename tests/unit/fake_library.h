#pragma once
// A built-in library for engine tests that want to see what the engine asks
// of the layer above: every answer comes from a function the test sets.

#include <functional>
#include <string>
#include <string_view>

#include "engine/builtin_library.h"
#include "engine/engine.h"

namespace kobu::testing {

class FakeLibrary : public BuiltinLibrary {
 public:
  std::function<int(std::u16string_view)> lookup;
  std::function<void(int number, std::u16string_view arguments, ScriptValue& result)> dispatch;
  std::function<double(std::u16string_view)> numeric;
  std::function<std::u16string(std::u16string_view)> text;

  int Lookup(std::u16string_view name) const override { return lookup ? lookup(name) : -1; }
  void Dispatch(TUScript&, int number, std::u16string_view argumentText, THensuFmt&, ScriptValue& result) override {
    if (dispatch) dispatch(number, argumentText, result);
  }
  void CheckCall(TUScript&, std::u16string_view, THensuFmt&) override {}
  double NumericConstant(TUScript&, std::u16string_view name) override {
    return numeric ? numeric(name) : kConstantNotFound;
  }
  std::u16string TextConstant(TUScript&, std::u16string_view name) override { return text ? text(name) : u""; }
};

// Plugs a FakeLibrary into the engine and answers it for setting up.
inline FakeLibrary& UseFakeLibrary(TUScript& engine) {
  auto library = std::make_unique<FakeLibrary>();
  FakeLibrary& installed = *library;
  engine.UseLibrary(std::move(library));
  return installed;
}

}  // namespace kobu::testing
