/*
 * Maps between set rows and document rows for the two kinds of set. AllRows clamps to its extent,
 * and ListedRows binary-searches its list, which Append keeps strictly increasing.
 */
#include "rowset.h"

#include <algorithm>

RowNumber AllRows::RowOf(RowNumber documentRow) const {
  const RowNumber rows = QueryRows();
  // Past the end gives the last row: with 5 rows, document row 9 gives 4. An empty set gives 0,
  // which avoids the unsigned rows - 1.
  return rows == 0 ? RowNumber{0} : std::min<RowNumber>(documentRow, rows - 1);
}

USHORT ListedRows::QueryExtent(RowNumber* rows, ULONG* width, ULONG* loaded) const {
  if (document_.QueryExtent(nullptr, width, loaded) != DOCUMENT_OK) return DOCUMENT_FAILED;
  if (rows != nullptr) *rows = rows_.size();
  return DOCUMENT_OK;
}

RowNumber ListedRows::DocumentRow(RowNumber row) const {
  if (row < rows_.size()) return rows_[row];
  return rows_.empty() ? 0 : rows_.back() + 1;
}

RowNumber ListedRows::RowOf(RowNumber documentRow) const {
  if (rows_.empty()) return 0;
  const auto after = std::lower_bound(rows_.begin(), rows_.end(), documentRow);
  if (after == rows_.end()) return rows_.size() - 1;
  if (*after == documentRow || after == rows_.begin()) return static_cast<RowNumber>(after - rows_.begin());
  // Between two listed rows: the nearer, the earlier on a tie.
  const auto before = after - 1;
  // With rows 10 and 20 listed, document row 15 is 5 from each and gives set row 0 (row 10);
  // document row 16 gives set row 1.
  return static_cast<RowNumber>((documentRow - *before <= *after - documentRow ? before : after) - rows_.begin());
}

BOOL ListedRows::Append(RowNumber documentRow) {
  // Refusing a row at or before the last keeps rows_ sorted and free of duplicates, which
  // lower_bound in RowOf needs.
  if (!rows_.empty() && documentRow <= rows_.back()) return FALSE;
  rows_.push_back(documentRow);
  return TRUE;
}
