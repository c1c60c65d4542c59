// The file history as the viewer uses it: open, previous, pick, delete.
#include "history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Mirrors the fields of a HistoryEntry so whole entries compare with one ==.
struct Place {
  std::string path;
  std::uint64_t topRow;
  ULONG leftOffset;
  ULONG hexMode;
  bool operator==(const Place&) const = default;
};

// Copies ProcessHistory in iteration order, which the tests read as newest first.
std::vector<Place> Entries() {
  std::vector<Place> places;
  for (const HistoryEntry& e : ProcessHistory()) places.push_back({e.path, e.topRow, e.leftOffset, e.hexMode});
  return places;
}

std::vector<std::string> Paths() {
  std::vector<std::string> paths;
  for (const HistoryEntry& e : ProcessHistory()) paths.push_back(e.path);
  return paths;
}

// The history is process-wide, so clearing it on both sides keeps each test from seeing another's
// entries.
class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ProcessHistory().Clear(); }
  void TearDown() override { ProcessHistory().Clear(); }

  // The last path pushed becomes the head.
  void PushPaths(const std::vector<std::string>& leastRecentFirst) {
    for (const auto& path : leastRecentFirst) ASSERT_TRUE(PushHistory(path.c_str(), 0, 0, 0));
  }
};

}  // namespace

TEST_F(HistoryTest, PopOnEmptyGivesAnEmptyNameAndLeavesTheOutputs) {
  CHAR name[CCHMAXPATH];
  // name is filled with 'x', so the check below shows PopHistory wrote the terminator itself.
  std::memset(name, 'x', sizeof name);
  std::uint64_t top = 7;
  ULONG left = 8;
  ULONG hex = 1;
  EXPECT_FALSE(HasHistory());
  // On an empty history PopHistory fails, empties name and leaves the three numbers as they were.
  EXPECT_FALSE(PopHistory(name, &top, &left, &hex));
  EXPECT_EQ(name[0], '\0');
  EXPECT_EQ(top, 7);
  EXPECT_EQ(left, 8);
  EXPECT_EQ(hex, 1u);
  DropHistoryHead();  // nothing to drop
  EXPECT_FALSE(HasHistory());
}

TEST_F(HistoryTest, NewestFirstAndTheSamePathTwiceKeepsBothPlaces) {
  ASSERT_TRUE(PushHistory("/a", 1, 2, 0));
  ASSERT_TRUE(PushHistory("/b", 3, 40000, 1));
  ASSERT_TRUE(PushHistory("/a", 5, 6, 1));
  // A repeated path gets a new entry at the front; the older /a keeps its own place.
  EXPECT_EQ(Entries(), (std::vector<Place>{{"/a", 5, 6, 1}, {"/b", 3, 40000, 1}, {"/a", 1, 2, 0}}));

  CHAR name[CCHMAXPATH];
  std::uint64_t top = 0;
  ULONG left = 0;
  ULONG hex = 0;
  // PopHistory takes the head off; DropHistoryHead then removes /b, leaving only the oldest /a.
  ASSERT_TRUE(PopHistory(name, &top, &left, &hex));
  EXPECT_EQ((Place{name, top, left, hex}), (Place{"/a", 5, 6, 1}));
  DropHistoryHead();
  EXPECT_EQ(Entries(), (std::vector<Place>{{"/a", 1, 2, 0}}));
}

// Previous (command 9003): take the first entry off, then push the file that was shown.
TEST_F(HistoryTest, PreviousTwiceReturnsToTheStartState) {
  ASSERT_TRUE(PushHistory("/older", 9, 0, 1));
  ASSERT_TRUE(PushHistory("/recent", 4, 24, 0));
  const std::vector<Place> before = Entries();
  Place shown{"/current", 100, 16, 1};

  // Each use pops the head into next, pushes the shown file back, then shows next; after two uses
  // both the shown place and the list are back where they began.
  for (int use = 0; use < 2; ++use) {
    CHAR name[CCHMAXPATH];
    Place next = shown;
    ASSERT_TRUE(PopHistory(name, &next.topRow, &next.leftOffset, &next.hexMode));
    next.path = name;
    ASSERT_TRUE(PushHistory(shown.path.c_str(), shown.topRow, shown.leftOffset, shown.hexMode));
    shown = next;
    if (use == 0) {
      EXPECT_EQ(shown, (Place{"/recent", 4, 24, 0}));
    }
  }
  EXPECT_EQ(shown, (Place{"/current", 100, 16, 1}));
  EXPECT_EQ(Entries(), before);
}

TEST_F(HistoryTest, MoveToFrontTakesOnlyPositionsInsideTheList) {
  struct Case {
    LONG position;
    std::vector<std::string> expected;
  };
  // Positions count from the head: 0 leaves the list as it is, 1 to 3 move that entry up, and 4,
  // -1 and 1000 lie outside the four entries and change nothing.
  for (const Case& c : {Case{0, {"0", "1", "2", "3"}}, Case{1, {"1", "0", "2", "3"}}, Case{2, {"2", "0", "1", "3"}},
                        Case{3, {"3", "0", "1", "2"}}, Case{4, {"0", "1", "2", "3"}}, Case{-1, {"0", "1", "2", "3"}},
                        Case{1000, {"0", "1", "2", "3"}}}) {
    ProcessHistory().Clear();
    // Pushed "3" first, so the list reads 0, 1, 2, 3 from the head.
    PushPaths({"3", "2", "1", "0"});
    MoveHistoryEntryToFront(c.position);
    EXPECT_EQ(Paths(), c.expected) << "position " << c.position;
  }
  ProcessHistory().Clear();
  // On an empty list every position is ignored, and on a one-entry list position 1 is past its
  // end.
  for (LONG position : {-1, 0, 1}) MoveHistoryEntryToFront(position);
  EXPECT_FALSE(HasHistory());
  PushPaths({"only"});
  MoveHistoryEntryToFront(1);
  EXPECT_EQ(Paths(), std::vector<std::string>{"only"});
}

// Pick's Delete: move the chosen entry to the front, then drop it.
TEST_F(HistoryTest, DeletingAMiddleEntryKeepsTheOthersInOrder) {
  PushPaths({"c", "b", "a"});
  // Position 1 of a, b, c is b; moved to the front and dropped, it leaves a and c in their order.
  MoveHistoryEntryToFront(1);
  DropHistoryHead();
  EXPECT_EQ(Paths(), (std::vector<std::string>{"a", "c"}));
}

// Every entry must come back whole through a 260-byte name buffer, so longer names never enter.
TEST_F(HistoryTest, NamesThatCannotComeBackWholeAreRefused) {
  // CCHMAXPATH - 1 bytes plus the terminator fill the buffer exactly; CCHMAXPATH bytes would not,
  // and empty and null names are refused as well.
  const std::string longest(CCHMAXPATH - 1, 'n');
  EXPECT_FALSE(PushHistory(std::string(CCHMAXPATH, 'n').c_str(), 0, 0, 0));
  EXPECT_FALSE(PushHistory("", 0, 0, 0));
  EXPECT_FALSE(PushHistory(nullptr, 0, 0, 0));
  EXPECT_FALSE(HasHistory());
  ASSERT_TRUE(PushHistory(longest.c_str(), 0, 0, 0));
  auto name = std::make_unique<CHAR[]>(CCHMAXPATH);  // exactly the buffer's size, for the sanitizers
  std::uint64_t top;
  ULONG left;
  ULONG hex;
  ASSERT_TRUE(PopHistory(name.get(), &top, &left, &hex));
  EXPECT_EQ(std::string(name.get()), longest);
}
