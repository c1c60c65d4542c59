// The answers of a store that has never opened a file. Its own executable: no other test may have
// opened anything before.
#include <gtest/gtest.h>

#include "document.h"

namespace {

TEST(FreshStoreTest, AnswersForAnEmptyLoadedStore) {
  for (BOOL hex : {FALSE, TRUE}) {
    SCOPED_TRACE(hex ? "hex mode" : "text mode");
    SetHexMode(hex);
    RowNumber rows = 7;
    ULONG width = 7, loaded = 7;
    EXPECT_EQ(QueryExtent(&rows, &width, &loaded), DOCUMENT_OK);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(width, hex ? HEX_ROW_LENGTH : 0u);
    EXPECT_EQ(loaded, 1u);

    char buffer[80] = {};
    ULONG length = 0xBEEF;
    EXPECT_EQ(GetDisplayLine(0, buffer, sizeof buffer, &length), DOCUMENT_FAILED);
    EXPECT_EQ(length, 0xBEEF) << "the length is not written before the first open";
  }
  // Closing and stopping an empty store are harmless.
  StopLoader();
  CloseDocument();
  RowNumber rows = 7;
  EXPECT_EQ(QueryExtent(&rows, nullptr, nullptr), DOCUMENT_OK);
  EXPECT_EQ(rows, 0u);
}

}  // namespace
