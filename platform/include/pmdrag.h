// Direct manipulation: files dragged onto a window from any program.
//
// While a drag of local files passes over a window, the window's procedure gets DM_DRAGOVER for
// every move of the pointer and answers whether a drop would be taken; DM_DRAGLEAVE when the
// pointer leaves again; DM_DROP when the user lets go over it after a DM_DRAGOVER answer of
// DOR_DROP. mp1 of all three is the drag information (PDRAGINFO). A procedure that reads it calls
// DrgAccessDraginfo first and DrgFreeDraginfo when done; the platform keeps the information alive
// until the message has returned, whatever the procedure does.
//
// Each dragged item is one file or directory: its container name is the directory it is in, with a
// trailing "/", and its source name the file's own name, so that the two joined are its full name.
// A drag that brings anything but local files, or a name of CCHMAXPATH bytes or more, reaches no
// window procedure at all: it is refused before.
//
// The target tells the source that an item has been dealt with by DrgSendTransferMsg with
// DM_ENDCONVERSATION and DMFL_TARGETSUCCESSFUL; the drop counts as done (a copy) for the source when
// at least one item was ended so.
//
// Everything here belongs to the main thread. Strings are the bytes the file system uses.
#pragma once

#include "pmbase.h"

using HSTR = Handle<struct StringHandleKind>;

inline constexpr ULONG DM_ENDCONVERSATION = 0x032B;  // 811; mp1 the item's ulItemID, mp2 DMFL_*
inline constexpr ULONG DM_DRAGLEAVE = 0x032D;        // 813; mp1 PDRAGINFO
inline constexpr ULONG DM_DRAGOVER = 0x032E;         // 814; mp1 PDRAGINFO, mp2 pointer (desktop x low, y high)
inline constexpr ULONG DM_DROP = 0x032F;             // 815; mp1 PDRAGINFO, mp2 pointer

// DM_DRAGOVER answers: the drop indicator in the low word, the default operation in the high word.
inline constexpr USHORT DOR_NODROP = 0;     // not here, but perhaps elsewhere in the window
inline constexpr USHORT DOR_DROP = 1;       // a drop here is taken
inline constexpr USHORT DOR_NODROPOP = 2;   // not with the operation asked for
inline constexpr USHORT DOR_NEVERDROP = 3;  // never, however the drag goes on

// Operations: DRAGINFO::usOperation is DO_DEFAULT unless the user holds keys that ask for one:
// Ctrl a copy, Shift a move, Ctrl+Shift a link.
inline constexpr USHORT DO_COPY = 0x0010;
inline constexpr USHORT DO_LINK = 0x0018;
inline constexpr USHORT DO_MOVE = 0x0020;
inline constexpr USHORT DO_DEFAULT = 0xBFFE;
inline constexpr USHORT DO_UNKNOWN = 0xBFFF;

inline constexpr ULONG DMFL_TARGETSUCCESSFUL = 0x0001;
inline constexpr ULONG DMFL_TARGETFAIL = 0x0002;

struct DRAGITEM {
  HWND hwndItem;  // the window that stands for the item at its source; NULLHANDLE for another program
  ULONG ulItemID;
  HSTR hstrType;  // "File" or "Directory", as the source saw it when the drag began
  HSTR hstrContainerName;
  HSTR hstrSourceName;
  USHORT fsSupportedOps;  // DO_* the source allows, as bits: 1 copy, 2 move, 4 link
};
using PDRAGITEM = DRAGITEM*;

inline constexpr USHORT DO_COPYABLE = 0x0001;
inline constexpr USHORT DO_MOVEABLE = 0x0002;
inline constexpr USHORT DO_LINKABLE = 0x0004;

struct DRAGINFO {
  ULONG cbDraginfo;   // sizeof(DRAGINFO)
  USHORT cbDragitem;  // sizeof(DRAGITEM)
  USHORT usOperation;
  HWND hwndSource;  // NULLHANDLE for another program
  SHORT xDrop;      // the pointer, desktop coordinates
  SHORT yDrop;
  USHORT cditem;
};
using PDRAGINFO = DRAGINFO*;

// Gives the caller access to the drag information of a message; FALSE for anything that is not
// live drag information.
BOOL DrgAccessDraginfo(PDRAGINFO pdinfo);
// Ends an access that DrgAccessDraginfo gave; FALSE for anything that is not live drag information.
BOOL DrgFreeDraginfo(PDRAGINFO pdinfo);
// The number of items; 0 for anything that is not live drag information.
ULONG DrgQueryDragitemCount(PDRAGINFO pdinfo);
// Item `index` (from 0); nullptr past the last item or for anything that is not drag information.
PDRAGITEM DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG index);

// String handles: made from a NUL-terminated string; 0 for none.
HSTR DrgAddStrHandle(PCSZ psz);
BOOL DrgDeleteStrHandle(HSTR hstr);
// The length of the string without its NUL; 0 for an unknown handle.
ULONG DrgQueryStrNameLen(HSTR hstr);
// Copies at most cbBuffer - 1 bytes of the string and a NUL into pBuffer; returns the bytes copied
// without the NUL. An unknown handle gives an empty string and 0.
ULONG DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer);

// Sends a message of the transfer conversation to an item's window. For an item of another program
// (hwndItem NULLHANDLE), DM_ENDCONVERSATION records how the target ended the item, for the answer
// to the source; TRUE when it was recorded or the message sent.
MRESULT DrgSendTransferMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
