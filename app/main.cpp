/*
 * Runs the filter-file conversion between start-up and the exit step.
 */
#include "app/convert_filter_file.h"
#include "core/app.h"

int main(int argc, char* argv[]) {
  AppInit(argc, argv);
  AppExecute(ConvertFilterFile);
  AppExit();
  return GetExitCode();
}
