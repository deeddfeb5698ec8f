// File and path behaviour shared by every platform. What only one platform
// has is tested in file_posix_test.cpp and file_windows_test.cpp.
#include "core/file.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace fs = std::filesystem;

TEST(FileTest, PathHelpers) {
  EXPECT_EQ(GetFileDirectory("/opt/tool/filterconv"), "/opt/tool");
  // The root is its own directory; a bare name has none.
  EXPECT_EQ(GetFileDirectory("/filterconv"), "/");
  EXPECT_EQ(GetFileDirectory("filterconv"), "");
  EXPECT_EQ(AppendFileName("/opt/tool", "filter.tmp"), String("/opt/tool") + kPathSeparator + "filter.tmp");
  EXPECT_EQ(AppendFileName("/", "filter.tmp"), "/filter.tmp");
  EXPECT_EQ(AppendFileName("", "filter.tmp"), "filter.tmp");
  EXPECT_EQ(ForceExt("/opt/tool/filterconv", ".log"), "/opt/tool/filterconv.log");
  EXPECT_EQ(ForceExt("/opt/tool/filterconv.exe", ".log"), "/opt/tool/filterconv.log");
  // A dot in a directory name is not taken for an extension.
  EXPECT_EQ(ForceExt("/opt/to.ol/filterconv", ".log"), "/opt/to.ol/filterconv.log");
}

TEST(FileTest, ExeFilePathIsThisTestBinary) {
  fs::path exe = PathOf(GetExeFilePath());
  EXPECT_TRUE(exe.is_absolute()) << exe;
  // stem() drops any extension, so the check holds whether or not the binary has one.
  EXPECT_EQ(exe.stem(), "filterconv_tests");
  EXPECT_TRUE(fs::is_regular_file(exe)) << exe;
}

TEST(FileTest, LoadFileTellsMissingFromFailed) {
  TempDir dir;
  String data = "stale";
  EXPECT_EQ(LoadFile(dir.Path("absent"), data), LoadResult::kMissing);
  // A missing file also empties data.
  EXPECT_EQ(data, "");
  // A missing parent directory counts as missing, as does a directory at the path below.
  EXPECT_EQ(LoadFile(dir.Path("absent/below"), data), LoadResult::kMissing);
  fs::create_directory(dir.Path("sub"));
  EXPECT_EQ(LoadFile(dir.Path("sub"), data), LoadResult::kMissing);

  // The length is given because the literal holds a zero byte; NUL, CR LF and 0xFF must come back
  // unchanged.
  String bytes("a\0\r\n\xFF", 5);
  WriteBytes(dir.Path("f"), bytes);
  EXPECT_EQ(LoadFile(dir.Path("f"), data), LoadResult::kOk);
  EXPECT_EQ(data, bytes);
}

TEST(FileTest, SaveFileReplacesContentAndLeavesNoTemporaryFile) {
  TempDir dir;
  String path = dir.Path("filter.tmp");
  WriteBytes(path, "old content that is longer");
  String big(300000, 'x');  // several buffers' worth
  ASSERT_TRUE(SaveFile(path, big));
  EXPECT_EQ(ReadBytes(path), big);
  // Empty content still replaces the file.
  ASSERT_TRUE(SaveFile(path, ""));
  EXPECT_EQ(ReadBytes(path), "");
  // No temporary file remains after either save.
  EXPECT_EQ(dir.List(), Vector<String>{"filter.tmp"});
}

TEST(FileTest, AbandonedReplaceKeepsTheOldFile) {
  TempDir dir;
  String path = dir.Path("filter.tmp");
  WriteBytes(path, "old");
  {
    FileReplacer out(path);
    out.Put(String(200000, 'n'));
  }
  // The replacer ends without a commit; the test expects the old content and no temporary file.
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(dir.List(), Vector<String>{"filter.tmp"});
}

TEST(FileTest, DirectoryAtThePathStays) {
  TempDir dir;
  fs::create_directory(dir.Path("filter.tmp"));
  // A directory at the path is refused rather than replaced.
  EXPECT_FALSE(SaveFile(dir.Path("filter.tmp"), "x"));
  EXPECT_TRUE(fs::is_directory(dir.Path("filter.tmp")));
  EXPECT_EQ(dir.List(), Vector<String>{"filter.tmp"});
}
