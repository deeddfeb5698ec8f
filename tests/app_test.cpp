/*
 * Tests start-up, the AppExecute guard and fatal-error handling. g_steps counts the routines that
 * ran. The death tests check both what reaches standard error and the log written beside the
 * executable.
 */
#include "core/app.h"

#include <gtest/gtest.h>

#include <new>
#include <regex>
#include <stdexcept>

#include "core/file.h"
#include "test_util.h"

namespace {
int g_steps = 0;
void EndsQuietly() {
  ++g_steps;
  throw ExitExc();
}
void Completes() { ++g_steps; }
void ThrowsOther() { throw std::runtime_error("other"); }
void ThrowsExc() { throw Exc("broken \"thing\""); }
char* volatile g_block = nullptr;  // keeps the allocation from being optimised away
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ADDRESS_SANITIZER)
// AddressSanitizer's operator new reports a failed allocation itself and
// never calls the new handler, so here the handler is called as a failing
// operator new calls it.
void RunsOutOfMemory() {
  std::new_handler handler = std::get_new_handler();
  ASSERT_NE(handler, nullptr);
  handler();
}
#else
void RunsOutOfMemory() {
  // A request of 2^50 bytes is meant to fail, so operator new calls the installed new handler.
  g_block = new char[std::size_t(1) << 50];
  delete[] g_block;
}
#endif
}  // namespace

TEST(AppTest, StartUpKeepsArgumentsAfterTheProgramName) {
  const char* argv[] = {"prog", "a", "--export-trx", "b c"};
  AppInit(4, argv);
  // argv[0] is dropped, and "b c" stays one argument.
  EXPECT_EQ(CommandLine(), (Vector<String>{"a", "--export-trx", "b c"}));
  EXPECT_TRUE(IsMainRunning());
  EXPECT_EQ(GetCurrentLanguage(), "enUS");
  EXPECT_FALSE(Environment().empty());
  EXPECT_EQ(GetExitCode(), 0);
  AppExit();
  EXPECT_FALSE(IsMainRunning());
}

TEST(AppTest, GuardRunsTheRoutineAndEndsQuietlyOnExitExc) {
  g_steps = 0;
  AppExecute(Completes);
  AppExecute(EndsQuietly);
  // Both routines ran, and the ExitExc did not escape AppExecute.
  EXPECT_EQ(g_steps, 2);
}

TEST(AppTest, GuardLetsOtherExceptionsPass) {
  EXPECT_THROW(AppExecute(ThrowsOther), std::runtime_error);
}

TEST(AppTest, ExcGoesToTheFatalErrorHandler) {
  String log = ForceExt(GetExeFilePath(), ".log");
  std::remove(log.c_str());
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The anchors demand exactly the message and one newline on standard error.
  EXPECT_DEATH(AppExecute(ThrowsExc), "^broken \"thing\"\n$");
  String text = ReadBytes(log);
  std::remove(log.c_str());
  // The log starts with "* ", the executable path and a space.
  EXPECT_EQ(text.rfind("* " + GetExeFilePath() + " ", 0), 0u) << text;
  EXPECT_NE(text.find("\n****************** PANIC: broken \"thing\"\n"), String::npos) << text;
  // The header's local time and user name, as the platform gives them.
  String header = text.substr(0, text.find('\n'));
  // The header must end in a byte that is neither blank nor NUL, so an empty user name or one
  // keeping its terminating zero does not match.
  EXPECT_TRUE(std::regex_match(header, std::regex(R"(\* .+ \d{4}-\d\d-\d\d \d\d:\d\d:\d\d, user: [^\x00]*[^\s\x00])")))
      << header;
}

TEST(AppTest, RunningOutOfMemoryIsFatal) {
  const char* argv[] = {"prog"};
  AppInit(1, argv);
  String log = ForceExt(GetExeFilePath(), ".log");
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(RunsOutOfMemory(), "Out of memory");
  std::remove(log.c_str());
  {
    // While a RecoverableAllocation lives, the same failure throws std::bad_alloc instead of
    // ending the process.
    RecoverableAllocation recoverable;
    EXPECT_THROW(RunsOutOfMemory(), std::bad_alloc);
  }
  AppExit();
}
