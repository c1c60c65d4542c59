// Dialogs from templates and their controls, driven by messages only.
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <iterator>

#include "dlg_fixture.h"

using namespace wintest;
using namespace dlgtest;

namespace {

// kDialog is the resource id of kTemplate, registered in every SetUp.
constexpr ULONG kDialog = 100;
constexpr USHORT kLabel = 0xFFFF;
// The second field limits the entry field 111 to 5 characters. In the filtering test, "1234567"
// set there comes back as "12345".
constexpr ENTRYFDATA kFiveChars{sizeof(ENTRYFDATA), 5, 0, 0};
constexpr ULONG kShown = WS_VISIBLE;

// The first item is the frame: an interior of 220 by 120 dialog units. For the rest, x and y count
// from the bottom left. WS_GROUP starts a group: 103-104, the radios 105-107, 108 with 111, then
// the push buttons.
const DLGTEMPLATEITEM kTemplate[] = {
    {WC_FRAME, "Recorder", FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 0, 0, 220, 120, kDialog, nullptr},
    {WC_STATIC, "~Name:", SS_TEXT | DT_LEFT | kShown, 0, 8, 100, 40, 8, kLabel, nullptr},
    {WC_ENTRYFIELD, "start", ES_MARGIN | WS_TABSTOP | kShown, 0, 50, 100, 120, 8, 101, nullptr},
    {WC_LISTBOX, "", WS_TABSTOP | kShown, 0, 8, 40, 80, 50, 102, nullptr},
    {WC_BUTTON, "~Check", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | kShown, 0, 100, 80, 50, 10, 103, nullptr},
    {WC_BUTTON, "Plain", BS_CHECKBOX | BS_NOPOINTERFOCUS | kShown, 0, 100, 68, 50, 10, 104, nullptr},
    {WC_BUTTON, "~Alpha", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | kShown, 0, 100, 56, 50, 10, 105, nullptr},
    {WC_BUTTON, "Beta", BS_AUTORADIOBUTTON | kShown, 0, 100, 46, 50, 10, 106, nullptr},
    {WC_BUTTON, "~Gamma", BS_AUTORADIOBUTTON | kShown, 0, 100, 36, 50, 10, 107, nullptr},
    {WC_BUTTON, "Other", BS_AUTORADIOBUTTON | WS_GROUP | kShown, 0, 160, 56, 50, 10, 108, nullptr},
    {WC_ENTRYFIELD, "", ES_MARGIN | kShown, 0, 160, 40, 40, 8, 111, &kFiveChars},
    {WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | kShown, 0, 8, 6, 46, 14, DID_OK, nullptr},
    {WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP | kShown, 0, 60, 6, 46, 14, DID_CANCEL, nullptr},
    {WC_BUTTON, "~Extra", BS_PUSHBUTTON | WS_TABSTOP | kShown, 0, 112, 6, 46, 14, 110, nullptr},
};

const RESOURCE kResources[] = {{RT_DIALOG, kDialog, kTemplate, static_cast<ULONG>(std::size(kTemplate))}};

// Logs every message and ends the dialog with the id of any command, as simple dialogs do.
MRESULT RecordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Log().push_back(Logged{hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2), WindowCallIsFromQueue()});
  if (CurrentHandler())
    if (std::optional<MRESULT> r = CurrentHandler()(hwnd, msg, mp1, mp2)) return *r;
  if (msg == WM_COMMAND) {
    WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
    return nullptr;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class DialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WinRegisterResources(NULLHANDLE, kResources, 1);
    ControlsRegisterClasses();
    owner = MakeTopWindow(400, 300);
  }

  // The steps run in order inside the dialog's modal loop. data reaches WM_INITDLG as its mp2.
  ULONG Run(std::vector<Step> steps, PVOID data = nullptr) {
    return RunModal(std::move(steps),
                    [&] { return WinDlgBox(HWND_DESKTOP, owner, RecordingDlgProc, NULLHANDLE, kDialog, data); });
  }

  HWND owner = NULLHANDLE;
};

// True for any nonzero check state.
bool Checked(HWND dlg, ULONG id) { return WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, MPVOID, MPVOID) != nullptr; }

// Returning nullptr for command 110 keeps the dialog open, and handling LN_ENTER stops Enter in
// the list from pressing OK, so only the final step's WinDismissDlg ends it with 42. During the
// modal loop the owner is disabled, and it is enabled again afterwards.
TEST_F(DialogTest, ProcedureGetsInitCommandsAndNotificationsAndTheDismissResultComesBack) {
  CurrentHandler() = [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> std::optional<MRESULT> {
    // The creation data is the procedure's to keep in the dialog's own words.
    if (msg == WM_INITDLG) WinSetWindowPtr(hwnd, QWL_USER, PVOIDFROMMP(mp2));
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == 110) return nullptr;       // stays open
    if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == LN_ENTER) return nullptr;  // handled: no default button
    return std::nullopt;
  };
  int data = 0;
  bool changeToldBeforeSetReturned = false;
  BOOL ownerEnabledMeanwhile = TRUE;
  PVOID kept = nullptr;
  const ULONG result =
      Run({[&](HWND d) {
             ownerEnabledMeanwhile = WinIsWindowEnabled(owner);
             kept = WinQueryWindowPtr(d, QWL_USER);
             WinSendDlgItemMsg(d, 110, BM_CLICK, MPVOID, MPVOID);
           },
           [&](HWND d) {
             const size_t before = Log().size();
             WinSetDlgItemText(d, 101, "abc");
             // The log grows before WinSetDlgItemText returns, so EN_CHANGE is sent to the dialog
             // synchronously rather than posted.
             changeToldBeforeSetReturned = Log().size() > before;
             WinSendDlgItemMsg(d, 102, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP("item"));
             Key(WinWindowFromID(d, 102), VK_NEWLINE);
           },
           [&](HWND d) { WinDismissDlg(d, 42); }},
          &data);
  EXPECT_EQ(result, 42u);
  EXPECT_EQ(kept, &data);
  EXPECT_TRUE(changeToldBeforeSetReturned);
  EXPECT_FALSE(ownerEnabledMeanwhile);
  EXPECT_TRUE(WinIsWindowEnabled(owner));
  // The log keeps only the low 32 bits of mp2, so the pointer is cut down the same way for the
  // comparison.
  const ULONG dataLow = static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(&data));
  // The second list names the messages that take part in the comparison. std::nullopt leaves
  // WM_INITDLG's mp1 unchecked.
  ExpectSequence({{WM_INITDLG, std::nullopt, dataLow},
                  {WM_COMMAND, 110u, LONGFROMMP(MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE))},
                  {WM_CONTROL, LONGFROMMP(MPFROM2SHORT(101, EN_CHANGE))},
                  {WM_CONTROL, LONGFROMMP(MPFROM2SHORT(102, LN_ENTER))}},
                 {WM_INITDLG, WM_COMMAND, WM_CONTROL});
}

// Answering FALSE leaves the focus to the dialog, which puts it on 101, the first tab stop in the
// template. Answering TRUE keeps the focus where the procedure put it, on Cancel.
TEST_F(DialogTest, InitDlgAnswerDecidesWhereTheFocusGoes) {
  for (const bool procedureSetsFocus : {false, true}) {
    SCOPED_TRACE(procedureSetsFocus);
    CurrentHandler() = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM) -> std::optional<MRESULT> {
      if (msg != WM_INITDLG) return std::nullopt;
      if (!procedureSetsFocus) return MRFROMLONG(FALSE);
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_CANCEL));
      return MRFROMLONG(TRUE);
    };
    USHORT focusId = 0;
    Run({[&](HWND d) {
      focusId = WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID);
      WinDismissDlg(d, 0);
    }});
    EXPECT_EQ(focusId, procedureSetsFocus ? DID_CANCEL : 101);
  }
}

// The result is 0 when the key did not end the dialog, because the last step dismisses with 0. The
// 'e' and 'E' cases use Extra's mnemonic: it presses Extra with Alt from the entry field or alone
// from a button, but alone in the entry field it is just typed.
TEST_F(DialogTest, DialogKeysPressButtonsAndEndTheDialog) {
  struct Case {
    const char* name;
    USHORT focus;  // the control that has the focus and gets the key
    USHORT vk, fs, ch;
    ULONG result;  // 0: the key did not end the dialog
  };
  const Case cases[] = {
      {"Enter presses the default button", 101, VK_NEWLINE, 0, 0, DID_OK},
      {"keypad Enter too", 101, VK_ENTER, 0, 0, DID_OK},
      {"Enter on a push button presses it", 110, VK_NEWLINE, 0, 0, 110},
      {"Space on a push button presses it", 110, VK_SPACE, 0, ' ', 110},
      {"Esc cancels", 102, VK_ESC, 0, 0, DID_CANCEL},
      {"Enter in a list the dialog leaves alone presses the default button", 102, VK_NEWLINE, 0, 0, DID_OK},
      {"Alt+mnemonic presses that button", 101, 0, KC_ALT, 'e', 110},
      {"the mnemonic alone works from a button", DID_OK, 0, 0, 'E', 110},
      {"the mnemonic alone is typing in an entry field", 101, 0, 0, 'e', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ULONG result = Run({[&](HWND d) { WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, c.focus)); },
                              [&](HWND d) { Key(WinWindowFromID(d, c.focus), c.vk, c.fs, c.ch); },
                              [&](HWND d) { WinDismissDlg(d, 0); }});
    EXPECT_EQ(result, c.result);
  }
}

// The dialog's answer is DID_CANCEL, just as if Cancel had been pressed.
TEST_F(DialogTest, CloseBecomesCancel) {
  EXPECT_EQ(Run({[](HWND d) { WinPostMsg(d, WM_CLOSE, MPVOID, MPVOID); }}), DID_CANCEL);
  // The default procedure turns the close into a Cancel command, posted like a button's.
  ExpectSequence({{WM_INITDLG, sent}, {WM_CLOSE, posted}, {WM_COMMAND, posted, DID_CANCEL}},
                 {WM_INITDLG, WM_CLOSE, WM_COMMAND});
}

// Focus starts on 101. Eight tabs go round once and come back to 102, entering the radio group at
// 105 while none is checked. After 106 is checked, five back-tabs from 102 enter the group at 106.
TEST_F(DialogTest, TabMovesThroughTabStopsAndIntoTheCheckedRadioButton) {
  std::vector<USHORT> forward, backward;
  const auto focusId = [] { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); };
  Run({[&](HWND d) {
         for (int i = 0; i < 8; ++i) {
           Key(WinQueryFocus(HWND_DESKTOP), VK_TAB);
           forward.push_back(focusId());
         }
         WinSendDlgItemMsg(d, 106, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
         for (int i = 0; i < 5; ++i) {
           Key(WinQueryFocus(HWND_DESKTOP), VK_BACKTAB);
           backward.push_back(focusId());
         }
       },
       [](HWND d) { WinDismissDlg(d, 0); }});
  // 104 and 106-108 and 111 have no tab stop; the group of 105 is entered at its checked button.
  EXPECT_EQ(forward, (std::vector<USHORT>{102, 103, 105, DID_OK, DID_CANCEL, 110, 101, 102}));
  EXPECT_EQ(backward, (std::vector<USHORT>{101, 110, DID_CANCEL, DID_OK, 106}));
}

// The expected answers count the group's buttons from 1 and give 0 while none of 105-107 is
// checked. 108 starts a group of its own, so checking it leaves that answer at 0.
TEST_F(DialogTest, RadioButtonsWorkWithinTheirGroup) {
  std::vector<int> indexes;
  std::vector<bool> other;
  Run({[&](HWND d) {
    WinSendDlgItemMsg(d, 108, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    indexes.push_back(ShortResult(WinSendDlgItemMsg(d, 105, BM_QUERYCHECKINDEX, MPVOID, MPVOID)));
    WinSendDlgItemMsg(d, 106, BM_CLICK, MPVOID, MPVOID);
    indexes.push_back(ShortResult(WinSendDlgItemMsg(d, 105, BM_QUERYCHECKINDEX, MPVOID, MPVOID)));
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, 106));
    // The down arrow moves both the check and the focus to the next button of the group, here from
    // 106 to 107.
    Key(WinWindowFromID(d, 106), VK_DOWN);
    indexes.push_back(ShortResult(WinSendDlgItemMsg(d, 107, BM_QUERYCHECKINDEX, MPVOID, MPVOID)));
    // Past the last button of the group the arrow wraps round to its first one.
    Key(WinWindowFromID(d, 107), VK_DOWN);
    indexes.push_back(ShortResult(WinSendDlgItemMsg(d, 106, BM_QUERYCHECKINDEX, MPVOID, MPVOID)));
    // 108 stays checked throughout, because it is outside the group that the clicks and arrows
    // change.
    for (ULONG id : {105, 106, 107, 108}) other.push_back(Checked(d, id));
    WinDismissDlg(d, 0);
  }});
  EXPECT_EQ(indexes, (std::vector<int>{0, 2, 3, 1}));
  EXPECT_EQ(other, (std::vector<bool>{true, false, false, true}));
}

// A mnemonic does what a click does: on a radio button it selects that one and clears the rest of
// its group, however often it comes; on a check box it toggles. The keys come as Qt delivers a
// person's (shortcuts tried first) to the field that has the focus, a drop-down's among them.
constexpr ULONG kMnemonicDialog = 200;
const DLGTEMPLATEITEM kMnemonicTemplate[] = {
    {WC_FRAME, "Mnemonics", FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 0, 0, 220, 100, kMnemonicDialog, nullptr},
    {WC_COMBOBOX, "", CBS_DROPDOWN | WS_TABSTOP | kShown, 0, 8, 80, 100, 12, 201, nullptr},
    {WC_ENTRYFIELD, "", ES_MARGIN | WS_TABSTOP | kShown, 0, 120, 80, 90, 8, 202, nullptr},
    {WC_BUTTON, "~Check", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | kShown, 0, 8, 60, 60, 10, 203, nullptr},
    {WC_BUTTON, "~Alpha", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | kShown, 0, 100, 60, 60, 10, 204, nullptr},
    {WC_BUTTON, "~Beta", BS_AUTORADIOBUTTON | kShown, 0, 100, 48, 60, 10, 205, nullptr},
    {WC_BUTTON, "~Gamma", BS_AUTORADIOBUTTON | kShown, 0, 100, 36, 60, 10, 206, nullptr},
    {WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | kShown, 0, 8, 6, 46, 14, DID_OK, nullptr},
};

// Each run starts with 204 checked, the check box 203 clear, and the focus in the drop-down (201)
// or the entry field (202). Every case runs from both fields, which makes ten dialogs in all.
TEST_F(DialogTest, MnemonicsSelectRadioButtonsAndToggleCheckBoxes) {
  const RESOURCE resource{RT_DIALOG, kMnemonicDialog, kMnemonicTemplate,
                          static_cast<ULONG>(std::size(kMnemonicTemplate))};
  WinRegisterResources(NULLHANDLE, &resource, 1);
  struct Case {
    const char* name;
    std::vector<int> letters;   // Alt+letter, each from the field
    std::vector<bool> checked;  // 203 (check box), then 204, 205, 206 (radio group)
  };
  const Case cases[] = {
      {"a radio button's mnemonic selects it alone", {Qt::Key_G}, {false, false, false, true}},
      {"and again leaves it selected", {Qt::Key_G, Qt::Key_G}, {false, false, false, true}},
      {"another of the group takes over", {Qt::Key_G, Qt::Key_B}, {false, false, true, false}},
      {"a check box's mnemonic toggles it", {Qt::Key_C}, {true, true, false, false}},
      {"twice clears it again", {Qt::Key_C, Qt::Key_C}, {false, true, false, false}},
  };
  for (const USHORT field : {201, 202}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (field == 201 ? ", from a drop-down" : ", from an entry field"));
      std::vector<bool> checked;
      std::vector<Step> steps{[field](HWND d) {
        WinSendDlgItemMsg(d, 204, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, field));
      }};
      // One step a key: what the key posts is handled before the next step.
      for (const int letter : c.letters)
        steps.push_back([letter](HWND) { QTest::keyClick(QApplication::focusWidget(), letter, Qt::AltModifier); });
      // checked is captured by reference. This is sound because RunModal runs every step before it
      // returns.
      steps.push_back([&](HWND d) {
        for (ULONG id : {203, 204, 205, 206}) checked.push_back(Checked(d, id));
        WinDismissDlg(d, 0);
      });
      RunModal(steps,
               [&] { return WinDlgBox(HWND_DESKTOP, owner, RecordingDlgProc, NULLHANDLE, kMnemonicDialog, nullptr); });
      EXPECT_EQ(checked, c.checked);
    }
  }
}

// press and release go straight to the widget through sendEvent, at 4 pixels from its left edge
// and at half its height. BM_CLICK on the plain check box leaves it unchecked as well.
TEST_F(DialogTest, ClicksTickAnAutomaticCheckBoxButNeverAPlainOne) {
  const auto click = [](HWND control) {
    QWidget* w = WidgetOf(control);
    const QPointF at(4, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
  };
  // Each flag starts at the opposite of its expected value, so a step that never ran makes the
  // check fail.
  bool plainBefore = false, plainAfter = true, autoAfter = false;
  Run({[&](HWND d) {
         WinSendDlgItemMsg(d, 104, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
         plainBefore = Checked(d, 104);
         click(WinWindowFromID(d, 103));
         click(WinWindowFromID(d, 104));
         WinSendDlgItemMsg(d, 104, BM_CLICK, MPVOID, MPVOID);
       },
       [&](HWND d) {
         plainAfter = Checked(d, 104);
         autoAfter = Checked(d, 103);
         WinDismissDlg(d, 0);
       }});
  EXPECT_FALSE(plainBefore);
  EXPECT_FALSE(plainAfter);
  EXPECT_TRUE(autoAfter);
  // Both still tell their owner that they were clicked.
  ExpectSequence({{WM_CONTROL, LONGFROMMP(MPFROM2SHORT(104, BN_CLICKED))},
                  {WM_CONTROL, LONGFROMMP(MPFROM2SHORT(103, BN_CLICKED))},
                  {WM_CONTROL, LONGFROMMP(MPFROM2SHORT(104, BN_CLICKED))}},
                 {WM_CONTROL});
}

// Trace: "1x2y" is filtered to "12", and the handler's own set is told again, which makes two
// changes. A typed 'a' is removed, and '3' stays, giving "123". Forty sevens are cut to the
// default limit of 32, or kept whole once the limit is 1023. Field 111 stops at its 5.
TEST_F(DialogTest, EntryFieldChangesCanBeFilteredByTheOwnerAndKeepTheLimit) {
  // The owner removes non-digits on every change, as a numeric field does; its own change is told
  // again and then left alone.
  CurrentHandler() = [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) -> std::optional<MRESULT> {
    if (msg != WM_CONTROL || SHORT1FROMMP(mp1) != 101 || SHORT2FROMMP(mp1) != EN_CHANGE) return std::nullopt;
    std::string text = ItemText(hwnd, 101), digits;
    for (char c : text)
      if (c >= '0' && c <= '9') digits += c;
    if (digits != text) WinSetDlgItemText(hwnd, 101, digits.c_str());
    return nullptr;
  };
  std::vector<std::string> texts;
  size_t changes = 0;
  const std::string forty(40, '7');
  Run({[&](HWND d) {
    Log().clear();
    WinSetDlgItemText(d, 101, "1x2y");
    // Only the messages from the first set are counted, because the log was cleared just before
    // it.
    changes = CountLogged(d, WM_CONTROL);
    texts.push_back(ItemText(d, 101));
    Key(WinWindowFromID(d, 101), 0, 0, 'a');  // typed: removed again
    Key(WinWindowFromID(d, 101), 0, 0, '3');
    texts.push_back(ItemText(d, 101));
    WinSetDlgItemText(d, 101, forty.c_str());
    texts.push_back(ItemText(d, 101));
    WinSendDlgItemMsg(d, 101, EM_SETTEXTLIMIT, MPFROMSHORT(1023), MPVOID);
    WinSetDlgItemText(d, 101, forty.c_str());
    texts.push_back(ItemText(d, 101));
    WinSetDlgItemText(d, 111, "1234567");
    texts.push_back(ItemText(d, 111));
    WinDismissDlg(d, 0);
  }});
  EXPECT_EQ(changes, 2u);
  EXPECT_EQ(texts, (std::vector<std::string>{"12", "123", std::string(32, '7'), forty, "12345"}));
}

// Leading and trailing spaces are allowed. Empty, non-digit and out-of-range texts fail and leave
// the target unchanged at 99. Unsigned takes 0..65535 and signed takes -32768..32767, so "-1"
// fails unsigned and "32768" fails signed.
TEST_F(DialogTest, DlgItemShortReadsAndWritesDecimalNumbers) {
  struct Case {
    const char* text;
    BOOL fSigned;
    BOOL ok;
    int value;  // what the result holds afterwards (untouched stays 99)
  };
  const Case cases[] = {
      {"65535", FALSE, TRUE, 65535}, {" 12 ", FALSE, TRUE, 12},      {"0", FALSE, TRUE, 0},    {"", FALSE, FALSE, 99},
      {"65536", FALSE, FALSE, 99},   {"-1", FALSE, FALSE, 99},       {"1x", FALSE, FALSE, 99}, {"-5", TRUE, TRUE, -5},
      {"32768", TRUE, FALSE, 99},    {"-32768", TRUE, TRUE, -32768},
  };
  std::vector<std::pair<BOOL, int>> got;
  std::string written;
  Run({[&](HWND d) {
    for (const Case& c : cases) {
      WinSetDlgItemText(d, 101, c.text);
      USHORT u = 99;
      SHORT s = 99;
      // The pointer type matches fSigned: a SHORT for signed reads and a USHORT otherwise.
      const BOOL ok = WinQueryDlgItemShort(d, 101, c.fSigned ? static_cast<PVOID>(&s) : &u, c.fSigned);
      got.emplace_back(ok, c.fSigned ? s : u);
    }
    WinSetDlgItemShort(d, 101, 65535, FALSE);
    written = ItemText(d, 101);
    // Written as signed, the 16-bit value 65535 reads as -1.
    WinSetDlgItemShort(d, 101, 65535, TRUE);
    written += "," + ItemText(d, 101);
    WinDismissDlg(d, 0);
  }});
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(got[i].first, cases[i].ok);
    EXPECT_EQ(got[i].second, cases[i].value);
  }
  EXPECT_EQ(written, "65535,-1");
}

// The dialog has no steps, so only the handler can end it. It does so with 7, once a timer tick,
// the posted UM_PING and a paint have all reached the owner while the dialog is modal.
TEST_F(DialogTest, ModalLoopKeepsServingTheOwnerAndPassesQuitOn) {
  constexpr ULONG UM_PING = WM_USER + 5;
  bool timer = false, posted = false, painted = false;
  CurrentHandler() = [&](HWND hwnd, ULONG msg, MPARAM, MPARAM) -> std::optional<MRESULT> {
    if (hwnd != owner) return std::nullopt;
    timer = timer || msg == WM_TIMER;
    posted = posted || msg == UM_PING;
    painted = painted || msg == WM_PAINT;
    if (timer && posted && painted && DlgQueryModal() != NULLHANDLE) WinDismissDlg(DlgQueryModal(), 7);
    return std::nullopt;
  };
  WinStartTimer(hab, owner, 1, 20);
  WinPostMsg(owner, UM_PING, MPVOID, MPVOID);
  WinInvalidateRect(owner, nullptr, FALSE);
  // Flushes what the first post and invalidation produced, so that the flags reset next are set
  // only by messages served inside the dialog's loop.
  Pump();  // nothing is owed before the dialog: what the dialog's loop serves comes after this
  timer = posted = painted = false;
  WinPostMsg(owner, UM_PING, MPVOID, MPVOID);
  WinInvalidateRect(owner, nullptr, FALSE);
  EXPECT_EQ(Run({}), 7u);
  WinStopTimer(hab, owner, 1);

  // A quit while a dialog runs ends the dialog as cancelled and still ends the loop outside.
  CurrentHandler() = nullptr;
  // The quit ends the dialog with FALSE. WinGetMsg afterwards still returns FALSE with WM_QUIT, so
  // an outer loop would end too.
  EXPECT_EQ(Run({[](HWND) { WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID); }}), static_cast<ULONG>(FALSE));
  QMSG q{};
  EXPECT_FALSE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(q.msg, WM_QUIT);
}

// 4711 has no registered template, so WinDlgBox answers DID_ERROR. The owner is not a dialog, so
// WinDismissDlg fails on it.
TEST_F(DialogTest, MissingTemplateIsAnError) {
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, RecordingDlgProc, NULLHANDLE, 4711, nullptr), DID_ERROR);
  EXPECT_EQ(WinDismissDlg(owner, 1), FALSE);
}

// Sizes and the button's position are compared after converting their dialog units with
// DlgToPixelsX and DlgToPixelsY.
TEST_F(DialogTest, TemplateSizesFollowDialogUnits) {
  SWP dlg{}, button{};
  Run({[&](HWND d) {
    WinQueryWindowPos(WinWindowFromID(d, DID_OK), &button);
    // The template gives the interior; the decorations come on top of it.
    dlg.cx = WidgetOf(d)->width();
    dlg.cy = WidgetOf(d)->height();
    WinDismissDlg(d, 0);
  }});
  EXPECT_EQ(dlg.cx, DlgToPixelsX(220));
  EXPECT_EQ(dlg.cy, DlgToPixelsY(120));
  EXPECT_EQ(button.x, DlgToPixelsX(8));
  EXPECT_EQ(button.y, DlgToPixelsY(6));
  EXPECT_EQ(button.cx, DlgToPixelsX(46));
  EXPECT_EQ(button.cy, DlgToPixelsY(14));
}

// A list box shows whole rows: its height shrinks to the rows that fit, its top edge stays.
TEST_F(DialogTest, AListBoxShowsOnlyWholeRows) {
  SWP list{};
  int viewport = 0, row = 0, frame = 0;
  Run({[&](HWND d) {
    const HWND h = WinWindowFromID(d, 102);
    WinSendMsg(h, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP("item"));
    WinQueryWindowPos(h, &list);
    // If the widget is not a QListWidget, row stays 0 and the ASSERT_GT below stops the test.
    if (auto* widget = dynamic_cast<QListWidget*>(WidgetOf(h))) {
      viewport = widget->viewport()->height();
      row = widget->sizeHintForRow(0);
      frame = widget->frameWidth();
    }
    WinDismissDlg(d, 0);
  }});
  ASSERT_GT(row, 0);
  // For example, with rows of 16 pixels and a frame of 1, a template height of 100 pixels becomes
  // 98: a 96-pixel viewport of six whole rows plus two frame pixels. The top edge stays put and
  // the height loses less than one row.
  EXPECT_EQ(list.y + list.cy, DlgToPixelsY(40) + DlgToPixelsY(50)) << "the top edge stays";
  EXPECT_LE(list.cy, DlgToPixelsY(50));
  EXPECT_GT(list.cy, DlgToPixelsY(50) - row);
  EXPECT_EQ(viewport, list.cy - 2 * frame);
  EXPECT_EQ(viewport % row, 0) << viewport << " pixels for rows of " << row;
}

}  // namespace
