#ifndef APP_CONVERT_FILTER_FILE_H
#define APP_CONVERT_FILTER_FILE_H

// Rewrites filter.tmp beside the executable into its two-line form. A
// missing or blank file becomes an empty one; a file that exists but cannot
// be read is left as it is. Reports nothing.
void ConvertFilterFile();

#endif  // APP_CONVERT_FILTER_FILE_H
