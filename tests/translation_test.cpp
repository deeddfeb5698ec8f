/*
 * Checks which language codes are accepted and how they are normalised, that parsing drops every
 * line it cannot read, and that formatting then parsing returns the same tables, for all languages
 * or for one.
 */
#include "core/translation.h"

#include <gtest/gtest.h>

TEST(TranslationTest, LanguageCodes) {
  for (const char* good : {"enUS", "en-US", "en_US", "deDE", "csCZ", "a-bcd"})
    EXPECT_TRUE(IsLanguageCode(good)) << good;
  // Too short, too long, path bytes, a separator at an edge or used twice, and a dot are each
  // refused.
  for (const char* bad : {"", "en", "enU", "en-USA", "../x", "en/US", "-enU", "enU-", "e-U-S", "en.U",
                          "enUSX1"})
    EXPECT_FALSE(IsLanguageCode(bad)) << bad;
  EXPECT_EQ(NormalizeLanguage("en-us"), "enUS");
  EXPECT_EQ(NormalizeLanguage("EN_US"), "enUS");
  EXPECT_EQ(NormalizeLanguage("deDE"), "deDE");
}

TEST(TranslationTest, ParseSkipsWhatItCannotRead) {
  TranslationTables tables;
  ParseTranslations(
      "# comment\n"
      "\n"
      "de-DE \"Yes\" \"Ja\"\r\n"
      "  csCZ\t\"Yes\"  \"Ano\"  \n"
      "xx \"Yes\" \"bad code\"\n"
      "deDE \"No\"\n"
      "deDE \"No\" \"Nein\" trailing\n"
      "deDE \"Bad \\q escape\" \"x\"\n"
      "deDE \"Unclosed\n",
      tables);
  // Only the two Yes lines survive, de-DE normalised to deDE; a bad code, a missing text, a
  // trailing word, a bad escape or an unclosed quote each drop their line.
  TranslationTables expected = {{"Yes", {{"deDE", "Ja"}, {"csCZ", "Ano"}}}};
  EXPECT_EQ(tables, expected);
}

TEST(TranslationTest, FormattedTablesParseBackUnchanged) {
  TranslationTables tables = {
      {"Plain", {{"deDE", "Schlicht"}, {"enUS", "Plain"}}},
      {String("Quote \" back\\slash\ttab\r\nnew\0nul\x7F", 31), {{"csCZ", "\xC5\xBE\x01"}}},
      {"", {{"frFR", ""}}},
  };
  TranslationTables back;
  ParseTranslations(FormatTranslations(tables, ""), back);
  EXPECT_EQ(back, tables);
}

TEST(TranslationTest, FormatOneLanguage) {
  TranslationTables tables = {{"Yes", {{"deDE", "Ja"}, {"csCZ", "Ano"}}}};
  TranslationTables back;
  // The code "de-de" is normalised before the language is picked, so the deDE entry alone comes
  // back.
  ParseTranslations(FormatTranslations(tables, "de-de"), back);
  EXPECT_EQ(back, (TranslationTables{{"Yes", {{"deDE", "Ja"}}}}));
}
