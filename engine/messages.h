#pragma once
// Every user-visible message is a Japanese/English pair kept in messages.def,
// referred to by id. The interface language is chosen once at start.

#include <string_view>

namespace kobu {

enum class Language { Japanese, English };

enum class MsgId {
#define KOBU_MESSAGE(id, japanese, english) id,
#include "engine/messages.def"
#undef KOBU_MESSAGE
  Count
};

std::u16string_view Message(MsgId id, Language language);

// Japanese when the system's primary language id is 17, English otherwise.
Language DefaultLanguage();

}  // namespace kobu
