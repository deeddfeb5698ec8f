/*
 * Byte-string helpers with no character set assumed. Split hands its work to ForEachPiece.
 * TakeCQuoted finds the closing quote by stepping over each backslash and the byte after it, then
 * lets CUnescape judge the escapes, so an escaped quote never ends the text.
 */
#include "core/string.h"

std::string_view TrimBoth(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::ptrdiff_t Find(std::string_view s, std::string_view what, std::size_t from) {
  std::size_t at = s.find(what, from);
  return at == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(at);
}

void Replace(String& s, std::string_view what, std::string_view with) {
  // An empty what would match at every offset without moving from forward, so nothing is replaced.
  if (what.empty()) return;
  if (what.size() == 1 && with.size() == 1) {
    // One byte for another: a plain loop that the compiler makes vector code.
    const char from = what[0], to = with[0];
    for (char& c : s) c = c == from ? to : c;
    return;
  }
  std::size_t at = s.find(what);
  if (at == String::npos) return;
  // A longer with makes the text grow, so it is built in a new String; writing in place would
  // overwrite bytes not yet searched.
  if (with.size() > what.size()) {
    String out;
    std::size_t from = 0;
    for (; at != String::npos; at = s.find(what, from)) {
      out.append(s, from, at - from).append(with);
      from = at + what.size();
    }
    s = out.append(s, from, String::npos);
    return;
  }
  // In place: `w` trails `from`, so nothing unread is overwritten.
  char* d = s.data();
  std::size_t w = at, from = at;
  // Example: s "aXXbXX", what "XX", with "Y". "Y" lands at 1 (w 2, from 3). Then "b" moves from 3
  // to 2 and "Y" lands at 3 (w 4, from 6), giving "aYbY".
  for (; at != String::npos; at = s.find(what, from)) {
    std::memmove(d + w, d + from, at - from);
    w += at - from;
    std::memcpy(d + w, with.data(), with.size());
    w += with.size();
    from = at + what.size();
  }
  std::memmove(d + w, d + from, s.size() - from);
  s.resize(w + s.size() - from);
}

Vector<String> Split(std::string_view s, char delim, bool keep_empty) {
  Vector<String> pieces;
  ForEachPiece(s, delim, keep_empty, [&](std::string_view p) { pieces.emplace_back(p); });
  return pieces;
}

String CEscape(std::string_view s) {
  static const char hex[] = "0123456789ABCDEF";
  String out;
  out.reserve(s.size());
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        // NUL, the other unnamed control bytes and DEL become \xHH, e.g. byte 0x1B gives "\x1B".
        if (u < 0x20 || u == 0x7F) {
          out += "\\x";
          out += hex[u >> 4];
          out += hex[u & 15];
        } else {
          out += c;
        }
    }
  }
  return out;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool CUnescape(std::string_view s, String& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case '0': out += '\0'; break;
      case 'x': {
        int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
        int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
        // \x needs two hex digits: "\x41" gives byte 65, while "\x4" at the end fails.
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return true;
}

bool TakeCQuoted(std::string_view& s, String& out) {
  if (s.empty() || s[0] != '"') return false;
  std::size_t i = 1;
  while (i < s.size() && s[i] != '"') i += s[i] == '\\' ? 2 : 1;
  // A backslash stepping over the last byte leaves i at size + 1, hence >=; either way no closing
  // quote was found. Example: "a\"b" x stops at offset 5, out gets a"b and s keeps " x".
  if (i >= s.size() || !CUnescape(s.substr(1, i - 1), out)) return false;
  s.remove_prefix(i + 1);
  return true;
}
