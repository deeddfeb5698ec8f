// A deliberately plain second implementation of the conversion, written
// step by step with nothing but std::string, to check the real one against.
#ifndef TESTS_PLAIN_FILTER_TEXT_H
#define TESTS_PLAIN_FILTER_TEXT_H

#include <string>

std::string PlainConvertFilterText(const std::string& text);

#endif  // TESTS_PLAIN_FILTER_TEXT_H
