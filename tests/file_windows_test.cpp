// File behaviour that only Windows has: drive letters and backslashes, file
// attributes, names outside ASCII in the wide calls, files held open by
// another handle.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/file.h"
#include "core/platform.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

// The wide call takes the UTF-16 path that PathOf builds from UTF-8, so names outside ASCII reach
// the file system intact.
DWORD Attributes(const String& path) {
  return ::GetFileAttributesW(PathOf(path).c_str());
}

// ASSERT_TRUE needs a void function; a failure returns from this helper only, and the test goes on
// after it.
void SetAttributes(const String& path, DWORD attrs) {
  ASSERT_TRUE(::SetFileAttributesW(PathOf(path).c_str(), attrs)) << path;
}

// Holds `path` open with the given sharing, as another program might, until
// Release or `limit` has passed, whichever comes first.
class HeldFile {
 public:
  // When CreateFileW fails, handle_ stays INVALID_HANDLE_VALUE, no thread starts, held() is false
  // and Release has nothing to join.
  HeldFile(const String& path, DWORD share, std::chrono::seconds limit) {
    handle_ = ::CreateFileW(PathOf(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) return;
    closer_ = std::thread([this, limit] {
      std::unique_lock<std::mutex> lock(mutex_);
      // The predicate is read under mutex_, so a Release made before this wait begins is still
      // seen; only this thread ever closes the handle.
      released_.wait_for(lock, limit, [this] { return release_; });
      ::CloseHandle(handle_);
    });
  }
  ~HeldFile() { Release(); }
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Joins the closer, so the handle is closed once Release returns; a second call, as from the
  // destructor, finds nothing joinable.
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      release_ = true;
    }
    released_.notify_one();
    if (closer_.joinable()) closer_.join();
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::thread closer_;
};

}  // namespace

// A drive root keeps its backslash while other directories lose the last separator, either slash
// separates, and a dot in a directory name is not taken as the extension.
TEST(FileWindowsTest, PathsWithDrivesAndBackslashes) {
  EXPECT_EQ(GetFileDirectory("C:\\tool\\filterconv.exe"), "C:\\tool");
  EXPECT_EQ(GetFileDirectory("C:\\filterconv.exe"), "C:\\");
  EXPECT_EQ(GetFileDirectory("C:\\tool/sub\\filterconv.exe"), "C:\\tool/sub");
  EXPECT_EQ(GetFileDirectory("\\\\server\\share\\filterconv.exe"), "\\\\server\\share");
  EXPECT_EQ(AppendFileName("C:\\tool", "filter.tmp"), "C:\\tool\\filter.tmp");
  EXPECT_EQ(AppendFileName("C:\\", "filter.tmp"), "C:\\filter.tmp");
  EXPECT_EQ(AppendFileName("C:/tool/", "filter.tmp"), "C:/tool/filter.tmp");
  EXPECT_EQ(ForceExt("C:\\to.ol\\filterconv", ".log"), "C:\\to.ol\\filterconv.log");
  EXPECT_EQ(ForceExt("C:\\tool\\filterconv.exe", ".log"), "C:\\tool\\filterconv.log");
}

TEST(FileWindowsTest, ReadOnlyFileKeepsItsContent) {
  // Checked by the tool itself: Wine running as root would write it anyway.
  TempDir dir;
  String path = dir.Path("filter.tmp");
  WriteBytes(path, "old");
  SetAttributes(path, FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(SaveFile(path, "new"));
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_TRUE(Attributes(path) & FILE_ATTRIBUTE_READONLY);
  // Only the file itself is listed: the failed save leaves no second file behind.
  EXPECT_EQ(dir.List(), Vector<String>{"filter.tmp"});
  // Cleared so that the directory can be removed at the end, since Windows refuses to delete a
  // read-only file.
  SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
}

TEST(FileWindowsTest, FileMadeReadOnlyDuringTheWriteKeepsItsContent) {
  TempDir dir;
  String path = dir.Path("filter.tmp");
  WriteBytes(path, "old");
  {
    FileReplacer out(path);
    out.Put("new");
    // The flag comes after the data is put and before Commit, which must then fail.
    SetAttributes(path, FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(out.Commit());
  }
  EXPECT_EQ(ReadBytes(path), "old");
  // The block has destroyed the replacer, so this listing shows what remains once it is gone.
  EXPECT_EQ(dir.List(), Vector<String>{"filter.tmp"});
  SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
}

TEST(FileWindowsTest, ReplaceKeepsAttributes) {
  TempDir dir;
  String path = dir.Path("filter.tmp");
  WriteBytes(path, "old");
  SetAttributes(path, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  // Some file systems drop the hidden flag; then there is nothing to check.
  if (!(Attributes(path) & FILE_ATTRIBUTE_HIDDEN)) GTEST_SKIP() << "this file system keeps no hidden attribute";
  ASSERT_TRUE(SaveFile(path, "new"));
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_TRUE(Attributes(path) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(FileWindowsTest, NamesOutsideAscii) {
  TempDir dir;
  String sub = dir.Path("Z\xC3\xBCrich \xE6\x9D\xB1\xE4\xBA\xAC");  // "Zürich 東京" in UTF-8
  ASSERT_TRUE(fs::create_directory(PathOf(sub)));
  String path = AppendFileName(sub, "filter.tmp");
  // 0xFF 0xFE and a CR LF pair must come back unchanged, with no text mode and no byte-order mark
  // handling.
  String bytes("\xC3\xBC\xFF\xFE\r\n", 6);  // content stays bytes, whatever they are
  WriteBytes(path, bytes);
  String data;
  ASSERT_EQ(LoadFile(path, data), LoadResult::kOk);
  EXPECT_EQ(data, bytes);
  ASSERT_TRUE(SaveFile(path, "new \xE6\x9D\xB1"));
  EXPECT_EQ(ReadBytes(path), "new \xE6\x9D\xB1");

  for (const char* name : {"\xC4\x8D" "e\xC5\xA1tina.tr", "UPPER.TR", "other.txt", "x.tr.bak"})
    WriteBytes(AppendFileName(sub, name), "");
  // The match ignores case and needs ".tr" at the very end, so "x.tr.bak" and "other.txt" are left
  // out; the ASCII name comes before the one whose first byte is above 0x7F.
  EXPECT_EQ(platform::ListFiles(sub, ".tr"), (Vector<String>{"UPPER.TR", "\xC4\x8D" "e\xC5\xA1tina.tr"}));
}

TEST(FileWindowsTest, FileHeldOpenByAnotherHandleIsLeftAndNotWaitedOn) {
  // The holder lets go after a while: a write that waited for it would then
  // succeed, so a failed write shows it was not waited on.
  struct Case {
    const char* what;
    DWORD share;
  };
  for (Case c : {Case{"no write sharing", FILE_SHARE_READ},
                 Case{"no delete sharing", FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    String path = dir.Path("filter.tmp");
    WriteBytes(path, "old");
    // Declared after dir, so it is destroyed first and its handle is closed before the directory
    // is removed.
    HeldFile held(path, c.share, std::chrono::seconds(3));
    ASSERT_TRUE(held.held());
    EXPECT_FALSE(SaveFile(path, "new"));
    held.Release();
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(dir.List(), Vector<String>{"filter.tmp"});
    EXPECT_TRUE(SaveFile(path, "new"));  // once let go, it is written
    EXPECT_EQ(ReadBytes(path), "new");
  }
}

// Share mode 0 refuses every other open, reading too; the file exists, so LoadFile must report
// kFailed and not treat it as missing.
TEST(FileWindowsTest, FileHeldWithoutReadSharingReadsAsFailedNotMissing) {
  TempDir dir;
  String path = dir.Path("filter.tmp");
  WriteBytes(path, "old");
  HeldFile held(path, 0, std::chrono::seconds(3));
  ASSERT_TRUE(held.held());
  String data;
  EXPECT_EQ(LoadFile(path, data), LoadResult::kFailed);
}
