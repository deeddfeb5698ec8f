#include "app/filter_text.h"

#include <cstring>

using namespace std::literals;

namespace {

// Goes through the lines once, appending each labelled line's name entry to
// the name line (put to `out` at once) and its value entry to the value line.
// Lines are the text's non-empty pieces between line feeds, up to its first
// zero byte. A line yields a pair when it holds a colon that is not its first
// byte: the name before it, the value up to the next colon, both trimmed. The
// entries from line 0 have no separator, every other one a leading comma.
//
// The value line is gathered in the text's own bytes, from its start, and its
// length returned. It never overtakes the line being read: an entry is at
// most one byte longer than its line (a comma and two quotes in place of a
// name of at least one byte and the colon), and line 0's entry has no comma
// while its line feed is one byte more read. The name is put out before its
// bytes can be overwritten.
std::size_t PutNamesGatherValues(String& text, OutStream& out) {
  char* value_line = text.data();
  std::size_t size = 0;
  bool first_line = true;
  ForEachPiece(text, '\n', false, [&](std::string_view line) {
    std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon != 0) {
      std::string_view separator = first_line ? ""sv : ","sv;
      std::string_view value = line.substr(colon + 1);
      value = TrimBoth(value.substr(0, value.find(':')));
      out.Put(separator);
      out.Put("\""sv);
      out.Put(TrimBoth(line.substr(0, colon)));
      out.Put("\""sv);
      char* entry = value_line + size;
      std::memmove(entry + separator.size() + 1, value.data(), value.size());
      std::memcpy(entry, separator.data(), separator.size());
      entry[separator.size()] = '"';
      entry[separator.size() + 1 + value.size()] = '"';
      size += separator.size() + value.size() + 2;
    }
    first_line = false;
  });
  return size;
}

}  // namespace

void ConvertFilterText(String& text, OutStream& out) {
  if (TrimBoth(text).empty()) return;
  Replace(text, "Tenant", "");
  Replace(text, "Landlord", "");
  Replace(text, "Location", "");
  Replace(text, "\t", ":");
  std::size_t value_line = PutNamesGatherValues(text, out);
  out.Put("\n"sv);
  out.Put(std::string_view(text.data(), value_line));
  out.Put("\n"sv);
}

String ConvertFilterText(String text) {
  StringOutStream out;
  ConvertFilterText(text, out);
  return out.GetResult();
}
