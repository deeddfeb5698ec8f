// File behaviour that only POSIX systems have: /proc, permission bits,
// symbolic links, file-size limits.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "core/file.h"
#include "test_util.h"

namespace fs = std::filesystem;

TEST(FileTest, ExeFilePathIsTheFileBehindProcSelfExe) {
  String exe = GetExeFilePath();
  // fs::equivalent compares the files themselves, so a differently spelled path to the same binary
  // still matches.
  EXPECT_TRUE(fs::equivalent(exe, "/proc/self/exe")) << exe;
  EXPECT_EQ(exe[0], '/');
}

TEST(FileTest, LoadFileReadsFilesWithoutAKnownSize) {
  String data;
  // Files under /proc report a size of zero, so LoadFile must read to the end rather than trust
  // the size.
  ASSERT_EQ(LoadFile("/proc/self/status", data), LoadResult::kOk);
  EXPECT_NE(data.find("Name:"), String::npos);
}

TEST(FileTest, SaveFileCreatesAMissingFileWithDefaultPermissions) {
  TempDir dir;
  // With umask 022, a new file gets 0666 & ~022 = 0644.
  mode_t mask = ::umask(022);
  ASSERT_TRUE(SaveFile(dir.Path("new"), "x"));
  ::umask(mask);
  EXPECT_EQ(ReadBytes(dir.Path("new")), "x");
  EXPECT_EQ(fs::status(dir.Path("new")).permissions(), fs::perms(0644));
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
  // The relative target is resolved from the link's directory, naming real/data.
  fs::create_symlink("real/data", dir.Path("filter.tmp"));
  ASSERT_TRUE(SaveFile(dir.Path("filter.tmp"), "new"));
  EXPECT_TRUE(fs::is_symlink(dir.Path("filter.tmp")));
  EXPECT_EQ(ReadBytes(dir.Path("real/data")), "new");
  // Only the link and the directory remain: no temporary file is left beside the link.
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
  // The partly written temporary file is gone as well.
  EXPECT_EQ(dir.List(), Vector<String>{"filter.tmp"});
}
