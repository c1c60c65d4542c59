// Drag and drop inside the platform: what a drag from another program brings, turned into drag
// information and the DM_* messages of a target window. The Qt side (drag_qt.cpp) calls these from
// the drag events of every window's widget; tests call them directly to deliver a drag without a
// display, exactly as a drag over the window would.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pmdrag.h"
#include "pmwin.h"

class QMimeData;
class QWidget;

// One drag as the platform sees it: the full names of the local files it carries, in the source's
// order, and the operation the user's keys ask for.
struct DragOffer {
  std::vector<std::string> paths;
  USHORT operation = DO_DEFAULT;
  USHORT supportedOps = DO_COPYABLE | DO_MOVEABLE | DO_LINKABLE;
  POINTL pointer{};  // desktop coordinates
};

// The local files of a drag's data (text/uri-list): nullopt when the drag must be refused, because
// it carries no file, something that is not a local file, or a name that, made of its directory
// with a trailing "/" and its own name, does not fit CCHMAXPATH bytes with its NUL.
std::optional<std::vector<std::string>> DragPathsFromMime(const QMimeData& data);
// The operation that keys held during a drag ask for (Qt::KeyboardModifiers as an int).
USHORT DragOperationFromKeys(int modifiers);

// Splits a full name into the container name (its directory with a trailing "/") and the source
// name (what follows). A trailing "/" of a directory's name is dropped first; "/" itself has an
// empty source name.
void DragSplitPath(const std::string& path, std::string* container, std::string* source);

// Builds the drag information for `offer`, sends the window DM_DRAGOVER and returns its answer
// (DOR_* low word, DO_* high word), after the information is released again.
ULONG DragSendOver(HWND hwnd, const DragOffer& offer);
void DragSendLeave(HWND hwnd, const DragOffer& offer);
// Sends DM_DROP; true when the target ended at least one item with DMFL_TARGETSUCCESSFUL.
bool DragSendDrop(HWND hwnd, const DragOffer& offer);

// Makes a window's widget a drop site whose drag events reach the window's procedure as DM_*
// messages. Called once for every widget the window registry makes.
void DragAcceptDrops(QWidget* widget);
