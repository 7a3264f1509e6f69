/*
 * Builds the message table from messages.def, in the same order that the header builds MsgId from
 * it, so an id's number indexes its Japanese/English pair. The static_assert keeps the two counts
 * equal.
 */
#include "engine/messages.h"

#include "platform/codepage.h"

namespace kobu {
namespace {

struct MessagePair {
  std::u16string_view japanese;
  std::u16string_view english;
};

constexpr MessagePair kMessages[] = {
#define KOBU_MESSAGE(id, japanese, english) {japanese, english},
#include "engine/messages.def"
#undef KOBU_MESSAGE
};
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == static_cast<std::size_t>(MsgId::Count));

}  // namespace

std::u16string_view Message(MsgId id, Language language) {
  // id must be below MsgId::Count; there is no range check.
  const MessagePair& pair = kMessages[static_cast<std::size_t>(id)];
  return language == Language::Japanese ? pair.japanese : pair.english;
}

Language DefaultLanguage() { return platform::SystemPrimaryLanguage() == 17 ? Language::Japanese : Language::English; }

}  // namespace kobu
