// The core layer's operating-system calls on Windows. Paths and names are
// UTF-8 Strings, converted to UTF-16 for the wide Windows calls; the content
// of a file is bytes and is never converted.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/app.h"
#include "core/platform.h"

namespace platform {

namespace {

// Another process may hold a file open for a moment (a virus scanner, an
// indexer). Such an open is tried again a few times, briefly: a file that
// stays held is left alone, never waited on.
constexpr int kShareTries = 3;
constexpr DWORD kShareRetryMs = 20;

std::wstring Wide(std::string_view text) {
  std::wstring out;
  if (text.empty()) return out;
  int size = static_cast<int>(text.size());
  int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  out.resize(static_cast<std::size_t>(n));
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
  return out;
}

String Narrow(std::wstring_view text) {
  String out;
  if (text.empty()) return out;
  int size = static_cast<int>(text.size());
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n));
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool IsHeld(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Closes the handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

HANDLE OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  for (int attempt = 1;; ++attempt) {
    HANDLE h = ::CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (h != INVALID_HANDLE_VALUE || attempt == kShareTries || !IsHeld(::GetLastError())) return h;
    ::Sleep(kShareRetryMs);
  }
}

bool WriteAll(HANDLE h, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
    DWORD written = 0;
    if (!::WriteFile(h, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// The file a symbolic link or junction at `path` finally names, or "" when
// that cannot be found.
std::wstring FinalPath(const std::wstring& path) {
  Handle h(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return std::wstring();
  std::wstring out(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetFinalPathNameByHandleW(h.get(), out.data(), static_cast<DWORD>(out.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return std::wstring();
    if (n < out.size()) {
      out.resize(n);
      return out;
    }
    out.resize(n);
  }
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(), [](char a, char b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

}  // namespace

void Init() {
  // A path on a drive without a medium fails instead of asking the user.
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS);
}

String ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return String();
    if (n < path.size()) {  // a full buffer means the path was cut short
      path.resize(n);
      return Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

LoadResult ReadWholeFile(const String& path, String& data) {
  std::wstring wpath = Wide(path);
  DWORD attrs = ::GetFileAttributesW(wpath.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES)
    return IsMissing(::GetLastError()) ? LoadResult::kMissing : LoadResult::kFailed;
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) return LoadResult::kMissing;
  Handle file(OpenFile(wpath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN));
  if (!file.valid()) return IsMissing(::GetLastError()) ? LoadResult::kMissing : LoadResult::kFailed;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.get(), &size) || static_cast<unsigned long long>(size.QuadPart) >= data.max_size())
    return LoadResult::kFailed;
  try {
    RecoverableAllocation recoverable;
    std::size_t expected = static_cast<std::size_t>(size.QuadPart);
    data.resize(expected + 1);  // one spare byte shows whether the file grew
    std::size_t got = 0;
    for (;;) {
      if (got == data.size()) data.resize(data.size() * 2);
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - got, 1 << 30));
      DWORD n = 0;
      if (!::ReadFile(file.get(), data.data() + got, chunk, &n, nullptr)) return LoadResult::kFailed;
      if (n == 0) {
        // Fewer bytes than the file held when opened: it was cut short under
        // us, so what was read is not the file.
        if (got < expected) return LoadResult::kFailed;
        data.resize(got);
        return LoadResult::kOk;
      }
      got += n;
    }
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {  // grew past what a String can hold
  }
  return LoadResult::kFailed;
}

Vector<String> ListFiles(const String& dir, std::string_view suffix) {
  Vector<String> names;
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW(Wide(AppendFileName(dir, "*")).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    String name = Narrow(found.cFileName);
    // Names compare without case, as the file system compares them.
    if (name.size() > suffix.size() && EndsWithIgnoringCase(name, suffix)) names.push_back(name);
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

Vector<std::pair<String, String>> EnvironmentVariables() {
  Vector<std::pair<String, String>> env;
  wchar_t* block = ::GetEnvironmentStringsW();
  if (!block) return env;
  for (const wchar_t* e = block; *e; e += std::wstring_view(e).size() + 1) {
    std::wstring_view var(e);
    std::size_t eq = var.find(L'=', 1);  // hidden names such as "=C:" start with one
    if (eq != std::wstring_view::npos) env.emplace_back(Narrow(var.substr(0, eq)), Narrow(var.substr(eq + 1)));
  }
  ::FreeEnvironmentStringsW(block);
  return env;
}

String UserName() {
  DWORD size = 0;
  ::GetUserNameW(nullptr, &size);
  if (size == 0) return String();
  std::wstring name(size, L'\0');
  if (!::GetUserNameW(name.data(), &size)) return String();
  name.resize(size > 0 ? size - 1 : 0);  // the count includes the terminating zero
  return Narrow(name);
}

String LocalTimeText() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
  return text;
}

void WriteStdErr(std::string_view bytes) {
  HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  if (err && err != INVALID_HANDLE_VALUE) WriteAll(err, bytes.data(), bytes.size());
}

void WriteNewFile(const String& path, std::string_view bytes) {
  Handle file(::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.valid()) WriteAll(file.get(), bytes.data(), bytes.size());
}

}  // namespace platform

struct ReplaceState {
  std::wstring target;  // the file that gets the new content (links resolved)
  std::wstring temp;    // the temporary file beside it, once created
  HANDLE file = INVALID_HANDLE_VALUE;
  bool committed = false;
};

namespace platform {

ReplaceState* BeginReplace(const String& path) {
  auto state = std::make_unique<ReplaceState>();
  state->target = Wide(path);

  DWORD attrs = ::GetFileAttributesW(state->target.c_str());
  bool exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (!exists && !IsMissing(::GetLastError())) return nullptr;
  if (exists && (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // A link stays; the file it names gets the new content.
    state->target = FinalPath(state->target);
    if (state->target.empty()) return nullptr;
    attrs = ::GetFileAttributesW(state->target.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) return nullptr;
  }
  if (exists) {
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return nullptr;
    // The rename would bypass the file's own write protection: honour it.
    // The attribute is checked here as well, since an administrator's (or
    // Wine's root) open for writing succeeds on a read-only file.
    if (attrs & FILE_ATTRIBUTE_READONLY) return nullptr;
    HANDLE probe = OpenFile(state->target, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            OPEN_EXISTING);
    if (probe == INVALID_HANDLE_VALUE) return nullptr;
    ::CloseHandle(probe);
  }

  // The new file keeps the old one's attributes.
  DWORD keep = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  DWORD new_attrs = exists && (attrs & keep) ? attrs & keep : FILE_ATTRIBUTE_NORMAL;

  String target = Narrow(state->target);
  String dir = GetFileDirectory(target);
  String name = target.substr(target.find_last_of("/\\") + 1);
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  unsigned long unique = static_cast<unsigned long>(now.LowPart) ^ (::GetCurrentProcessId() << 16);
  // A name left by a crashed run is skipped, never reused.
  for (int attempt = 0; attempt < 100; ++attempt, ++unique) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08lx", unique);
    std::wstring temp = Wide(AppendFileName(dir, "." + name + suffix));
    state->file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, new_attrs,
                                nullptr);
    if (state->file != INVALID_HANDLE_VALUE) {
      state->temp = temp;
      return state.release();
    }
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return nullptr;
  }
  return nullptr;
}

bool WriteReplace(ReplaceState& state, const char* data, std::size_t size) {
  return WriteAll(state.file, data, size);
}

bool CommitReplace(ReplaceState& state) {
  bool ok = ::FlushFileBuffers(state.file) != 0;
  ok = ::CloseHandle(state.file) != 0 && ok;
  state.file = INVALID_HANDLE_VALUE;
  if (!ok) return false;
  // Made read-only (or replaced by a directory) since the start: stays.
  DWORD attrs = ::GetFileAttributesW(state.target.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  // One rename, never a copy: the old file stays whole until it is replaced.
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExW(state.temp.c_str(), state.target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      state.committed = true;
      return true;
    }
    DWORD error = ::GetLastError();
    if (attempt == kShareTries || (!IsHeld(error) && error != ERROR_ACCESS_DENIED)) return false;
    ::Sleep(kShareRetryMs);
  }
}

void DeleteReplace(ReplaceState* state) {
  if (!state) return;
  if (state->file != INVALID_HANDLE_VALUE) ::CloseHandle(state->file);
  if (!state->committed && !state->temp.empty()) ::DeleteFileW(state->temp.c_str());
  delete state;
}

}  // namespace platform
