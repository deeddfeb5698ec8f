// libFuzzer target for the text conversion. Every input is held to the
// properties the output must have, not just "no crash", and the result is
// compared byte for byte with the plain step-by-step implementation.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/filter_text.h"
#include "plain_filter_text.h"

namespace {

String g_input;  // the input under test, for the report

void Require(bool ok, const char* property, const String& output) {
  if (ok) return;
  std::fprintf(stderr, "Broken: %s\n  input:  \"%s\"\n  output: \"%s\"\n", property,
               CEscape(g_input).c_str(), CEscape(output).c_str());
  std::abort();
}

bool IsBlankByte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsBlankText(std::string_view s) {
  return std::all_of(s.begin(), s.end(), IsBlankByte);
}

// `s` with every double quote and comma turned into '#', a byte that no
// step of the conversion treats specially.
String MaskQuotesAndCommas(String s) {
  std::replace(s.begin(), s.end(), '"', '#');
  std::replace(s.begin(), s.end(), ',', '#');
  return s;
}

struct Entries {
  int count = 0;
  bool comma_first = false;  // the first entry has a comma in front
};

// Reads one output line whose names or values hold no double quote or
// comma, so that every one of those is structure: entries "x", each with a
// comma in front except, at most, the first. False when the line is not
// such a list or an entry is not trimmed.
bool ReadEntries(std::string_view line, Entries& e) {
  std::size_t i = 0;
  while (i < line.size()) {
    bool comma = line[i] == ',';
    if (comma) ++i;
    if (e.count == 0) e.comma_first = comma;
    else if (!comma) return false;
    if (i >= line.size() || line[i] != '"') return false;
    std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) return false;
    std::string_view entry = line.substr(i + 1, close - i - 1);
    if (entry.find(',') != std::string_view::npos) return false;
    if (!entry.empty() && (IsBlankByte(entry.front()) || IsBlankByte(entry.back()))) return false;
    ++e.count;
    i = close + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  g_input.assign(reinterpret_cast<const char*>(data), size);
  const String output = ConvertFilterText(g_input);

  Require(output == PlainConvertFilterText(g_input), "same bytes as the plain implementation",
          output);

  if (IsBlankText(g_input)) {
    Require(output.empty(), "blank input gives zero bytes", output);
    return 0;
  }
  Require(!output.empty(), "only blank input gives zero bytes", output);

  std::size_t end_of_names = output.find('\n');
  Require(end_of_names != String::npos && output.back() == '\n' &&
              std::count(output.begin(), output.end(), '\n') == 2,
          "exactly two lines, each ended by a line feed", output);
  Require(output.find_first_of(std::string_view(":\t\0", 3)) == String::npos,
          "no colon, tab or zero byte in the output", output);

  // Names and values are copied unescaped, so their own quotes and commas
  // hide the structure. The same text with those masked must convert to the
  // same bytes, masked; its output can then be read entry by entry.
  const String masked = ConvertFilterText(MaskQuotesAndCommas(g_input));
  Require(MaskQuotesAndCommas(output) == MaskQuotesAndCommas(masked),
          "quotes and commas are copied like any other byte", output);
  std::size_t masked_end = masked.find('\n');
  Entries names, values;
  Require(masked_end != String::npos &&
              ReadEntries(std::string_view(masked).substr(0, masked_end), names) &&
              ReadEntries(std::string_view(masked).substr(masked_end + 1, masked.size() - masked_end - 2), values),
          "each line is a list of quoted, trimmed entries", masked);
  Require(names.count == values.count && names.comma_first == values.comma_first,
          "both lines hold the same number of entries, with the same separators", output);

  // One run takes the file one step: entries, then two line feeds, then
  // zero bytes.
  const String again = ConvertFilterText(output);
  if (names.count > 0) {
    Require(again == "\n\n", "converting the output again gives two line feeds", again);
    Require(ConvertFilterText(again).empty(), "converting two line feeds gives zero bytes", again);
  } else {
    Require(output == "\n\n", "with no pair the output is two line feeds", output);
    Require(again.empty(), "converting two line feeds gives zero bytes", again);
  }
  return 0;
}
