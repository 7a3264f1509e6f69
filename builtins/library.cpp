/*
 * Built-in numbers map to handlers in a fixed table of kBuiltinCount slots. The constructor fills
 * the table from BuiltinNames, and Provide rows from other layers then overwrite slots by name.
 * Both dispatch paths hand DispatchBuiltin the handler for the number, which may be nullptr.
 * InstallBuiltinLibrary gives the engine ownership and returns a reference, so Provide is called
 * after installation.
 */
#include "builtins/library.h"

#include <memory>

#include "builtins/constants.h"
#include "builtins/dispatch.h"
#include "builtins/sound_state.h"
#include "builtins/system_state.h"
#include "platform/verify.h"

namespace kobu {

StandardLibrary::StandardLibrary() {
  for (const BuiltinEntry& entry : BuiltinNames) handlers_[static_cast<std::size_t>(entry.number)] = entry.handler;
}

void StandardLibrary::Provide(std::span<const BuiltinProvision> rows) {
  for (const BuiltinProvision& row : rows) {
    const int number = LookupBuiltin(row.name);
    // A provision name missing from the table fails the invariant check rather than being skipped.
    KOBU_VERIFY(number >= 0);
    handlers_[static_cast<std::size_t>(number)] = row.handler;
  }
}

BuiltinHandler StandardLibrary::HandlerOf(int number) const {
  // A number outside the table gets nullptr, the same answer as a built-in that nobody provided.
  if (number < 0 || number >= kBuiltinCount) return nullptr;
  return handlers_[static_cast<std::size_t>(number)];
}

int StandardLibrary::Lookup(std::u16string_view name) const { return LookupBuiltin(name); }

void StandardLibrary::Dispatch(TUScript& engine, int number, std::u16string_view argumentText, THensuFmt& frame,
                               ScriptValue& result) {
  DispatchBuiltin(engine, number, HandlerOf(number), argumentText, frame, result);
}

void StandardLibrary::DispatchArguments(TUScript& engine, int number, std::u16string_view /*argumentText*/,
                                        std::span<const std::u16string_view> arguments, THensuFmt& frame,
                                        ScriptValue& result) {
  // The pre-split arguments are used and argumentText is ignored; argsPool_ is shared by every
  // call through this library.
  DispatchBuiltin(engine, number, HandlerOf(number), arguments, frame, result, argsPool_);
}

void StandardLibrary::CheckCall(TUScript& engine, std::u16string_view callText, THensuFmt& frame) {
  CheckBuiltinCall(engine, callText, frame);
}

double StandardLibrary::NumericConstant(TUScript& engine, std::u16string_view name) {
  return kobu::NumericConstant(engine, name);
}

std::u16string StandardLibrary::TextConstant(TUScript& engine, std::u16string_view name) {
  return kobu::TextConstant(engine, name);
}

StandardLibrary* StandardLibraryOf(const TUScript& engine) { return dynamic_cast<StandardLibrary*>(engine.Library()); }

StandardLibrary& InstallBuiltinLibrary(TUScript& engine) {
  auto library = std::make_unique<StandardLibrary>();
  // The reference is taken before the move; moving a unique_ptr does not move the object, so it
  // stays valid while the engine holds the library.
  StandardLibrary& installed = *library;
  engine.UseLibrary(std::move(library));
  // Extensions are only attached when absent, so an existing SystemState or SoundState survives a
  // reinstall.
  if (!engine.Extension<SystemState>()) engine.AttachExtension(std::make_unique<SystemState>());
  if (!engine.Extension<SoundState>()) engine.AttachExtension(std::make_unique<SoundState>());
  return installed;
}

}  // namespace kobu
