// The list box by its messages, subclassing a control, and message boxes answered by messages.
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTextDocument>
#include <cstring>

#include "dlg_fixture.h"

using namespace wintest;
using namespace dlgtest;

namespace {

// Every test gets a fresh 300 by 200 owner with a list box, id 55, inside it. That id comes back
// in the list's WM_CONTROL notifications.
class ControlTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ControlsRegisterClasses();
    owner = MakeTopWindow(300, 200);
    list = WinCreateWindow(owner, WC_LISTBOX, "", WS_VISIBLE | LS_HORZSCROLL, 10, 10, 200, 150, owner, HWND_TOP, 55,
                           nullptr, nullptr);
    ASSERT_NE(list, NULLHANDLE);
  }

  // mp1 goes through USHORT so that negative values such as LIT_END keep their 16-bit pattern. The
  // answer is read back as a SHORT, so LIT_ERROR and LIT_NONE compare as negative numbers.
  SHORT Send(ULONG msg, SHORT mp1, MPARAM mp2 = MPVOID) {
    return ShortResult(WinSendMsg(list, msg, MPFROMSHORT(static_cast<USHORT>(mp1)), mp2));
  }
  std::string Text(SHORT index) {
    char buf[64];
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(index), sizeof buf), buf);
    return buf;
  }
  // The count is queried again on each pass, so this reflects the list as it is at the time of the
  // call.
  std::vector<std::string> Items() {
    std::vector<std::string> out;
    for (SHORT i = 0; i < Send(LM_QUERYITEMCOUNT, 0); ++i) out.push_back(Text(i));
    return out;
  }

  HWND owner = NULLHANDLE;
  HWND list = NULLHANDLE;
};

// Trace: pear goes to 0; Apple goes before it at 0; banana falls between them at 1; apple comes
// after Apple at 1. zeta goes to the end at 4, first to 0, and middle to 3. Position 99 is past
// the end, so the item is appended at 7, while -7 is refused and nothing is inserted.
TEST_F(ControlTest, ListBoxInsertsSortedAndAtPositions) {
  struct Case {
    SHORT where;
    const char* text;
    SHORT index;
  };
  const Case cases[] = {
      {LIT_SORTASCENDING, "pear", 0},
      {LIT_SORTASCENDING, "Apple", 0},
      {LIT_SORTASCENDING, "banana", 1},
      {LIT_SORTASCENDING, "apple", 1},  // equal but for case: after the capital, before what follows
      {LIT_END, "zeta", 4},
      {0, "first", 0},
      {3, "middle", 3},
      {99, "past the end", 7},
      {-7, "bad position", LIT_ERROR},
  };
  for (const Case& c : cases) EXPECT_EQ(Send(LM_INSERTITEM, c.where, MPFROMP(c.text)), c.index) << c.text;
  EXPECT_EQ(Items(),
            (std::vector<std::string>{"first", "Apple", "apple", "middle", "banana", "pear", "zeta", "past the end"}));
}

// A combo box shares the list box's messages for its list, but the text of its entry field is
// separate from the list.
TEST_F(ControlTest, ComboBoxOffersItsListAndKeepsTheFieldsText) {
  const HWND combo = WinCreateWindow(owner, WC_COMBOBOX, "", WS_VISIBLE | CBS_DROPDOWN | ES_MARGIN, 10, 170, 200, 24,
                                     owner, HWND_TOP, 57, nullptr, nullptr);
  ASSERT_NE(combo, NULLHANDLE);
  WinSetWindowText(combo, "typed");
  auto insert = [combo](SHORT where, const char* text) {
    return ShortResult(WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(where)), MPFROMP(text)));
  };
  EXPECT_EQ(insert(LIT_END, "first"), 0);
  EXPECT_EQ(insert(LIT_END, "second"), 1);
  EXPECT_EQ(insert(0, "zero"), 0);
  // A sorted insert is refused here, although the plain list box accepts it, so the count stays at
  // 3.
  EXPECT_EQ(insert(LIT_SORTASCENDING, "sorted"), LIT_ERROR);
  EXPECT_EQ(ShortResult(WinSendMsg(combo, LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 3);
  std::vector<std::string> items;
  for (SHORT i = 0; i < 3; ++i) {
    char text[8];  // "second" fits; a longer text would be cut with its NUL kept
    WinSendMsg(combo, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof text), text);
    items.push_back(text);
  }
  EXPECT_EQ(items, (std::vector<std::string>{"zero", "first", "second"}));
  char field[32];
  WinQueryWindowText(combo, sizeof field, field);
  EXPECT_STREQ(field, "typed") << "filling the list leaves the field alone";
  // Choosing an item puts its text into the field, at the left (CBS_DROPDOWN is not ES_RIGHT).
  auto* box = dynamic_cast<QComboBox*>(WidgetOf(combo));
  ASSERT_NE(box, nullptr);
  // Setting the index through the widget stands in for the user picking "second" from the
  // drop-down.
  box->setCurrentIndex(2);
  WinQueryWindowText(combo, sizeof field, field);
  EXPECT_STREQ(field, "second");
  EXPECT_TRUE(box->lineEdit()->alignment() & Qt::AlignLeft);
  // Emptying the list leaves the text that the earlier pick put into the field.
  WinSendMsg(combo, LM_DELETEALL, MPVOID, MPVOID);
  EXPECT_EQ(ShortResult(WinSendMsg(combo, LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 0);
  WinQueryWindowText(combo, sizeof field, field);
  EXPECT_STREQ(field, "second");
}

// Items are 0 Black, 1 Blue, 2 black, 3 Darkblue. Flags 0 match the whole text without regard to
// case. A numeric start searches from the next item and wraps round. A start past the last of the
// four items is an error, not a wrap.
TEST_F(ControlTest, ListBoxSearchesWholeTextsPrefixesAndSubstrings) {
  for (const char* t : {"Black", "Blue", "black", "Darkblue"}) Send(LM_INSERTITEM, LIT_END, MPFROMP(t));
  struct Case {
    USHORT fl;
    SHORT start;
    const char* text;
    SHORT found;
  };
  const Case cases[] = {
      {LSS_CASESENSITIVE, LIT_FIRST, "black", 2},
      {LSS_CASESENSITIVE, LIT_FIRST, "BLACK", LIT_NONE},
      {0, LIT_FIRST, "BLACK", 0},
      {0, 0, "BLACK", 2},  // starts after item 0
      {0, 2, "BLACK", 0},  // and wraps round
      {LSS_CASESENSITIVE, LIT_FIRST, "Bl", LIT_NONE},
      {LSS_PREFIX | LSS_CASESENSITIVE, LIT_FIRST, "Bl", 0},
      {LSS_PREFIX, 0, "bl", 1},
      {LSS_SUBSTRING, LIT_FIRST, "BLUE", 1},
      {LSS_SUBSTRING | LSS_CASESENSITIVE, 1, "blue", 3},
      {0, 9, "Blue", LIT_ERROR},
  };
  for (const Case& c : cases) {
    // The flags go in the low word of mp1 and the start index in the high word.
    const SHORT found = ShortResult(
        WinSendMsg(list, LM_SEARCHSTRING, MPFROM2SHORT(c.fl, static_cast<USHORT>(c.start)), MPFROMP(c.text)));
    EXPECT_EQ(found, c.found) << c.text << " flags " << c.fl << " from " << c.start;
  }
}

// Selecting "c" at index 2 notifies the owner. Inserting "new" at 0 moves that selection to 3.
// Each deletion answers the number of items left, 4 and then 3. After that, index 3 no longer
// exists, so both deleting and selecting there fail.
TEST_F(ControlTest, ListBoxSelectionHandlesAndDeletion) {
  for (const char* t : {"a", "b", "c", "d"}) Send(LM_INSERTITEM, LIT_END, MPFROMP(t));
  EXPECT_EQ(Send(LM_QUERYSELECTION, LIT_FIRST), LIT_NONE);

  // Handles are whole pointers, as the colour dialog stores references to its table.
  static const int entries[2] = {};
  // A nonzero answer means the handle was stored. An item that never got a handle answers null.
  EXPECT_TRUE(WinSendMsg(list, LM_SETITEMHANDLE, MPFROMSHORT(2), MPFROMP(&entries[1])) != nullptr);
  EXPECT_EQ(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMSHORT(2), MPVOID), &entries[1]);
  EXPECT_EQ(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMSHORT(0), MPVOID), nullptr);

  // The log is emptied so that the sequence check sees only what the select sends.
  Log().clear();
  EXPECT_TRUE(WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMLONG(TRUE)) != nullptr);
  EXPECT_EQ(Send(LM_QUERYSELECTION, LIT_FIRST), 2);
  // Expects a single WM_CONTROL to the owner, with id 55 and LN_SELECT packed into mp1 and the
  // list's handle in mp2.
  ExpectSequence({{WM_CONTROL, LONGFROMMP(MPFROM2SHORT(55, LN_SELECT)), list.number(), owner}}, {WM_CONTROL});

  // Inserting before the selection moves it with its item; the handle goes along too.
  Send(LM_INSERTITEM, 0, MPFROMP("new"));
  EXPECT_EQ(Send(LM_QUERYSELECTION, LIT_FIRST), 3);
  EXPECT_EQ(WinSendMsg(list, LM_QUERYITEMHANDLE, MPFROMSHORT(3), MPVOID), &entries[1]);

  // Deleting another item keeps the selection; deleting the selected one leaves none.
  EXPECT_EQ(Send(LM_DELETEITEM, 0), 4);
  EXPECT_EQ(Send(LM_QUERYSELECTION, LIT_FIRST), 2);
  EXPECT_EQ(Send(LM_DELETEITEM, 2), 3);
  EXPECT_EQ(Send(LM_QUERYSELECTION, LIT_FIRST), LIT_NONE);
  EXPECT_EQ(Items(), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(Send(LM_DELETEITEM, 3), LIT_ERROR);
  EXPECT_EQ(WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(7), MPFROMLONG(TRUE)), nullptr);

  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
  // Selecting LIT_NONE with FALSE clears whatever was selected.
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_NONE)), MPFROMLONG(FALSE));
  EXPECT_EQ(Send(LM_QUERYSELECTION, LIT_FIRST), LIT_NONE);
  // Sign-extended, so that both 16- and 32-bit readings of the answer give -1.
  EXPECT_EQ(static_cast<LONG>(LONGFROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(0xFFFF), MPVOID))), -1);

  // LM_SETTOPINDEX answers nonzero while an item 1 exists. LM_DELETEALL then empties both the
  // items and the selection.
  EXPECT_TRUE(WinSendMsg(list, LM_SETTOPINDEX, MPFROMSHORT(1), MPVOID) != nullptr);
  WinSendMsg(list, LM_DELETEALL, MPVOID, MPVOID);
  EXPECT_EQ(Send(LM_QUERYITEMCOUNT, 0), 0);
  EXPECT_EQ(Send(LM_QUERYSELECTION, LIT_FIRST), LIT_NONE);
}

// The query never cuts inside a multi-byte character. The answer is the number of bytes copied,
// not counting the NUL.
TEST_F(ControlTest, ListBoxTextQueriesNeverOverrunTheBuffer) {
  Send(LM_INSERTITEM, LIT_END, MPFROMP("h\xc3\xa9llo"));  // "héllo": the é is two bytes
  EXPECT_EQ(Send(LM_QUERYITEMTEXTLENGTH, 0), 6);
  char buf[8];
  std::memset(buf, 'X', sizeof buf);
  // Four bytes of room hold "h" and the é, and the NUL; three would split the é, so it stops before.
  EXPECT_EQ(ShortResult(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(0, 4), buf)), 3);
  EXPECT_STREQ(buf, "h\xc3\xa9");
  std::memset(buf, 'X', sizeof buf);
  EXPECT_EQ(ShortResult(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(0, 3), buf)), 1);
  EXPECT_STREQ(buf, "h");
  // With 3 bytes of room, nothing is written beyond the third byte, so the fourth still holds the
  // filler.
  EXPECT_EQ(buf[3], 'X');
}

// listBefore is the procedure that WinSubclassWindow returned. ListSubclass passes it every
// message it does not refuse. seen records each inserted text in order, refused ones included.
PFNWP listBefore = nullptr;
std::vector<std::string> seen;

// Refuses items that start with "-" and counts what it saw before the list box itself answered.
MRESULT ListSubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == LM_INSERTITEM) {
    const char* text = static_cast<const char*>(mp2);
    seen.push_back(text);
    // LIT_ERROR is widened through LONG so the whole result carries the negative value. The list
    // box never sees the refused item.
    if (text[0] == '-') return MRFROMLONG(static_cast<ULONG>(static_cast<LONG>(LIT_ERROR)));
  }
  return listBefore(hwnd, msg, mp1, mp2);
}

// File names are bytes: a name that is not UTF-8 is shown with a replacement glyph but kept whole,
// in a list box and in an entry field, also when the user types around it.
TEST_F(ControlTest, BytesThatAreNotUtf8SurviveListsAndEntryFields) {
  const std::string latin1 = "caf\xE9.txt", broken = "a\xE2\x82z\xFF", good = "caf\xC3\xA9.txt";
  for (const std::string& t : {latin1, broken, good}) Send(LM_INSERTITEM, LIT_SORTASCENDING, MPFROMP(t.c_str()));
  // Sorting compares the raw bytes as unsigned: 'a' comes first, then the fourth bytes 0xC3 and
  // 0xE9 decide between the two "caf" names.
  EXPECT_EQ(Items(), (std::vector<std::string>{broken, good, latin1}));
  // The length is counted in bytes: 8 for the Latin-1 name.
  EXPECT_EQ(Send(LM_QUERYITEMTEXTLENGTH, 2), static_cast<SHORT>(latin1.size()));
  EXPECT_EQ(Send(LM_SEARCHSTRING, 0, MPFROMP(latin1.c_str())), 2);
  // A name that differs from the Latin-1 one by a single byte is not found.
  EXPECT_EQ(
      ShortResult(WinSendMsg(list, LM_SEARCHSTRING, MPFROM2SHORT(LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)),
                             MPFROMP("caf\xE8.txt"))),
      LIT_NONE);
  WinSendMsg(list, LM_SETITEMTEXT, MPFROMSHORT(1), MPFROMP("\xC0x"));
  EXPECT_EQ(Text(1), "\xC0x");
  const Window* lw = WindowFromHandle(list);
  ASSERT_NE(lw, nullptr);
  auto* widget = dynamic_cast<QListWidget*>(lw->widget.data());
  ASSERT_NE(widget, nullptr);
  // The widget shows a replacement character in place of the stray byte, while the text queried
  // through messages keeps the original bytes.
  EXPECT_EQ(widget->item(2)->text(), QString::fromUtf8("caf\xEF\xBF\xBD.txt"));

  const HWND entry =
      WinCreateWindow(owner, WC_ENTRYFIELD, "", WS_VISIBLE, 10, 170, 200, 20, owner, HWND_TOP, 56, nullptr, nullptr);
  ASSERT_NE(entry, NULLHANDLE);
  auto query = [&] {
    char buf[64] = {};
    WinQueryWindowText(entry, sizeof buf, buf);
    return std::string(buf);
  };
  struct Case {
    const char* set;
    std::vector<USHORT> typed;  // characters typed at the end, 8 for a backspace
    std::string expected;
  };
  // The "\xFF\xFE" "ab" literal is split because a hex escape takes every hex digit that follows
  // it, which would otherwise swallow the "ab". Backspace removes one character, or one stray
  // byte. A typed non-ASCII character is appended as its UTF-8 bytes.
  const Case cases[] = {
      {"caf\xE9.txt", {}, "caf\xE9.txt"},
      {"caf\xE9", {'x'}, "caf\xE9x"},
      {"\xFF\xFE"
       "ab",
       {8, 'c'},
       "\xFF\xFE"
       "ac"},
      {"\xE2\x82\xAC\xE2\x82", {8}, "\xE2\x82\xAC\xE2"},  // the euro sign stays, one bad byte goes
      {"d\xF0\x9F\x98\x80\xE9", {0x263A}, "d\xF0\x9F\x98\x80\xE9\xE2\x98\xBA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    WinSetWindowText(entry, c.set);
    EXPECT_EQ(query(), c.set);
    // A backspace is sent as VK_BACKSPACE with no character. Anything else is sent as a character
    // with no virtual key.
    for (USHORT ch : c.typed) Key(entry, ch == 8 ? VK_BACKSPACE : 0, 0, ch == 8 ? 0 : ch);
    EXPECT_EQ(query(), c.expected);
  }
  WinDestroyWindow(entry);
}

// All three texts reach the subclass procedure, but the refused one gets LIT_ERROR and never
// enters the list, so "also kept" lands at 1.
TEST_F(ControlTest, SubclassedListBoxSeesMessagesBeforeItsOwnProcedure) {
  listBefore = WinSubclassWindow(list, ListSubclass);
  ASSERT_NE(listBefore, nullptr);
  seen.clear();
  EXPECT_EQ(Send(LM_INSERTITEM, LIT_END, MPFROMP("kept")), 0);
  EXPECT_EQ(Send(LM_INSERTITEM, LIT_END, MPFROMP("-refused")), LIT_ERROR);
  EXPECT_EQ(Send(LM_INSERTITEM, LIT_END, MPFROMP("also kept")), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"kept", "-refused", "also kept"}));
  EXPECT_EQ(Items(), (std::vector<std::string>{"kept", "also kept"}));
}

// Each run records the box's id and text, applies the case's answer, and then dismisses with 99. A
// result of 99 therefore means the answer left the box open.
TEST_F(ControlTest, MessageBoxesAreAnsweredByTheirButtonsAndByClosing) {
  struct Case {
    const char* name;
    ULONG style;
    Step answer;
    ULONG result;
  };
  const auto command = [](USHORT id) {
    return [id](HWND box) { WinPostMsg(box, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); };
  };
  const auto key = [](USHORT vk) {
    return [vk](HWND box) {
      // The key goes to whatever holds the focus inside the box.
      Key(WinQueryFocus(HWND_DESKTOP), vk);
      (void)box;
    };
  };
  const Case cases[] = {
      {"Yes", MB_YESNO | MB_QUERY, command(MBID_YES), MBID_YES},
      {"No", MB_YESNO, command(MBID_NO), MBID_NO},
      {"closing a yes/no box says no", MB_YESNO, [](HWND b) { WinPostMsg(b, WM_CLOSE, MPVOID, MPVOID); }, MBID_NO},
      {"Esc on an OK box says OK", MB_OK | MB_WARNING, key(VK_ESC), MBID_OK},
      {"Enter takes the default button", MB_OKCANCEL | MB_DEFBUTTON2, key(VK_NEWLINE), MBID_CANCEL},
      {"a button the box does not have is ignored", MB_OK | MB_ERROR, command(MBID_YES), 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    USHORT id = 0;
    std::string shown;
    const ULONG result =
        RunModal({[&](HWND box) {
                    // The id 77 passed to WinMessageBox becomes the box's window id.
                    id = WinQueryWindowUShort(box, QWS_ID);
                    // The message is whichever QLabel has non-empty text. An empty label, such as
                    // the icon's, is skipped.
                    for (const QLabel* label : WidgetOf(box)->findChildren<QLabel*>())
                      if (!label->text().isEmpty()) shown = label->text().toStdString();
                  },
                  c.answer, [](HWND box) { WinDismissDlg(box, 99); }},
                 [&] { return WinMessageBox(HWND_DESKTOP, owner, "Target not found!", "Search Result", 77, c.style); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(id, 77);
    EXPECT_EQ(shown, "Target not found!");
  }
}

// A long name has no spaces to wrap at: the box still fits the screen, and its text fits the box.
TEST_F(ControlTest, AMessageBoxWrapsALongNameAnywhere) {
  const std::string name = "/tmp/" + std::string(250, 'x');
  const std::string text = "This name is too long to be opened:\n\n" + name;
  int boxWidth = 0, labelWidth = 0;
  double textWidth = 0;
  RunModal({[&](HWND box) {
             boxWidth = WidgetOf(box)->frameGeometry().width();
             for (const QLabel* label : WidgetOf(box)->findChildren<QLabel*>()) {
               if (label->text().isEmpty()) continue;
               // Lays out the label's text at the label's own width. An idealWidth larger than
               // that width would mean a line that could not be broken to fit.
               QTextDocument doc;
               doc.setDefaultFont(label->font());
               doc.setHtml(label->text());
               doc.setTextWidth(label->width());
               textWidth = doc.idealWidth();
               labelWidth = label->width();
             }
             WinDismissDlg(box, MBID_OK);
           }},
           [&] { return WinMessageBox(HWND_DESKTOP, owner, text.c_str(), "Open", 0, MB_OK | MB_WARNING); });
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_LE(boxWidth, screen->availableGeometry().width());
  EXPECT_GT(labelWidth, 0);
  EXPECT_LE(textWidth, labelWidth);
}

}  // namespace
