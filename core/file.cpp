#include "core/file.h"

#include <cstring>

#include "core/platform.h"

namespace {
constexpr std::size_t kBufferSize = 1 << 16;

bool IsSeparator(char c) {
  return c == '/' || c == kPathSeparator;
}
}  // namespace

String GetExeFilePath() {
  // Asked at start-up and again by the routine: read from the system once.
  static const String path = platform::ExecutablePath();
  return path;
}

String GetFileDirectory(std::string_view path) {
  std::size_t i = path.size();
  while (i > 0 && !IsSeparator(path[i - 1])) --i;
  if (i == 0) return String();
  std::size_t end = i - 1;
  // Keep the separator of a root such as "/" or "C:\".
  if (end == 0 || (end == 2 && path[1] == ':')) end++;
  return String(path.substr(0, end));
}

String AppendFileName(std::string_view dir, std::string_view name) {
  String out(dir);
  if (!out.empty() && !IsSeparator(out.back())) out += kPathSeparator;
  return out.append(name);
}

String ForceExt(std::string_view path, std::string_view ext) {
  std::size_t name = path.size();
  while (name > 0 && !IsSeparator(path[name - 1])) --name;
  std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < name) dot = path.size();
  return String(path.substr(0, dot)).append(ext);
}

LoadResult LoadFile(const String& path, String& data) {
  data.clear();
  LoadResult r = platform::ReadWholeFile(path, data);
  if (r != LoadResult::kOk) String().swap(data);
  return r;
}

void ReplaceStateDeleter::operator()(ReplaceState* s) const {
  platform::DeleteReplace(s);
}

FileReplacer::FileReplacer(const String& path) : buffer_(new char[kBufferSize]) {
  // The buffer comes first: from the temporary file's creation to its rename
  // nothing is allocated, so running out of memory, which is fatal and
  // unwinds nothing, cannot leave the temporary file behind. It is left
  // uninitialised: a small output touches only the pages it fills.
  state_.reset(platform::BeginReplace(path));
}

FileReplacer::~FileReplacer() = default;

void FileReplacer::Put(std::string_view bytes) {
  if (!state_) return;
  // Most pieces are a few bytes: copy them into the buffer's free space.
  if (bytes.size() <= kBufferSize - used_) {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  if (!Flush()) return;
  if (bytes.size() < kBufferSize) {
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
  } else if (!platform::WriteReplace(*state_, bytes.data(), bytes.size())) {
    state_.reset();
  }
}

bool FileReplacer::Flush() {
  if (used_ > 0 && !platform::WriteReplace(*state_, buffer_.get(), used_)) {
    state_.reset();
    return false;
  }
  used_ = 0;
  return true;
}

bool FileReplacer::Commit() {
  if (!state_ || !Flush()) return false;
  bool ok = platform::CommitReplace(*state_);
  state_.reset();
  return ok;
}

bool SaveFile(const String& path, std::string_view data) {
  FileReplacer out(path);
  out.Put(data);
  return out.Commit();
}
