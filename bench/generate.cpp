// Writes a benchmark input of an exact size, the same bytes for the same seed
// on every machine.
//
//   bench_generate KIND SIZE SEED OUT
//
// KIND is one of:
//   labelled      realistic filter.tmp text: labelled lines ended by LF or
//                 CRLF, tab separators, headings without a colon, empty lines,
//                 the three deleted words inside names and values, values
//                 with a second colon, bytes above 0x7F
//   long-line     one line: a label, then a value running to the end
//   empty-lines   one pair, millions of empty lines (LF and CRLF), one pair
//   colons        nothing but colons
//   tententen     "Key: TenTenTen..." lines
//   tenantant     "Key: TenTenantantTenTenantant..." lines
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// splitmix64: small, fast and fixed, so a seed means the same bytes anywhere.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  template <std::size_t N>
  const char* Pick(const char* const (&items)[N]) { return items[Below(N)]; }
};

const char* const kNames[] = {
    "Name", "Age", "Street", "City", "Postcode", "Phone", "E-mail", "Rent", "Deposit",
    "Start date", "End date", "Time", "Floor", "Rooms", "Notes", "Contract no",
    "TenantName", "Tenant Phone", "Landlord", "LandlordAddress", "Location",
    "Location of keys", "Tenant", "Sub-Tenant count", "M\xC3\xBCller-Nr", "Stra\xC3\x9F" "e"};
const char* const kValues[] = {
    "Oak", "7", "12 Location Street", "Z\xC3\xBCrich", "8001", "+41 44 123 45 67",
    "oak@example.com", "1200 \xE2\x82\xAC", "3600 CHF", "2024-01-01", "10:30",
    "10:30:15", "3rd", "4.5", "keys with the Landlord", "Tenant pays heating",
    "A-2024/117", "Fran\xC3\xA7ois", "\xE5\x8C\x97\xE4\xBA\xAC", "M\xC3\xBCller, \"Hans\"",
    "", "Stra\xC3\x9F" "e 5", "TenTenantant", "LandTenantlord", "see Location"};
const char* const kHeadings[] = {
    "Tenant record", "LEASE AGREEMENT", "Section 2", "Landlord details",
    "Tenancy \xE2\x80\x94 summary", "---", "Location"};
const char* const kSpaces[] = {"", "", "", " ", " ", "  ", "\t"};
const char* const kEnds[] = {"\n", "\n", "\r\n", "\r\n", "\r\n", " \r\n"};

// One realistic line, ended by LF or CRLF.
void AppendLabelledLine(Random& r, std::string& out) {
  std::size_t kind = r.Below(100);
  if (kind < 5) {
    out += r.Pick(kHeadings);
  } else if (kind < 8) {
    // empty line
  } else {
    out += r.Pick(kSpaces);
    out += r.Pick(kNames);
    out += r.Below(8) == 0 ? "\t" : ":";
    out += r.Pick(kSpaces);
    out += r.Pick(kValues);
    if (r.Below(6) == 0) {
      out += ' ';
      out += r.Pick(kValues);
    }
  }
  out += r.Pick(kEnds);
}

// Appends a chunk of `kind`'s text; `at` is how much was written before.
void AppendChunk(const std::string& kind, Random& r, std::uint64_t at, std::string& out) {
  if (kind == "labelled") {
    for (int i = 0; i < 256; ++i) AppendLabelledLine(r, out);
  } else if (kind == "long-line") {
    if (at == 0) out += "Long value: ";
    for (int i = 0; i < 256; ++i) {
      out += r.Pick(kValues);
      out += ' ';
    }
  } else if (kind == "empty-lines") {
    if (at == 0) out += "First: 1\n";
    for (int i = 0; i < 4096; ++i) out += r.Below(4) == 0 ? "\r\n" : "\n";
  } else if (kind == "colons") {
    out.append(4096, ':');
  } else if (kind == "tententen") {
    out += "Key: ";
    for (int i = 0; i < 1000; ++i) out += "Ten";
    out += "\n";
  } else if (kind == "tenantant") {
    out += "Key: ";
    for (int i = 0; i < 300; ++i) out += "TenTenantant";
    out += "\n";
  } else {
    std::fprintf(stderr, "unknown kind: %s\n", kind.c_str());
    std::exit(2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s KIND SIZE SEED OUT\n", argv[0]);
    return 2;
  }
  std::string kind = argv[1];
  std::uint64_t size = std::strtoull(argv[2], nullptr, 10);
  Random r{std::strtoull(argv[3], nullptr, 10)};
  std::FILE* f = std::fopen(argv[4], "wb");
  if (!f) {
    std::perror(argv[4]);
    return 1;
  }
  // The empty-lines input ends with a pair of its own, so it has one at both
  // ends whatever its size.
  const std::string tail = kind == "empty-lines" ? "\nLast: 2\n" : "";
  std::uint64_t body = size > tail.size() ? size - tail.size() : 0;
  std::uint64_t written = 0;
  std::string chunk;
  while (written < body) {
    chunk.clear();
    AppendChunk(kind, r, written, chunk);
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), body - written));
    std::fwrite(chunk.data(), 1, n, f);
    written += n;
  }
  std::fwrite(tail.data(), 1, static_cast<std::size_t>(size - written), f);
  if (std::fclose(f) != 0) {
    std::perror(argv[4]);
    return 1;
  }
  return 0;
}
