// Files and paths: whole-file read, safe whole-file replace, the running
// executable's path.
#ifndef CORE_FILE_H
#define CORE_FILE_H

#include <memory>
#include <string_view>

#include "core/stream.h"
#include "core/string.h"

// The path separator of the platform.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Full path of the running executable file.
String GetExeFilePath();

// The directory that holds the file `path` names, without a trailing
// separator (a root keeps its own).
String GetFileDirectory(std::string_view path);

// `dir`, one separator unless `dir` already ends with one, then `name`.
String AppendFileName(std::string_view dir, std::string_view name);

// `path` with the extension of its file name replaced by `ext` (appended
// when the name has none). `ext` includes its dot.
String ForceExt(std::string_view path, std::string_view ext);

enum class LoadResult {
  kOk,       // every byte was read
  kMissing,  // no such file, or a directory stands at the path
  kFailed,   // the file exists but could not be opened or read to its end
};

// Reads every byte of the file, unchanged. `data` is empty unless kOk.
LoadResult LoadFile(const String& path, String& data);

// Writes a new version of a file without ever leaving it half-written: the
// bytes go to a fresh temporary file in the same directory, which Commit
// flushes to disk and then renames over the target in one step. A target
// that this process may not write, or a directory at the path, is left as it
// is. A symbolic link stays and its target gets the new content. Until
// Commit succeeds the old file stays untouched; a failed or abandoned write
// leaves no temporary file behind.
struct ReplaceState;  // the platform's open temporary file and target
struct ReplaceStateDeleter {
  void operator()(ReplaceState* s) const;
};

class FileReplacer : public OutStream {
 public:
  explicit FileReplacer(const String& path);
  ~FileReplacer() override;  // abandons an uncommitted write

  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // Buffered; after a failure further bytes are dropped and Commit fails.
  void Put(std::string_view bytes) override;

  // Puts the new file in place. False when any step failed; the old file
  // then keeps its content (or stays absent).
  bool Commit();

 private:
  bool Flush();

  std::unique_ptr<ReplaceState, ReplaceStateDeleter> state_;  // null once failed or done
  std::unique_ptr<char[]> buffer_;  // its first used_ bytes wait to be written
  std::size_t used_ = 0;
};

// Replaces the file's content with `data` as FileReplacer does.
bool SaveFile(const String& path, std::string_view data);

#endif  // CORE_FILE_H
