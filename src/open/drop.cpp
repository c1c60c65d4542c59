// Drag and drop: which drags the viewer's windows take, and what a drop asks of them.
#include "open/drop.h"

#include <cstring>

namespace {

// The item's full name: its container name followed directly by its source name. FALSE when the
// two together do not fit, since a cut name could name another file that exists.
BOOL BuildItemPath(PDRAGITEM item, char path[CCHMAXPATH]) {
  std::memset(path, 0, CCHMAXPATH);
  if (item == nullptr) return FALSE;
  if (DrgQueryStrNameLen(item->hstrContainerName) + DrgQueryStrNameLen(item->hstrSourceName) >= CCHMAXPATH)
    return FALSE;
  const ULONG used = DrgQueryStrName(item->hstrContainerName, CCHMAXPATH, path);
  DrgQueryStrName(item->hstrSourceName, CCHMAXPATH - used, path + used);
  return path[0] != '\0';
}

// The attributes of an existing path; FALSE when it cannot be queried.
BOOL QueryAttributes(const char* path, ULONG* attributes) {
  FILESTATUS3 status{};
  if (DosQueryPathInfo(path, FIL_STANDARD, &status, sizeof status) != NO_ERROR) return FALSE;
  *attributes = status.attrFile;
  return TRUE;
}

}  // namespace

MRESULT DragOverFiles(PDRAGINFO pdinfo, BOOL toPickList) {
  USHORT indicator = DOR_NEVERDROP;
  USHORT operation = 0;
  if (!DrgAccessDraginfo(pdinfo)) return MRFROM2SHORT(indicator, operation);
  // A drag for which the user asks for a particular operation (copy, move or link) is refused.
  if (pdinfo->usOperation == DO_DEFAULT) {
    indicator = DOR_DROP;
    operation = DO_COPY;
    const ULONG count = DrgQueryDragitemCount(pdinfo);
    for (ULONG i = 0; i < count; ++i) {
      char path[CCHMAXPATH];
      ULONG attributes = 0;
      if (!BuildItemPath(DrgQueryDragitemPtr(pdinfo, i), path) || !QueryAttributes(path, &attributes)) {
        indicator = DOR_NEVERDROP;
        operation = 0;
        break;
      }
      // Only the main window takes a directory, and only alone: it opens the file dialog there.
      if ((attributes & FILE_DIRECTORY) != 0 && (count > 1 || toPickList)) {
        indicator = DOR_NEVERDROP;
        break;
      }
    }
  }
  DrgFreeDraginfo(pdinfo);
  return MRFROM2SHORT(indicator, operation);
}

MRESULT DropFiles(HWND receiver, PDRAGINFO pdinfo) {
  if (!DrgAccessDraginfo(pdinfo)) return 0;
  const ULONG count = DrgQueryDragitemCount(pdinfo);
  for (ULONG i = 0; i < count; ++i) {
    PDRAGITEM item = DrgQueryDragitemPtr(pdinfo, i);
    if (item == nullptr) continue;
    char path[CCHMAXPATH];
    ULONG attributes = 0;
    // An item that went away since the drag passed over the window is skipped: opening it would
    // only fail, and it must not be taken for a directory either.
    if (!BuildItemPath(item, path) || !QueryAttributes(path, &attributes)) {
      DrgSendTransferMsg(item->hwndItem, DM_ENDCONVERSATION, MPFROMLONG(item->ulItemID), MPFROMLONG(DMFL_TARGETFAIL));
      continue;
    }
    WinSendMsg(receiver, (attributes & FILE_DIRECTORY) != 0 ? UM_OPENDIR : UM_OPENFILE, MPFROMP(path), MPVOID);
    DrgSendTransferMsg(item->hwndItem, DM_ENDCONVERSATION, MPFROMLONG(item->ulItemID),
                       MPFROMLONG(DMFL_TARGETSUCCESSFUL));
  }
  DrgFreeDraginfo(pdinfo);
  return 0;
}
