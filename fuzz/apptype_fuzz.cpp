// DosQueryAppType on any file: the bytes become a file in memory, named through /proc, so the reader
// meets them exactly as it meets a file on disk. libFuzzer's memory limit catches what a header
// field makes it allocate.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pmdosinfo.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_apptype: %s\n", what);
    std::abort();
  }
}

int MemoryFile() {
  static int fd = memfd_create("apptype", MFD_CLOEXEC);
  Require(fd >= 0, "no memory file");
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  const int fd = MemoryFile();
  Require(ftruncate(fd, 0) == 0, "truncate");
  for (size_t done = 0; done < size;) {
    const ssize_t put = pwrite(fd, input + done, size - done, static_cast<off_t>(done));
    Require(put > 0, "write");
    done += static_cast<size_t>(put);
  }
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  ULONG flags = 0xDEADBEEF;
  const APIRET rc = DosQueryAppType(name.c_str(), &flags);
  Require(rc == NO_ERROR || rc == ERROR_INVALID_EXE_SIGNATURE || rc == ERROR_BAD_EXE_FORMAT ||
              rc == ERROR_EXE_MARKED_INVALID,
          "an answer no file's bytes can give");
  Require(rc == NO_ERROR || flags == 0, "flags with a failure");
  constexpr ULONG kKnown =
      FAPPTYP_NOTWINDOWCOMPAT | FAPPTYP_WINDOWCOMPAT | FAPPTYP_WINDOWAPI | FAPPTYP_BOUND | FAPPTYP_DLL | FAPPTYP_DOS;
  Require((flags & ~kKnown) == 0, "unknown flags");
  return 0;
}
