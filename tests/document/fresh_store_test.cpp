// The answers of a document that has never opened a file.
#include <gtest/gtest.h>

#include "document.h"

namespace {

TEST(FreshStoreTest, AnswersForAnEmptyLoadedStore) {
  Document document;
  for (BOOL hex : {FALSE, TRUE}) {
    SCOPED_TRACE(hex ? "hex mode" : "text mode");
    document.SetHexMode(hex);
    RowNumber rows = 7;
    ULONG width = 7, loaded = 7;
    EXPECT_EQ(document.QueryExtent(&rows, &width, &loaded), DOCUMENT_OK);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(width, hex ? HEX_ROW_LENGTH : 0u);
    EXPECT_EQ(loaded, 1u);

    char buffer[80] = {};
    ULONG length = 0xBEEF;
    EXPECT_EQ(document.GetDisplayLine(0, buffer, sizeof buffer, &length), DOCUMENT_FAILED);
    // Row 0 is past the end: a hex row's length is told all the same, as for any document.
    EXPECT_EQ(length, hex ? HEX_ROW_LENGTH : 0xBEEF);
  }
  // Closing and stopping an empty store are harmless.
  document.StopLoader();
  document.Close();
  RowNumber rows = 7;
  EXPECT_EQ(document.QueryExtent(&rows, nullptr, nullptr), DOCUMENT_OK);
  EXPECT_EQ(rows, 0u);
}

}  // namespace
