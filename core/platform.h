// What the core layer needs of the operating system. Each platform has one
// file implementing all of it: platform_posix.cpp, platform_windows.cpp.
#ifndef CORE_PLATFORM_H
#define CORE_PLATFORM_H

#include <cstddef>
#include <string_view>
#include <utility>

#include "core/file.h"
#include "core/string.h"

namespace platform {

// Process-wide settings made once at start-up.
void Init();

String ExecutablePath();

// Every byte of the file; see LoadFile.
LoadResult ReadWholeFile(const String& path, String& data);

// Names of the entries in `dir` whose name ends with `suffix`, sorted.
Vector<String> ListFiles(const String& dir, std::string_view suffix);

Vector<std::pair<String, String>> EnvironmentVariables();

// The user running the process, for the log header ("" when unknown).
String UserName();

// Local date and time as "YYYY-MM-DD HH:MM:SS".
String LocalTimeText();

void WriteStdErr(std::string_view bytes);

// Creates or truncates the file and writes `bytes`; used for the log only.
void WriteNewFile(const String& path, std::string_view bytes);

// The steps of FileReplacer. BeginReplace returns null when the target may
// not be replaced or no temporary file can be made. DeleteReplace closes the
// temporary file and removes it unless CommitReplace put it in place.
ReplaceState* BeginReplace(const String& path);
bool WriteReplace(ReplaceState& state, const char* data, std::size_t size);
bool CommitReplace(ReplaceState& state);
void DeleteReplace(ReplaceState* state);

}  // namespace platform

#endif  // CORE_PLATFORM_H
