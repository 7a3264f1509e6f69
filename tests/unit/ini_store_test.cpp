#include "engine/ini_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_lock.h"
#include "test_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kobu {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

// A file that exists but cannot be read for the moment: on Windows one that
// another handle holds without sharing, natively a FIFO (no file to read).
class HeldFile {
 public:
  explicit HeldFile(const std::filesystem::path& path) : path_(path) {
#ifdef _WIN32
    WriteBytes(path_, "[S]\r\nK=held\r\n");
    EXPECT_TRUE(holder_.Open(path_.u16string(), true, false));
#else
    EXPECT_EQ(::mkfifo(path_.c_str(), 0666), 0);
#endif
  }
  // Lets go; the file then holds the content given.
  void Release(std::string_view content) {
#ifdef _WIN32
    holder_.Close();
#else
    std::filesystem::remove(path_);
#endif
    WriteBytes(path_, content);
  }

 private:
  std::filesystem::path path_;
#ifdef _WIN32
  platform::ExclusiveFile holder_;
#endif
};

// The waits between attempts go to a clock of the test's own; nothing sleeps.
class IniStoreRetry : public ::testing::Test {
 protected:
  IniStoreRetry() {
    store.retry.sleep = [this](unsigned milliseconds) {
      waits.push_back(milliseconds);
      if (onWait) onWait(waits.size());
    };
    store.retry.pump = [this] { ++pumps; };
  }

  TempFolder folder;
  IniStore store;
  std::vector<unsigned> waits;
  int pumps = 0;
  std::function<void(std::size_t)> onWait;
};

TEST_F(IniStoreRetry, FileHeldForAMomentIsReadOnceReleased) {
  const auto path = folder.path() / "held.ini";
  HeldFile held(path);
  onWait = [&](std::size_t count) {
    if (count == 3) held.Release("[S]\r\nK=value\r\n");
  };
  EXPECT_EQ(store.Read(path.u16string(), u"S", u"K"), u"value");
  EXPECT_EQ(waits, (std::vector<unsigned>{80, 80, 80}));
  EXPECT_GT(pumps, 0);
}

TEST_F(IniStoreRetry, FileThatStaysHeldIsNeitherReadNorReplaced) {
  const auto path = folder.path() / "held.ini";
  HeldFile held(path);
  EXPECT_EQ(store.Read(path.u16string(), u"S", u"K"), u"");
  EXPECT_EQ(waits.size(), 9u);  // ten attempts
  waits.clear();
  const IniWrite write{u"S", u"K", u"new"};
  EXPECT_FALSE(store.Write(path.u16string(), std::span(&write, 1)));
  EXPECT_EQ(waits.size(), 9u);
  held.Release("[S]\r\nK=old\r\n");
  EXPECT_EQ(store.Read(path.u16string(), u"S", u"K"), u"old");
}

}  // namespace
}  // namespace kobu
