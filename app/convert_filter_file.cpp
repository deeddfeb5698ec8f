#include "app/convert_filter_file.h"

#include "app/filter_text.h"
#include "core/file.h"

void ConvertFilterFile() {
  String path = AppendFileName(GetFileDirectory(GetExeFilePath()), "filter.tmp");
  String text;
  // Only a missing file reads as empty; one that cannot be read keeps its bytes.
  if (LoadFile(path, text) == LoadResult::kFailed) return;
  FileReplacer out(path);
  ConvertFilterText(text, out);
  out.Commit();  // a failed write leaves the file as it was; nothing to report
}
