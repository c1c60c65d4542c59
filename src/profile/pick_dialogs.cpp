// The "Select Previous File" dialog's template.
#include <iterator>

#include "profile/pick.h"
#include "resources/resources.h"

namespace {

constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// The list comes first, so that it has the focus when the dialog opens.
const DLGTEMPLATEITEM kPickDialog[] = {
    {WC_FRAME, "Select Previous File", FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 0, 0, 295, 98, IDD_PICK, nullptr},
    {WC_LISTBOX, "", LS_HORZSCROLL | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 8, 26, 279, 66, IDC_PICKLIST, nullptr},
    {WC_BUTTON, "OK", kButton | BS_DEFAULT | WS_GROUP, 0, 61, 6, 50, 14, DID_OK, nullptr},
    {WC_BUTTON, "~Delete", kButton, 0, 123, 6, 50, 14, IDC_PICKDELETE, nullptr},
    {WC_BUTTON, "Cancel", kButton, 0, 185, 6, 50, 14, DID_CANCEL, nullptr},
};

const RESOURCE kPickDialogs[] = {
    {RT_DIALOG, IDD_PICK, kPickDialog, static_cast<ULONG>(std::size(kPickDialog))},
};

}  // namespace

void RegisterPickDialogs() {
  WinRegisterResources(NULLHANDLE, kPickDialogs, static_cast<ULONG>(std::size(kPickDialogs)));
}
