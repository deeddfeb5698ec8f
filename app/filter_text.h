// The conversion of filter.tmp's text, free of any file or process access.
#ifndef APP_FILTER_TEXT_H
#define APP_FILTER_TEXT_H

#include "core/stream.h"
#include "core/string.h"

// Converts labelled lines ("Name: Oak") into the two-line form: the quoted
// field names, a line feed, the quoted values, a line feed. A blank text
// gives no bytes at all. `text` is edited in place and left in an
// unspecified state. The names go to `out` as they are found; the value line
// is gathered in the text's own bytes and put out after them, so nothing but
// the text is held in memory.
void ConvertFilterText(String& text, OutStream& out);

// The same, returning the whole output.
String ConvertFilterText(String text);

#endif  // APP_FILTER_TEXT_H
