// The core layer's operating-system calls on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <new>

#include "core/app.h"
#include "core/platform.h"

extern char** environ;

namespace platform {

namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, std::min<std::size_t>(size, 1 << 30));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool SyncDirectory(const String& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Asks for huge pages behind the buffer of `s` when it is large enough to
// use them. A large text is swept several times; huge pages cut the page
// faults of filling it and the TLB misses of every sweep. Only a hint: the
// kernel may ignore it. Call it before the buffer is first written.
void AdviseHugePages(String& s) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t(1) << 21;
  std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(s.data()) + kHugePage - 1) & ~(kHugePage - 1);
  std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(s.data()) + s.capacity()) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Follows symbolic links at `path` to the file they name, which need not
// exist. Gives up (returns `path`) on a loop.
String ResolveLinks(String path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    String target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(n));
    path = target[0] == '/' ? target : AppendFileName(GetFileDirectory(path), target);
  }
  return path;
}

}  // namespace

void Init() {
  // A file-size limit then fails the write with EFBIG, which the write path
  // handles, instead of killing the process with a temporary file left over.
  ::signal(SIGXFSZ, SIG_IGN);
}

String ExecutablePath() {
  String path(PATH_MAX, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return String();
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

LoadResult ReadWholeFile(const String& path, String& data) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? LoadResult::kMissing : LoadResult::kFailed;
  struct stat st;
  LoadResult result = LoadResult::kFailed;
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      result = LoadResult::kMissing;
    } else {
      try {
        RecoverableAllocation recoverable;
        std::size_t size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
        data.reserve(size + 1);  // one spare byte shows whether the file grew
        AdviseHugePages(data);
        data.resize(size + 1);
        std::size_t got = 0;
        for (;;) {
          if (got == data.size()) data.resize(data.size() * 2);
          ssize_t n = ::read(fd, data.data() + got, data.size() - got);
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) break;
          if (n == 0) {
            // Fewer bytes than the file held when opened: it was cut short
            // under us, so what was read is not the file.
            if (got >= size) {
              data.resize(got);
              result = LoadResult::kOk;
            }
            break;
          }
          got += static_cast<std::size_t>(n);
        }
      } catch (const std::bad_alloc&) {
      }
    }
  }
  ::close(fd);
  return result;
}

Vector<String> ListFiles(const String& dir, std::string_view suffix) {
  Vector<String> names;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (struct dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
      names.emplace_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

Vector<std::pair<String, String>> EnvironmentVariables() {
  Vector<std::pair<String, String>> env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view var(*e);
    std::size_t eq = var.find('=');
    if (eq != std::string_view::npos) env.emplace_back(var.substr(0, eq), var.substr(eq + 1));
  }
  return env;
}

String UserName() {
  // From the environment: the password database needs shared libraries that a
  // static executable cannot load.
  for (const char* var : {"USER", "LOGNAME"})
    if (const char* user = std::getenv(var)) return user;
  return "uid " + std::to_string(::geteuid());
}

String LocalTimeText() {
  std::time_t now = std::time(nullptr);
  struct tm tm;
  char text[32] = "";
  if (::localtime_r(&now, &tm)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

void WriteStdErr(std::string_view bytes) {
  WriteAll(STDERR_FILENO, bytes.data(), bytes.size());
}

void WriteNewFile(const String& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  WriteAll(fd, bytes.data(), bytes.size());
  ::close(fd);
}

}  // namespace platform

struct ReplaceState {
  String target;  // the file that gets the new content (links resolved)
  String temp;    // the temporary file beside it
  int fd = -1;
  bool committed = false;
};

namespace platform {

ReplaceState* BeginReplace(const String& path) {
  auto state = std::make_unique<ReplaceState>();
  state->target = ResolveLinks(path);
  const String& target = state->target;

  struct stat st;
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) return nullptr;
    // The rename would bypass the file's own write protection: honour it.
    int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) return nullptr;
    ::close(probe);
  } else if (errno != ENOENT) {
    return nullptr;
  }

  String dir = GetFileDirectory(target);
  String name = target.substr(dir.size() + (dir.empty() || dir.back() == '/' ? 0 : 1));
  state->temp = AppendFileName(dir, "." + name + ".XXXXXX");
  state->fd = ::mkostemp(state->temp.data(), O_CLOEXEC);
  if (state->fd < 0) return nullptr;

  // The new file keeps the old one's permission bits, and its owner when
  // running as root; a new file gets the default ones.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
    if (::geteuid() == 0) {
      if (::fchown(state->fd, st.st_uid, st.st_gid) != 0) {
        DeleteReplace(state.release());
        return nullptr;
      }
    } else {
      // Any other user can keep the group where it is a member of it, so
      // that those sharing the file through its group keep their access.
      (void)::fchown(state->fd, static_cast<uid_t>(-1), st.st_gid);
    }
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(state->fd, mode) != 0) {
    DeleteReplace(state.release());
    return nullptr;
  }
  return state.release();
}

bool WriteReplace(ReplaceState& state, const char* data, std::size_t size) {
  return WriteAll(state.fd, data, size);
}

bool CommitReplace(ReplaceState& state) {
  bool ok = ::fsync(state.fd) == 0;
  ok = ::close(state.fd) == 0 && ok;
  state.fd = -1;
  if (!ok || ::rename(state.temp.c_str(), state.target.c_str()) != 0) return false;
  state.committed = true;
  SyncDirectory(GetFileDirectory(state.target));
  return true;
}

void DeleteReplace(ReplaceState* state) {
  if (!state) return;
  if (state->fd >= 0) ::close(state->fd);
  if (!state->committed) ::unlink(state->temp.c_str());
  delete state;
}

}  // namespace platform
