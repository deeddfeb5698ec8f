/*
 * Holds the process-wide state that start-up fills and the accessors read: arguments, environment,
 * language, exit code and running flag. AppInit comes first: it installs the out-of-memory
 * handler, which aborts through Panic unless a RecoverableAllocation lives, and loads translations
 * only when the executable's path is known. AppExecute then runs the routine and turns an Exc into
 * Panic, which logs beside the executable, writes standard error and aborts.
 */
#include "core/app.h"

#include <cstdlib>
#include <new>

#include "core/file.h"
#include "core/platform.h"
#include "core/translation.h"

namespace {
Vector<String> g_args;
Vector<std::pair<String, String>> g_env;
String g_language;
int g_exit_code = 0;
bool g_running = false;
// True only while a RecoverableAllocation lives; each guard restores the earlier value, so guards
// can nest.
bool g_recoverable_allocation = false;

void OutOfMemory() {
  if (g_recoverable_allocation) throw std::bad_alloc();
  Panic("Out of memory!");
}
}  // namespace

void AppInit(int argc, const char* const* argv) {
  platform::Init();
  std::set_new_handler(OutOfMemory);
  g_language = "enUS";
  // With argc of 0 the range is empty; otherwise the program's name is skipped.
  g_args.assign(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  g_env = platform::EnvironmentVariables();
  // With the executable's path unknown its directory is too: then no file
  // is read or written, rather than one in the working directory.
  String exe = GetExeFilePath();
  String dir = GetFileDirectory(exe);
  if (!exe.empty()) LoadTranslationFiles(dir);
  for (std::size_t i = 0; i < g_args.size(); ++i) {
    if (g_args[i] == "--export-tr") {
      if (!exe.empty()) ExportTranslations(dir, i + 1 < g_args.size() ? g_args[i + 1] : String());
      std::exit(0);
    }
  }
  g_running = true;
}

void AppExecute(void (*routine)()) {
  try {
    routine();
  } catch (const ExitExc&) {
  } catch (const Exc& e) {
    Panic(e.GetMessage());
  }
}

void AppExit() { g_running = false; }
int GetExitCode() { return g_exit_code; }
void SetExitCode(int code) { g_exit_code = code; }
bool IsMainRunning() { return g_running; }
const Vector<String>& CommandLine() { return g_args; }
const Vector<std::pair<String, String>>& Environment() { return g_env; }
const String& GetCurrentLanguage() { return g_language; }

void Panic(const String& message) {
  static bool panicking = false;
  // A panic raised during the log step aborts at once instead of recursing.
  if (panicking) std::abort();
  panicking = true;
  std::set_new_handler(nullptr);
  String exe = GetExeFilePath();
  String log = "* " + exe + " " + platform::LocalTimeText() + ", user: " + platform::UserName() +
               "\n****************** PANIC: " + message + "\n";
  if (!exe.empty()) platform::WriteNewFile(ForceExt(exe, ".log"), log);
  platform::WriteStdErr(message + "\n");
  std::abort();
}

RecoverableAllocation::RecoverableAllocation() : was_(g_recoverable_allocation) {
  g_recoverable_allocation = true;
}

RecoverableAllocation::~RecoverableAllocation() { g_recoverable_allocation = was_; }
