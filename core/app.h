// Application start-up, the guard around the program's routine, the exit
// step and the fatal-error handler.
#ifndef CORE_APP_H
#define CORE_APP_H

#include <exception>
#include <utility>

#include "core/string.h"

// An error that ends the program through the fatal-error handler.
class Exc : public std::exception {
 public:
  explicit Exc(String message) : message_(std::move(message)) {}
  const String& GetMessage() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  String message_;
};

// Thrown to end the program's routine quietly.
struct ExitExc {};

// Sets the process up: language English (United States), the argument list
// (every argument after the program's name), a copy of the environment, the
// translation files ("*.tr") beside the executable, and the "--export-tr"
// switch, which writes the translation tables beside the executable and ends
// the process with exit code 0. Otherwise sets the running flag and returns.
void AppInit(int argc, const char* const* argv);

// Runs `routine` inside the guard: ExitExc ends it quietly, an Exc goes to
// the fatal-error handler, any other exception passes through.
void AppExecute(void (*routine)());

// Clears the running flag.
void AppExit();

int GetExitCode();
void SetExitCode(int code);
bool IsMainRunning();

const Vector<String>& CommandLine();
const Vector<std::pair<String, String>>& Environment();
const String& GetCurrentLanguage();  // e.g. "enUS"

// The fatal-error handler: writes the log beside the executable (its path
// with the extension replaced by ".log", created afresh), the message and a
// line feed to standard error, then aborts. Running out of memory ends here.
[[noreturn]] void Panic(const String& message);

// While one of these lives, running out of memory throws std::bad_alloc
// instead of calling Panic, for a caller that can recover.
class RecoverableAllocation {
 public:
  RecoverableAllocation();
  ~RecoverableAllocation();
  RecoverableAllocation(const RecoverableAllocation&) = delete;
  RecoverableAllocation& operator=(const RecoverableAllocation&) = delete;

 private:
  bool was_;
};

#endif  // CORE_APP_H
