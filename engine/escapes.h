#pragma once
// The text escapes <#CR>, <#TAB> and <#DBL>. The loader turns every marker that
// a script line writes, in any case, into its underscore form (<#_CR>, ...), so
// that markers written in the script always expand, while upper-case markers
// that only appear at run time (files, TEXTBLOCK bodies, pieced-together text)
// can be left alone under OPTION SPECIALCHAR.

#include <string>
#include <string_view>

namespace kobu {

// Expands the underscore forms always and the plain upper-case forms unless
// specialChar (OPTION SPECIALCHAR) is set. Case-sensitive.
void ExpandEscapes(std::u16string& text, bool specialChar);
// Whether the text has a "<#" that ExpandEscapes might act on; without one it
// leaves the text as it is.
bool HasEscapeMarker(std::u16string_view text);

// Loader step: <#cr>, <#tab>, <#dbl> in any mix of case become <#_CR>, <#_TAB>,
// <#_DBL>, inside and outside string literals alike.
void RewriteEscapeMarkers(std::u16string& line);

}  // namespace kobu
