// Translation tables: for each source text, its translation per language.
//
// A ".tr" file is plain text, one entry per line:
//   <language> "<source text>" "<translation>"
// The language is a code of four or five characters such as enUS, en-US or
// en_US. Texts are quoted with C-style escapes (\" \\ \t \r \n \xHH), so any
// bytes survive. Empty lines and lines starting with '#' are skipped, and so
// is any line that does not parse.
#ifndef CORE_TRANSLATION_H
#define CORE_TRANSLATION_H

#include <map>
#include <string_view>

#include "core/string.h"

// source text -> language (normalised, e.g. "enUS") -> translation
using TranslationTables = std::map<String, std::map<String, String>>;

TranslationTables& GetTranslations();

// True for a plain language code: 4 or 5 characters, letters with at most
// one '-' or '_' between them.
bool IsLanguageCode(std::string_view code);

// "en-US", "en_us" and "enUS" all become "enUS".
String NormalizeLanguage(std::string_view code);

// Adds the entries of one ".tr" text to `tables`, skipping what does not parse.
void ParseTranslations(std::string_view text, TranslationTables& tables);

// The ".tr" text of `tables`: every language, or only `language` if given.
String FormatTranslations(const TranslationTables& tables, std::string_view language);

// Loads every "*.tr" file in `dir` into the tables. Never fails.
void LoadTranslationFiles(const String& dir);

// Writes the tables into `dir`: "<language>.tr" with that language only when
// `language` is a plain language code, "all.tr" with every language otherwise.
void ExportTranslations(const String& dir, std::string_view language);

#endif  // CORE_TRANSLATION_H
