#include "core/file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "test_util.h"

namespace fs = std::filesystem;

TEST(FileTest, PathHelpers) {
  EXPECT_EQ(GetFileDirectory("/opt/tool/filterconv"), "/opt/tool");
  EXPECT_EQ(GetFileDirectory("/filterconv"), "/");
  EXPECT_EQ(GetFileDirectory("filterconv"), "");
  EXPECT_EQ(AppendFileName("/opt/tool", "filter.tmp"), "/opt/tool/filter.tmp");
  EXPECT_EQ(AppendFileName("/", "filter.tmp"), "/filter.tmp");
  EXPECT_EQ(AppendFileName("", "filter.tmp"), "filter.tmp");
  EXPECT_EQ(ForceExt("/opt/tool/filterconv", ".log"), "/opt/tool/filterconv.log");
  EXPECT_EQ(ForceExt("/opt/tool/filterconv.exe", ".log"), "/opt/tool/filterconv.log");
  EXPECT_EQ(ForceExt("/opt/to.ol/filterconv", ".log"), "/opt/to.ol/filterconv.log");
}

TEST(FileTest, ExeFilePathIsThisTestBinary) {
  String exe = GetExeFilePath();
  EXPECT_TRUE(fs::equivalent(exe, "/proc/self/exe")) << exe;
  EXPECT_EQ(exe[0], '/');
}

TEST(FileTest, LoadFileTellsMissingFromFailed) {
  TempDir dir;
  String data = "stale";
  EXPECT_EQ(LoadFile(dir.Path("absent"), data), LoadResult::kMissing);
  EXPECT_EQ(data, "");
  EXPECT_EQ(LoadFile(dir.Path("absent/below"), data), LoadResult::kMissing);
  fs::create_directory(dir.Path("sub"));
  EXPECT_EQ(LoadFile(dir.Path("sub"), data), LoadResult::kMissing);

  String bytes("a\0\r\n\xFF", 5);
  WriteBytes(dir.Path("f"), bytes);
  EXPECT_EQ(LoadFile(dir.Path("f"), data), LoadResult::kOk);
  EXPECT_EQ(data, bytes);
}

TEST(FileTest, LoadFileReadsFilesWithoutAKnownSize) {
  String data;
  ASSERT_EQ(LoadFile("/proc/self/status", data), LoadResult::kOk);
  EXPECT_NE(data.find("Name:"), String::npos);
}

TEST(FileTest, SaveFileReplacesContentAndLeavesNoTemporaryFile) {
  TempDir dir;
  String path = dir.Path("filter.tmp");
  WriteBytes(path, "old content that is longer");
  String big(300000, 'x');  // several buffers' worth
  ASSERT_TRUE(SaveFile(path, big));
  EXPECT_EQ(ReadBytes(path), big);
  ASSERT_TRUE(SaveFile(path, ""));
  EXPECT_EQ(ReadBytes(path), "");
  EXPECT_EQ(dir.List(), Vector<String>{"filter.tmp"});
}

TEST(FileTest, SaveFileCreatesAMissingFileWithDefaultPermissions) {
  TempDir dir;
  mode_t mask = ::umask(022);
  ASSERT_TRUE(SaveFile(dir.Path("new"), "x"));
  ::umask(mask);
  EXPECT_EQ(ReadBytes(dir.Path("new")), "x");
  EXPECT_EQ(fs::status(dir.Path("new")).permissions(), fs::perms(0644));
}

TEST(FileTest, AbandonedReplaceKeepsTheOldFile) {
  TempDir dir;
  String path = dir.Path("filter.tmp");
  WriteBytes(path, "old");
  {
    FileReplacer out(path);
    out.Put(String(200000, 'n'));
  }
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(dir.List(), Vector<String>{"filter.tmp"});
}

TEST(FileTest, DirectoryAtThePathStays) {
  TempDir dir;
  fs::create_directory(dir.Path("filter.tmp"));
  EXPECT_FALSE(SaveFile(dir.Path("filter.tmp"), "x"));
  EXPECT_TRUE(fs::is_directory(dir.Path("filter.tmp")));
  EXPECT_EQ(dir.List(), Vector<String>{"filter.tmp"});
}

TEST(FileTest, ReplaceKeepsPermissionBits) {
  TempDir dir;
  String path = dir.Path("filter.tmp");
  WriteBytes(path, "old");
  fs::permissions(path, fs::perms(0640));
  ASSERT_TRUE(SaveFile(path, "new"));
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
}

TEST(FileTest, SymbolicLinkStaysAndItsTargetGetsTheContent) {
  TempDir dir;
  fs::create_directory(dir.Path("real"));
  WriteBytes(dir.Path("real/data"), "old");
  fs::create_symlink("real/data", dir.Path("filter.tmp"));
  ASSERT_TRUE(SaveFile(dir.Path("filter.tmp"), "new"));
  EXPECT_TRUE(fs::is_symlink(dir.Path("filter.tmp")));
  EXPECT_EQ(ReadBytes(dir.Path("real/data")), "new");
  EXPECT_EQ(dir.List(), (Vector<String>{"filter.tmp", "real"}));
}

TEST(FileTest, WriteFailureLeavesTheOldFile) {
  TempDir dir;
  String path = dir.Path("filter.tmp");
  WriteBytes(path, "old");
  // A child with a one-byte file-size limit: the write fails part of the way.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1, 1};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(SaveFile(path, "new content") ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail";
  EXPECT_EQ(ReadBytes(path), "old");
  EXPECT_EQ(dir.List(), Vector<String>{"filter.tmp"});
}
