#include "app/convert_filter_file.h"

#include "app/filter_text.h"
#include "core/file.h"

void ConvertFilterFile() {
  String exe = GetExeFilePath();
  if (exe.empty()) return;  // the file's directory is unknown: touch nothing
  String path = AppendFileName(GetFileDirectory(exe), "filter.tmp");
  String text;
  // Only a missing file reads as empty; one that cannot be read keeps its bytes.
  if (LoadFile(path, text) == LoadResult::kFailed) return;
  FileReplacer out(path);
  ConvertFilterText(text, out);
  out.Commit();  // a failed write leaves the file as it was; nothing to report
}
