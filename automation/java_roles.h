#pragma once
// The Java accessibility bridge names roles and states in words ("push
// button", "checked,enabled,visible"); the searches compare the system's role
// numbers and state bits. These tables translate.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kobu {

// The role number for a bridge role name (its English form); nothing for a
// role the searches have no use for.
std::optional<std::int32_t> JavaRoleNumber(std::u16string_view roleName);

// The state bits for the bridge's comma-separated English state list. A
// context that is not "enabled" is unavailable, one that is not "visible"
// invisible.
std::uint32_t JavaStateBits(std::u16string_view stateList);

// The names of the default action in the languages the bridge reports.
bool IsJavaClickAction(std::u16string_view actionName);

}  // namespace kobu
