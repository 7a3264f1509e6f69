// GETDIR: the files (or subdirectories) of a directory in GETDIR_FILES.

#include <algorithm>
#include <string>
#include <vector>

#include "builtins/dispatch.h"
#include "builtins/file_builtins.h"
#include "engine/text_util.h"
#include "platform/directory.h"

namespace kobu {

namespace {

// Case-folded characters are compared one at a time, and when one name is a prefix of the other
// the shorter one sorts first, so "ab" comes before "Abc". This is the base order that the key
// sort keeps for equal keys.
bool NameLess(const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) {
  const std::size_t common = std::min(a.name.size(), b.name.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t x = FoldCase(a.name[i]);
    const char16_t y = FoldCase(b.name[i]);
    if (x != y) return x < y;
  }
  return a.name.size() < b.name.size();
}

// Order 1-4: size, creation, last write, last access.
std::int64_t OrderKey(const platform::DirectoryEntry& entry, std::int64_t order) {
  // The caller only passes orders 1 to 4, so default stands for 4 (last access).
  switch (order) {
    case 1:
      return static_cast<std::int64_t>(entry.size);
    case 2:
      return entry.creationTime;
    case 3:
      return entry.writeTime;
    default:
      return entry.accessTime;
  }
}

std::u16string WithBackslashes(std::u16string text) {
  std::replace(text.begin(), text.end(), u'/', u'\\');
  return text;
}

}  // namespace

void BuiltinGetdir(BuiltinCall& call) {
  TUScript& engine = call.engine;
  const BuiltinArgs& args = call.args;
  // The array is emptied and the result set to 0 before any early return, so an empty directory
  // argument yields an empty GETDIR_FILES and 0.
  ResetResultArray(engine, ResultArray::GetdirFiles);
  call.result = ScriptValue::Int32(0);
  std::u16string directory = WithBackslashes(args.Texts[0]);
  if (directory.empty()) return;
  // A separator is added so the directory can be joined with a name: "C:/tmp" becomes "C:\tmp\".
  if (directory.back() != u'\\') directory += u'\\';
  std::u16string pattern = WithBackslashes(args.Texts[1]);
  bool directories = false;
  // A leading backslash on the pattern selects subdirectories instead of files: "\*" lists
  // directories, while "*.txt" lists files.
  if (!pattern.empty() && pattern.front() == u'\\') {
    directories = true;
    pattern.erase(0, 1);
  }
  if (pattern.empty()) pattern = u"*";
  const bool withHidden = args.Numbers[2] != 0;
  const std::int64_t order = args.Integers[3];

  std::vector<platform::DirectoryEntry> entries = platform::ListDirectory(directory, pattern);
  // Entries of the unwanted kind are dropped, and hidden ones are dropped too unless the third
  // argument is nonzero.
  std::erase_if(entries, [&](const platform::DirectoryEntry& entry) {
    return entry.isDirectory != directories || (entry.isHidden && !withHidden);
  });
  std::stable_sort(entries.begin(), entries.end(), NameLess);
  // Equal keys keep the name order (a stable sort, not nudged keys: those
  // could put a larger file before a smaller one).
  if (order >= 1 && order <= 4) {
    std::stable_sort(entries.begin(), entries.end(),
                     [order](const auto& a, const auto& b) { return OrderKey(a, order) < OrderKey(b, order); });
  }
  for (const platform::DirectoryEntry& entry : entries) {
    AppendResultArray(engine, ResultArray::GetdirFiles, ScriptValue::Wide(entry.name));
  }
  // The count equals the number of names appended to GETDIR_FILES.
  call.result = ScriptValue::Int32(static_cast<std::int32_t>(entries.size()));
}

}  // namespace kobu
