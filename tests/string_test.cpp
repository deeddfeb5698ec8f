/*
 * Pins down the byte-level rules of the core string helpers with case tables: exactly six bytes
 * count as blank, Find gives -1 when nothing matches, Replace makes one pass from the left, Split
 * drops or keeps every empty piece and stops at a zero byte, and escaping round-trips all 256 byte
 * values.
 */
#include "core/string.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

TEST(StringTest, TrimBothRemovesExactlyTheSixBlanks) {
  struct {
    const char* label;
    String in, out;
  } cases[] = {
      {"empty", "", ""},
      {"all blanks", " \t\n\v\f\r", ""},
      {"both ends", " \tx y\r\n", "x y"},
      {"nul is not blank", " \0x\0 "s, "\0x\0"s},
      {"high bytes are not blank", "\xA0x\x85", "\xA0x\x85"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimBoth(c.in), c.out) << c.label;
}

TEST(StringTest, FindGivesOffsetOrMinusOne) {
  EXPECT_EQ(Find("abcabc", "ca"), 2);
  EXPECT_EQ(Find("abcabc", "bc", 2), 4);
  EXPECT_EQ(Find("abc", "x"), -1);
  EXPECT_EQ(Find("a\0b"s, "b"), 2);
}

// In "TenTenantant" deleting the inner "Tenant" joins "Ten" and "ant" into a new one, which stays
// because the output is not searched again.
TEST(StringTest, ReplaceIsOnePassLeftToRight) {
  struct {
    const char* label;
    String in, what, with, out;
  } cases[] = {
      {"none", "abc", "x", "", "abc"},
      {"delete all", "xaxbx", "x", "", "ab"},
      {"joined text is not searched again", "TenTenantant", "Tenant", "", "Tenant"},
      {"no overlap", "aaaa", "aa", "", ""},
      {"overlap taken from the left", "aaa", "aa", "b", "ba"},
      {"same length in place", "a\tb\t", "\t", ":", "a:b:"},
      {"longer replacement", "a.b.", ".", "<>", "a<>b<>"},
      {"whole text", "Location", "Location", "", ""},
      {"past a zero byte", "x\0x"s, "x", "", "\0"s},
  };
  for (const auto& c : cases) {
    String s = c.in;
    Replace(s, c.what, c.with);
    EXPECT_EQ(s, c.out) << c.label;
  }
}

TEST(StringTest, SplitDropsOrKeepsEveryEmptyPiece) {
  struct {
    const char* label;
    String in;
    bool keep_empty;
    Vector<String> out;
  } cases[] = {
      {"drop: empty text", "", false, {}},
      {"drop: leading, inner, trailing", "\na\n\nb\n", false, {"a", "b"}},
      {"keep: n delimiters give n + 1 pieces", ":a::b:", true, {"", "a", "", "b", ""}},
      {"keep: empty text is one piece", "", true, {""}},
      {"stops at the first zero byte", "a:b\0c:d"s, true, {"a", "b"}},
      {"zero byte first", "\0a:b"s, false, {}},
  };
  for (const auto& c : cases) {
    // The delimiter is ':' when the input holds one, otherwise line feed; the "zero byte first"
    // case uses ':', but cutting at the zero byte leaves empty text, so nothing is kept.
    char delim = c.in.find(':') != String::npos ? ':' : '\n';
    EXPECT_EQ(Split(c.in, delim, c.keep_empty), c.out) << c.label;
  }
}

TEST(StringTest, CEscapeRoundTripsEveryByte) {
  String all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  String escaped = CEscape(all);
  // With no line feed or zero byte, the escaped text of every byte fits on one line of text.
  EXPECT_EQ(escaped.find('\n'), String::npos);
  EXPECT_EQ(escaped.find('\0'), String::npos);
  String back;
  ASSERT_TRUE(CUnescape(escaped, back));
  EXPECT_EQ(back, all);
}

TEST(StringTest, CUnescapeRejectsMalformedEscapes) {
  String out;
  // A lone backslash, an unknown escape, a single hex digit and non-hex digits are each refused.
  for (const char* bad : {"\\", "a\\q", "\\x4", "\\xZZ"}) EXPECT_FALSE(CUnescape(bad, out)) << bad;
  ASSERT_TRUE(CUnescape("\\x41\\0\\\"", out));
  EXPECT_EQ(out, "A\0\""s);
}
