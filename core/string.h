// Byte strings and the text helpers the tool is built on.
#ifndef CORE_STRING_H
#define CORE_STRING_H

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// A byte string with value semantics. No character set is assumed.
using String = std::string;

// A growable array; Vector<String> is a list of strings.
template <class T>
using Vector = std::vector<T>;

// The six blank bytes: tab, line feed, vertical tab, form feed, carriage
// return and space. No other byte (not NUL, nothing above 0x7F) is blank.
constexpr bool IsBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// `s` without the blanks at its start and at its end.
std::string_view TrimBoth(std::string_view s);

// Offset of the first occurrence of `what` in `s` at or after `from`, or -1.
std::ptrdiff_t Find(std::string_view s, std::string_view what, std::size_t from = 0);

// Replaces every occurrence of `what` in one pass from left to right. The
// search resumes right behind each occurrence, in the text as it stood before
// the pass, so what a replacement joins together is not searched again.
// Works in place when `with` is not longer than `what`.
void Replace(String& s, std::string_view what, std::string_view with);

// `s` up to its first zero byte: the text as a zero-terminated string.
inline std::string_view UpToNul(std::string_view s) {
  const void* nul = s.empty() ? nullptr : std::memchr(s.data(), '\0', s.size());
  return nul ? s.substr(0, static_cast<const char*>(nul) - s.data()) : s;
}

// Calls fn(piece) for each piece of `s` between `delim` bytes, in order. The
// text ends at its first zero byte. With keep_empty every piece is passed, so
// n delimiters give n + 1 pieces; without it every empty piece is dropped.
template <class Fn>
void ForEachPiece(std::string_view s, char delim, bool keep_empty, Fn&& fn) {
  s = UpToNul(s);
  const char* p = s.data();
  const char* end = p + s.size();
  for (;;) {
    // Empty pieces that are dropped are passed over without a search each.
    if (!keep_empty)
      while (p != end && *p == delim) ++p;
    const void* hit = p == end ? nullptr : std::memchr(p, delim, end - p);
    const char* stop = hit ? static_cast<const char*>(hit) : end;
    if (keep_empty || stop != p) fn(std::string_view(p, stop - p));
    if (!hit) return;
    p = stop + 1;
  }
}

// The pieces of `s` between `delim` bytes, as ForEachPiece passes them.
Vector<String> Split(std::string_view s, char delim, bool keep_empty);

// C-style quoting: `"`, `\`, tab, CR and LF become \" \\ \t \r \n, other
// control bytes \xHH; bytes above 0x7F stay as they are. The result carries
// no quotes of its own.
String CEscape(std::string_view s);

// Reverses CEscape (also accepts \0). False on a malformed escape.
bool CUnescape(std::string_view s, String& out);

// Reads a double-quoted, C-escaped text at the start of `s` into `out` and
// moves `s` past its closing quote. False when `s` holds none.
bool TakeCQuoted(std::string_view& s, String& out);

#endif  // CORE_STRING_H
