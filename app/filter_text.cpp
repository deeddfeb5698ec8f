#include "app/filter_text.h"

namespace {

// Puts one entry per labelled line: its name (piece 0) or its value (piece 1),
// trimmed and quoted. Lines are the text's non-empty pieces between line
// feeds, up to its first zero byte. A line yields an entry when it holds a
// colon that is not its first byte; the value ends at the second colon. The
// entry from line 0 has no separator, every other one a leading comma.
void PutEntries(std::string_view text, int piece, OutStream& out) {
  bool first_line = true;
  ForEachPiece(text, '\n', false, [&](std::string_view line) {
    std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon != 0) {
      std::string_view entry = line.substr(0, colon);
      if (piece == 1) {
        entry = line.substr(colon + 1);
        entry = entry.substr(0, entry.find(':'));
      }
      out.Put(first_line ? "\"" : ",\"");
      out.Put(TrimBoth(entry));
      out.Put("\"");
    }
    first_line = false;
  });
}

}  // namespace

void ConvertFilterText(String& text, OutStream& out) {
  if (TrimBoth(text).empty()) return;
  Replace(text, "Tenant", "");
  Replace(text, "Landlord", "");
  Replace(text, "Location", "");
  Replace(text, "\t", ":");
  PutEntries(text, 0, out);
  out.Put("\n");
  PutEntries(text, 1, out);
  out.Put("\n");
}

String ConvertFilterText(String text) {
  StringOutStream out;
  ConvertFilterText(text, out);
  return out.GetResult();
}
