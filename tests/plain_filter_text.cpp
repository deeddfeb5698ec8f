/*
 * Converts name:value lines into a line of quoted names and a line of quoted values: blank input
 * gives nothing, the three words are deleted, tabs become colons, text from the first zero byte on
 * is dropped, and lines with no colon, or one at the start, are skipped.
 */
#include "plain_filter_text.h"

#include <vector>

namespace {

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && Blank(s[b])) b++;
  while (e > b && Blank(s[e - 1])) e--;
  return s.substr(b, e - b);
}

std::string ReplaceAll(const std::string& s, const std::string& what, const std::string& with) {
  std::string out;
  std::size_t from = 0, at;
  while ((at = s.find(what, from)) != std::string::npos) {
    out += s.substr(from, at - from) + with;
    from = at + what.size();
  }
  return out + s.substr(from);
}

std::vector<std::string> SplitAt(const std::string& s, char delim, bool keep_empty) {
  std::string text = s.substr(0, s.find('\0'));
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text + delim) {
    if (c != delim) {
      piece += c;
      continue;
    }
    if (keep_empty || !piece.empty()) pieces.push_back(piece);
    piece.clear();
  }
  return pieces;
}

}  // namespace

std::string PlainConvertFilterText(const std::string& input) {
  if (Trim(input).empty()) return "";
  std::string text = input;
  for (const char* word : {"Tenant", "Landlord", "Location"}) text = ReplaceAll(text, word, "");
  text = ReplaceAll(text, "\t", ":");
  std::vector<std::string> lines = SplitAt(text, '\n', false);
  std::string names, values;
  for (std::size_t i = 0; i < lines.size(); i++) {
    std::size_t colon = lines[i].find(':');
    if (colon == std::string::npos || colon == 0) continue;
    // Only the first two pieces count: "k ::v" splits into "k ", "" and "v", so its value is
    // empty.
    std::vector<std::string> pieces = SplitAt(lines[i], ':', true);
    // The comma follows the line index, not the count of kept pairs: for the text x, line feed,
    // A:1, the first line is skipped and both output lines begin with a comma.
    std::string separator = i == 0 ? "" : ",";
    names += separator + "\"" + Trim(pieces[0]) + "\"";
    values += separator + "\"" + Trim(pieces[1]) + "\"";
  }
  return names + "\n" + values + "\n";
}
