#include "app/filter_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "plain_filter_text.h"


namespace {

struct Case {
  String name, input, output;
};

// Reads the shared case table: <name> "<input>" "<output>" per line.
Vector<Case> LoadCases() {
  std::ifstream file(CONVERSION_CASES, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  Vector<Case> cases;
  ForEachPiece(text.str(), '\n', false, [&](std::string_view line) {
    if (line[0] == '#') return;
    Case c;
    std::size_t space = line.find(' ');
    c.name = line.substr(0, space);
    std::string_view rest = line.substr(line.find('"'));
    bool ok = TakeCQuoted(rest, c.input);
    rest.remove_prefix(std::min(rest.find('"'), rest.size()));
    ok = ok && TakeCQuoted(rest, c.output);
    EXPECT_TRUE(ok) << "malformed case: " << line;
    cases.push_back(c);
  });
  return cases;
}

// Hands bytes over one at a time, to show the output does not depend on how
// it is cut.
class ByteOutStream : public OutStream {
 public:
  void Put(std::string_view bytes) override {
    for (char c : bytes) data += c;
    ++calls;
  }
  String data;
  int calls = 0;
};

}  // namespace

TEST(FilterTextTest, SharedCaseTable) {
  Vector<Case> cases = LoadCases();
  ASSERT_FALSE(cases.empty()) << "no cases read from " << CONVERSION_CASES;
  for (const Case& c : cases) EXPECT_EQ(ConvertFilterText(c.input), c.output) << c.name;
}

TEST(FilterTextTest, PlainImplementationAgreesOnTheCaseTable) {
  for (const Case& c : LoadCases()) EXPECT_EQ(PlainConvertFilterText(c.input), c.output) << c.name;
}

TEST(FilterTextTest, AgreesWithPlainImplementationOnRandomTexts) {
  // Texts built from the pieces that matter, so that joins, blanks, colons
  // and zero bytes meet often.
  const String parts[] = {"Ten", "ant", "Tenant", "Land", "lord", "Loc", "ation", ":", "\t", "\n",
                          "\r", " ", String(1, '\0'), "a", "\"", ",", "\xFF", "Location"};
  std::mt19937 rng(12345);
  for (int round = 0; round < 20000; ++round) {
    String text;
    for (int n = rng() % 24; n > 0; --n) text += parts[rng() % std::size(parts)];
    ASSERT_EQ(ConvertFilterText(text), PlainConvertFilterText(text)) << CEscape(text);
  }
}

TEST(FilterTextTest, ValueLineGatheredInPlaceFitsTightTexts) {
  // The value line is built in the text's own bytes. These texts leave it the
  // least room: one-byte names, untrimmed values, no final line feed, a
  // zero byte right behind the last value, a value line as long as the text.
  const String texts[] = {"A:1",         "A:1\nX:abc",   "\nX:abc",         "T\nX:a\nY:bc",
                          "A:\nB:\nC:x", String("A:1\nB:2\0Z", 9), "x\nA:b\tc\nB:d",
                          "Tenant\nA:1\nB:Location2"};
  for (const String& text : texts)
    EXPECT_EQ(ConvertFilterText(text), PlainConvertFilterText(text)) << CEscape(text);
}

TEST(FilterTextTest, BlankInputPutsNothing) {
  ByteOutStream out;
  String text = " \r\n\t";
  ConvertFilterText(text, out);
  EXPECT_EQ(out.calls, 0);
}

TEST(FilterTextTest, ManyLinesKeepOrderAndSeparators) {
  String in, names, values;
  for (int i = 0; i < 1000; ++i) {
    String n = std::to_string(i);
    in += "k" + n + " :\tv" + n + "\r\n";
    names += (i ? ",\"k" : "\"k") + n + "\"";
  }
  // Each tab became a second colon, so every value is empty.
  for (int i = 0; i < 1000; ++i) values += i ? ",\"\"" : "\"\"";
  EXPECT_EQ(ConvertFilterText(in), names + "\n" + values + "\n");
}

TEST(FilterTextTest, LongNameAndValueSurviveWhole) {
  String name(1 << 20, 'n'), value(1 << 20, 'v');
  EXPECT_EQ(ConvertFilterText(name + ":" + value),
            "\"" + name + "\"\n\"" + value + "\"\n");
}
