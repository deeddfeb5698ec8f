// Where produced bytes go: a file being written or a string in memory.
#ifndef CORE_STREAM_H
#define CORE_STREAM_H

#include <string_view>

#include "core/string.h"

class OutStream {
 public:
  virtual ~OutStream() = default;
  virtual void Put(std::string_view bytes) = 0;
};

// Collects everything put into one String.
class StringOutStream : public OutStream {
 public:
  void Put(std::string_view bytes) override { data_.append(bytes); }
  const String& GetResult() const { return data_; }

 private:
  String data_;
};

#endif  // CORE_STREAM_H
