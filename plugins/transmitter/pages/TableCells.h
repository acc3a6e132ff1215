#pragma once

#include <cstdint>

class CEditableList;

// Cells of the zone tables, which hold decimal numbers.

// The decimal value of a cell (text that is no number counts as 0), limited to
// [minimum, maximum]; a cell outside the range is rewritten with the limit it passed.
int64_t ReadLimitedCell(CEditableList& list, int row, int column, int64_t minimum, int64_t maximum);
// Makes the columns from `first` to the last take typed text that matches `pattern` only.
void RestrictColumns(CEditableList& list, int first, const char* pattern);
