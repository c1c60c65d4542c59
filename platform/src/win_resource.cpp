// The program's resources: tables of C++ data registered by module, type and id.
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "window_queue.h"

namespace {

std::mutex resourceMutex;
// Keyed by module, type and id. The map's order lets WinLoadString walk one module's string tables
// as a range, and a repeated key overwrites the earlier entry.
std::map<std::tuple<HMODULE, ULONG, ULONG>, RESOURCE> resources;

}  // namespace

BOOL WinRegisterResources(HMODULE hmod, const RESOURCE* paResources, ULONG cResources) {
  // A null array is accepted when the count is zero and then registers nothing.
  if (paResources == nullptr && cResources != 0) return FALSE;
  PlatformLock lock(resourceMutex);
  for (ULONG i = 0; i < cResources; ++i) {
    const RESOURCE& r = paResources[i];
    // A bad entry stops the call, but the entries before it in the same call stay registered.
    if (r.pData == nullptr && r.cItems != 0) return FALSE;
    resources[{hmod, r.idType, r.idName}] = r;
  }
  return TRUE;
}

const RESOURCE* WinQueryResource(HMODULE hmod, ULONG idType, ULONG idName) {
  PlatformLock lock(resourceMutex);
  auto it = resources.find({hmod, idType, idName});
  // Entries are never removed, so the pointer stays good after the lock is gone.
  return it != resources.end() ? &it->second : nullptr;
}

LONG WinLoadString(HAB, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer) {
  if (pchBuffer == nullptr || cchMax <= 0) return 0;
  pchBuffer[0] = '\0';
  PlatformLock lock(resourceMutex);
  // Starts at the module's first RT_STRING table and walks all of them in idName order. The first
  // entry with the wanted id wins.
  for (auto it = resources.lower_bound({hmod, RT_STRING, 0});
       it != resources.end() && std::get<0>(it->first) == hmod && std::get<1>(it->first) == RT_STRING; ++it) {
    const auto* table = static_cast<const STRINGTABLEENTRY*>(it->second.pData);
    for (ULONG i = 0; i < it->second.cItems; ++i) {
      if (table[i].id != id || table[i].pszText == nullptr) continue;
      // With cchMax 5 and "Hello!" the buffer gets "Hell" and the call returns 4.
      const size_t n = std::min<size_t>(std::strlen(table[i].pszText), static_cast<size_t>(cchMax - 1));
      std::memcpy(pchBuffer, table[i].pszText, n);
      pchBuffer[n] = '\0';
      return static_cast<LONG>(n);
    }
  }
  return 0;
}
