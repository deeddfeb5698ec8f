/*
 * Keeps one process-wide translation table and converts it to and from ".tr" lines.
 * ParseTranslations checks each line's language code, reads both quoted texts with TakeCQuoted and
 * files them under the normalised code. LoadTranslationFiles feeds each listed file through it,
 * and ExportTranslations writes the table back with FormatTranslations.
 */
#include "core/translation.h"

#include <cctype>

#include "core/file.h"
#include "core/platform.h"

TranslationTables& GetTranslations() {
  static TranslationTables tables;
  return tables;
}

static bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsLanguageCode(std::string_view code) {
  if (code.size() != 4 && code.size() != 5) return false;
  int separators = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (IsLetter(code[i])) continue;
    // A separator may not stand first or last: "en-US" passes, "-enUS" fails; a second separator
    // fails below.
    if ((code[i] != '-' && code[i] != '_') || i == 0 || i + 1 == code.size()) return false;
    ++separators;
  }
  return separators <= 1;
}

String NormalizeLanguage(std::string_view code) {
  String out;
  for (char c : code) {
    if (c == '-' || c == '_') continue;
    // The first two letters go lower case and the rest upper: "EN_us" gives "enUS".
    out += static_cast<char>(out.size() < 2 ? std::tolower(static_cast<unsigned char>(c))
                                            : std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

static std::string_view SkipSpaces(std::string_view s) {
  while (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.remove_prefix(1);
  return s;
}

void ParseTranslations(std::string_view text, TranslationTables& tables) {
  ForEachPiece(text, '\n', false, [&](std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = SkipSpaces(line);
    if (line.empty() || line[0] == '#') return;
    std::size_t end = line.find_first_of(" \t");
    std::string_view language = line.substr(0, end);
    if (end == std::string_view::npos || !IsLanguageCode(language)) return;
    line = SkipSpaces(line.substr(end));
    String source, translation;
    if (!TakeCQuoted(line, source)) return;
    line = SkipSpaces(line);
    // Anything but spaces or tabs after the second text rejects the whole line.
    if (!TakeCQuoted(line, translation) || !SkipSpaces(line).empty()) return;
    // A later line for the same source and language replaces the earlier one.
    tables[source][NormalizeLanguage(language)] = translation;
  });
}

String FormatTranslations(const TranslationTables& tables, std::string_view language) {
  String only = language.empty() ? String() : NormalizeLanguage(language);
  String out = "# Translation table: <language> \"<source text>\" \"<translation>\"\n";
  for (const auto& [source, texts] : tables) {
    for (const auto& [lang, text] : texts) {
      // Both maps are ordered, so the output is sorted by source text, then by language.
      if (!only.empty() && lang != only) continue;
      out += lang + " \"" + CEscape(source) + "\" \"" + CEscape(text) + "\"\n";
    }
  }
  return out;
}

void LoadTranslationFiles(const String& dir) {
  for (const String& name : platform::ListFiles(dir, ".tr")) {
    String text;
    if (LoadFile(AppendFileName(dir, name), text) == LoadResult::kOk)
      ParseTranslations(text, GetTranslations());
  }
}

void ExportTranslations(const String& dir, std::string_view language) {
  // The file name keeps language as given: "en-US" writes "en-US.tr", holding the entries stored
  // under "enUS".
  bool one = IsLanguageCode(language);
  String name = one ? String(language) + ".tr" : String("all.tr");
  SaveFile(AppendFileName(dir, name), FormatTranslations(GetTranslations(), one ? language : ""));
}
