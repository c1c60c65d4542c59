// A set of a document's rows, numbered from 0 in the order of the document: what the view paints,
// scrolls and selects in and what the search walks. Every row of the document is one set; the rows
// a filter keeps or the rows marked are others, over the same document.
#pragma once

#include <vector>

#include "document.h"

class RowSet {
 public:
  virtual ~RowSet() = default;

  virtual const Document& Source() const = 0;
  // The set's extent as Document::QueryExtent gives the document's: its rows known so far, the
  // widest of the document's rows and whether the document is loaded.
  virtual USHORT QueryExtent(RowNumber* rows, ULONG* width, ULONG* loaded) const = 0;
  // How many rows, from the first, can be read now without waiting for the loader.
  virtual RowNumber QueryReadyRows() const = 0;
  // The rows of the set known so far.
  RowNumber QueryRows() const {
    RowNumber rows = 0;
    return QueryExtent(&rows, nullptr, nullptr) == DOCUMENT_OK ? rows : RowNumber{0};
  }
  // The document's row that is row `row` of the set (row below QueryRows()); past the set's end, the
  // document's row after its last (0 for an empty set).
  virtual RowNumber DocumentRow(RowNumber row) const = 0;
  // The set's row that is document row `documentRow`; a document row not in the set maps to the
  // nearest one in it (the one before it where two are as near), and 0 for an empty set.
  virtual RowNumber RowOf(RowNumber documentRow) const = 0;

  // Row `row` of the set as Document::GetDisplayLine gives it.
  USHORT GetDisplayLine(RowNumber row, char* buffer, ULONG maxLength, ULONG* length, BOOL* longer = nullptr) const {
    return Source().GetDisplayLine(DocumentRow(row), buffer, maxLength, length, longer);
  }
};

// Every row of the document, as its extent counts them (text lines or hex rows).
class AllRows final : public RowSet {
 public:
  explicit AllRows(const Document& document) : document_(document) {}
  const Document& Source() const override { return document_; }
  USHORT QueryExtent(RowNumber* rows, ULONG* width, ULONG* loaded) const override {
    return document_.QueryExtent(rows, width, loaded);
  }
  RowNumber QueryReadyRows() const override { return document_.QueryReadyRows(); }
  RowNumber DocumentRow(RowNumber row) const override { return row; }
  RowNumber RowOf(RowNumber documentRow) const override;

 private:
  const Document& document_;
};

// Rows named one by one, in the document's order (each once): the rows a filter keeps, marked rows.
// Read and written by one thread.
class ListedRows final : public RowSet {
 public:
  explicit ListedRows(const Document& document) : document_(document) {}
  const Document& Source() const override { return document_; }
  USHORT QueryExtent(RowNumber* rows, ULONG* width, ULONG* loaded) const override;
  RowNumber QueryReadyRows() const override { return rows_.size(); }
  RowNumber DocumentRow(RowNumber row) const override;
  RowNumber RowOf(RowNumber documentRow) const override;

  // Adds a document row after those listed; FALSE (and nothing added) when it is not after the last.
  BOOL Append(RowNumber documentRow);
  void Clear() { rows_.clear(); }

 private:
  const Document& document_;
  std::vector<RowNumber> rows_;
};
