#pragma once
// Shared by the files of the declarations pass: one statement under work and
// the helpers that blank, mark and qualify it.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace kobu {

class DeclarationPass {
 public:
  DeclarationPass(TUScript& engine, std::size_t statement)
      : engine_(engine), state_(engine.Declaring), statement_(statement) {}

  TUScript& engine() { return engine_; }
  DeclarationState& state() { return state_; }
  std::size_t statement() const { return statement_; }
  std::u16string& text() { return engine_.Statements[statement_]; }

  // Inside a module body, not inside one of its functions.
  bool AtModuleLevel() const { return !state_.module.empty() && !state_.insideFunction; }
  // Inside a module every declared name is the module's: MODULE.NAME.
  std::u16string Qualify(std::u16string_view name) const;

  void Blank() { text().clear(); }
  // Replaces the statement by the error marker and the message. At module level
  // the syntax check, which walks functions only, would never reach it, so a
  // pseudo-procedure "CLASS <module>" is registered to start just before it.
  void Mark(std::u16string_view message);
  void Mark(MsgId id) { Mark(engine_.Msg(id)); }
  // Mark for a MODULE statement that names `module` while no module is open.
  void MarkModuleStatement(std::u16string_view message, std::u16string_view module);

  // prefix + name + suffix: the two languages put the name in different places.
  std::u16string Named(MsgId prefix, std::u16string_view name, MsgId suffix) const;

  // Reserved names cannot be declared; answers the message, empty if the name is free.
  std::u16string ReservedMessage(std::u16string_view name) const;

 private:
  void RegisterPseudoProcedure(std::u16string_view module);

  TUScript& engine_;
  DeclarationState& state_;
  std::size_t statement_;
};

// Blanks, and any of `chars`, anywhere in the text.
bool ContainsAnyOf(std::u16string_view text, std::u16string_view chars);
// Any of `chars` outside quotes and outside [] (and () when asked).
bool ContainsAnyOutside(std::u16string_view text, std::u16string_view chars, bool parenAware);

// PUBLIC anywhere, DIM in a module body (declarations_globals.cpp).
void DeclareGlobalVariables(DeclarationPass& pass, std::u16string rest, bool isPublic);
// PUBLIC HASHTBL anywhere, HASHTBL in a module body.
void DeclareGlobalHashTables(DeclarationPass& pass, std::u16string_view list, bool isPrivate);

}  // namespace kobu
