// Drag information, string handles and the transfer conversation, and the delivery of a drag to a
// window's procedure. No Qt here: drag_qt.cpp turns Qt's drag events into the offers used below.
#include "drag.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "pmdos.h"
#include "window.h"
#include "window_queue.h"

namespace {

// One drag information block with its items and the strings they name. It lives while the
// platform delivers a message and while any procedure holds an access to it.
struct DragRecord {
  // Procedures get the address of info, which is also its key in `records`.
  DRAGINFO info{};
  std::vector<DRAGITEM> items;
  // DrgAccessDraginfo raises accesses, DrgFreeDraginfo lowers it; delivering is true during
  // Deliver's call. The record goes only when both are clear.
  int accesses = 0;
  bool delivering = false;
  // Set by DrgSendTransferMsg when an item ends with DMFL_TARGETSUCCESSFUL.
  bool anySucceeded = false;
};

// Each record is on the heap, so the key address stays valid while others come and go.
std::map<PDRAGINFO, std::unique_ptr<DragRecord>> records;
std::map<HSTR, std::string> strings;
// Both counters start at 1 and only grow, so no handle or item id is 0 or issued twice.
ULONG nextString = 1;
ULONG nextItemId = 1;

DragRecord* RecordOf(PDRAGINFO pdinfo) {
  // Off the main thread every lookup fails, so the Drg* calls answer as for an unknown pointer.
  if (!QueueOnMainThread()) return nullptr;
  auto it = records.find(pdinfo);
  return it != records.end() ? it->second.get() : nullptr;
}

// Erasing destroys the record; `record` must not be used afterwards.
void ReleaseIfUnused(DragRecord* record) {
  if (record->accesses > 0 || record->delivering) return;
  for (const DRAGITEM& item : record->items) {
    DrgDeleteStrHandle(item.hstrType);
    DrgDeleteStrHandle(item.hstrContainerName);
    DrgDeleteStrHandle(item.hstrSourceName);
  }
  records.erase(&record->info);
}

bool IsDirectoryPath(const std::string& path) {
  FILESTATUS3 status{};
  return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR &&
         (status.attrFile & FILE_DIRECTORY) != 0;
}

DragRecord* MakeRecord(const DragOffer& offer) {
  auto record = std::make_unique<DragRecord>();
  record->info.cbDraginfo = sizeof(DRAGINFO);
  record->info.cbDragitem = sizeof(DRAGITEM);
  record->info.usOperation = offer.operation;
  record->info.hwndSource = NULLHANDLE;
  record->info.xDrop = static_cast<SHORT>(offer.pointer.x);
  record->info.yDrop = static_cast<SHORT>(offer.pointer.y);
  // cditem is a USHORT, so paths beyond 0xFFFF are left out.
  record->info.cditem = static_cast<USHORT>(std::min<size_t>(offer.paths.size(), 0xFFFF));
  for (size_t i = 0; i < record->info.cditem; ++i) {
    std::string container, source;
    DragSplitPath(offer.paths[i], &container, &source);
    DRAGITEM item{};
    item.hwndItem = NULLHANDLE;
    item.ulItemID = nextItemId++;
    // The type comes from the file system at the time each message is made.
    item.hstrType = DrgAddStrHandle(IsDirectoryPath(offer.paths[i]) ? "Directory" : "File");
    item.hstrContainerName = DrgAddStrHandle(container.c_str());
    item.hstrSourceName = DrgAddStrHandle(source.c_str());
    item.fsSupportedOps = offer.supportedOps;
    record->items.push_back(item);
  }
  // Set before the record is published, so a DrgFreeDraginfo during the call cannot release it.
  record->delivering = true;
  DragRecord* raw = record.get();
  records.emplace(&raw->info, std::move(record));
  return raw;
}

// Sends one message with fresh drag information; `answer` gets the result, `succeeded` whether
// the target ended an item successfully.
void Deliver(HWND hwnd, ULONG msg, const DragOffer& offer, MRESULT* answer, bool* succeeded) {
  // With no delivery, answer and succeeded keep what the caller set.
  if (!QueueOnMainThread() || WindowFromHandle(hwnd) == nullptr) return;
  DragRecord* record = MakeRecord(offer);
  const MRESULT result =
      WindowCall(hwnd, msg, &record->info,
                 MPFROM2SHORT(static_cast<USHORT>(offer.pointer.x), static_cast<USHORT>(offer.pointer.y)));
  if (answer != nullptr) *answer = result;
  if (succeeded != nullptr) *succeeded = record->anySucceeded;
  // After the call the record goes unless a procedure still holds an access.
  record->delivering = false;
  ReleaseIfUnused(record);
}

}  // namespace

void DragSplitPath(const std::string& path, std::string* container, std::string* source) {
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) {
    container->clear();
    *source = name;
    return;
  }
  *container = name.substr(0, slash + 1);
  *source = name.substr(slash + 1);
}

ULONG DragSendOver(HWND hwnd, const DragOffer& offer) {
  // Without delivery the answer is DOR_NODROP.
  MRESULT answer = MRFROM2SHORT(DOR_NODROP, 0);
  Deliver(hwnd, DM_DRAGOVER, offer, &answer, nullptr);
  return LONGFROMMR(answer);
}

void DragSendLeave(HWND hwnd, const DragOffer& offer) { Deliver(hwnd, DM_DRAGLEAVE, offer, nullptr, nullptr); }

bool DragSendDrop(HWND hwnd, const DragOffer& offer) {
  bool succeeded = false;
  Deliver(hwnd, DM_DROP, offer, nullptr, &succeeded);
  return succeeded;
}

BOOL DrgAccessDraginfo(PDRAGINFO pdinfo) {
  DragRecord* record = RecordOf(pdinfo);
  if (record == nullptr) return FALSE;
  ++record->accesses;
  return TRUE;
}

BOOL DrgFreeDraginfo(PDRAGINFO pdinfo) {
  DragRecord* record = RecordOf(pdinfo);
  // A free without an access fails rather than driving the count below zero.
  if (record == nullptr || record->accesses == 0) return FALSE;
  --record->accesses;
  ReleaseIfUnused(record);
  return TRUE;
}

ULONG DrgQueryDragitemCount(PDRAGINFO pdinfo) {
  const DragRecord* record = RecordOf(pdinfo);
  return record != nullptr ? static_cast<ULONG>(record->items.size()) : 0;
}

PDRAGITEM DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG index) {
  DragRecord* record = RecordOf(pdinfo);
  if (record == nullptr || index >= record->items.size()) return nullptr;
  return &record->items[index];
}

HSTR DrgAddStrHandle(PCSZ psz) {
  if (psz == nullptr || !QueueOnMainThread()) return NULLHANDLE;
  // A string added twice gets two handles, each to be deleted on its own.
  const HSTR h{nextString++};
  strings.emplace(h, psz);
  return h;
}

BOOL DrgDeleteStrHandle(HSTR hstr) { return QueueOnMainThread() && strings.erase(hstr) != 0 ? TRUE : FALSE; }

ULONG DrgQueryStrNameLen(HSTR hstr) {
  if (!QueueOnMainThread()) return 0;
  auto it = strings.find(hstr);
  return it != strings.end() ? static_cast<ULONG>(it->second.size()) : 0;
}

ULONG DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer) {
  if (pBuffer == nullptr || cbBuffer == 0) return 0;
  pBuffer[0] = '\0';
  if (!QueueOnMainThread()) return 0;
  auto it = strings.find(hstr);
  if (it == strings.end()) return 0;
  // Truncates to the buffer: "Directory" into 4 bytes gives "Dir" and returns 3.
  const size_t n = std::min<size_t>(it->second.size(), cbBuffer - 1);
  std::memcpy(pBuffer, it->second.data(), n);
  pBuffer[n] = '\0';
  return static_cast<ULONG>(n);
}

MRESULT DrgSendTransferMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!QueueOnMainThread()) return MRFROMLONG(FALSE);
  // A window of this program answers at once, synchronously.
  if (hwnd != NULLHANDLE)
    return WindowFromHandle(hwnd) != nullptr ? WindowCall(hwnd, msg, mp1, mp2) : MRFROMLONG(FALSE);
  // An item of another program: the answer to its source is given when the drop returns.
  if (msg != DM_ENDCONVERSATION) return MRFROMLONG(FALSE);
  const ULONG id = LONGFROMMP(mp1);
  // Finds the item's id in any live record and marks that record; unknown ids answer FALSE.
  for (auto& [info, record] : records) {
    for (const DRAGITEM& item : record->items) {
      if (item.ulItemID != id) continue;
      if ((LONGFROMMP(mp2) & DMFL_TARGETSUCCESSFUL) != 0) record->anySucceeded = true;
      return MRFROMLONG(TRUE);
    }
  }
  return MRFROMLONG(FALSE);
}
