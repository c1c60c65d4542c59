// DosQueryAppType on headers whose counts and sizes claim more than the file holds: the answer is
// "damaged", and nothing is allocated by what a header claims. Its own executable, because it
// replaces the global allocator to see the largest request.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "pmdosinfo.h"

namespace {

std::atomic<size_t> largestRequest{0};
// Far above anything a header of a few hundred bytes needs, far below what a crafted count asks for:
// a request beyond it fails here instead of taking the machine's memory.
constexpr size_t kRefused = size_t{64} << 20;

}  // namespace

void* operator new(size_t size) {
  size_t seen = largestRequest.load();
  while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
  }
  if (size > kRefused) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The allocator above is malloc, so free is its match; GCC cannot see that through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

struct Bytes {
  std::string data;
  void Put(size_t at, std::uint64_t value, size_t width) {
    if (data.size() < at + width) data.resize(at + width, '\0');
    for (size_t i = 0; i < width; ++i) data[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
};

// An ELF header (64- or 32-bit, little-endian, shared object) with the given program header table,
// followed by `tail` zero bytes.
std::string Elf(bool wide, std::uint64_t phoff, std::uint64_t phentsize, std::uint64_t phnum, size_t tail) {
  Bytes b;
  b.data = std::string(
      "\x7F"
      "ELF",
      4);
  b.Put(4, wide ? 2 : 1, 1);
  b.Put(5, 1, 1);
  b.Put(6, 1, 1);
  b.Put(16, 3, 2);
  b.Put(wide ? 32 : 28, phoff, wide ? 8 : 4);
  b.Put(wide ? 54 : 42, phentsize, 2);
  b.Put(wide ? 56 : 44, phnum, 2);
  b.data.resize((wide ? 64 : 52) + tail, '\0');
  return b.data;
}

// A 64-bit ELF whose one program header is a dynamic segment at `offset` of `size` bytes.
std::string ElfWithDynamic(std::uint64_t offset, std::uint64_t size) {
  Bytes b;
  b.data = Elf(true, 64, 56, 1, 56 + 64);
  b.Put(64, 2, 4);  // PT_DYNAMIC
  b.Put(64 + 8, offset, 8);
  b.Put(64 + 32, size, 8);
  return b.data;
}

}  // namespace

TEST(AppTypeSizes, HeaderFieldsAreCheckedAgainstTheFileBeforeTheySizeAnything) {
  char pattern[] = "/tmp/vidud-apptype-sizes-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  struct Case {
    const char* what;
    std::string content;
  };
  const Case cases[] = {
      {"ELF64, 65535 program headers of 65535 bytes", Elf(true, 64, 0xFFFF, 0xFFFF, 200)},
      {"ELF32, 65535 program headers of 65535 bytes", Elf(false, 52, 0xFFFF, 0xFFFF, 200)},
      {"program headers of a sane size, too many for the file", Elf(true, 64, 56, 0xFFFF, 200)},
      {"program headers far beyond the end", Elf(true, 0xFFFFFFFFFFFFFF00u, 56, 4, 200)},
      {"dynamic segment larger than the file", ElfWithDynamic(64, 0xFFFFF)},
      {"dynamic segment of 2^64 - 1 bytes", ElfWithDynamic(64, ~std::uint64_t{0})},
      {"dynamic segment beyond the end", ElfWithDynamic(~std::uint64_t{0} - 8, 16)},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = (dir / ("f" + std::to_string(i++))).string();
    std::ofstream(path, std::ios::binary) << c.content;
    largestRequest = 0;
    ULONG flags = 0xDEAD;
    APIRET rc = ERROR_INVALID_PARAMETER;
    EXPECT_NO_THROW(rc = DosQueryAppType(path.c_str(), &flags));
    EXPECT_EQ(rc, ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(flags, 0u);
    EXPECT_LE(largestRequest.load(), c.content.size() + 4096) << "bytes asked for by a file of " << c.content.size();
  }
  std::filesystem::remove_all(dir);
}
