#pragma once

#include <QWidget>

class CEditableList;
class CPropertyGrid;

// The gallery's window: a property grid with settings rows, the loop table of a control panel
// (combo, check-list and icon cells, with the image bar below it) and an outputs table (check
// cells and plain cells).
class CGalleryWindow : public QWidget {
public:
    CGalleryWindow();

    // Opens the check list of the first loop's flags as a double click of the user would.
    void OpenCheckList();

private:
    CPropertyGrid* grid_;
    CEditableList* loops_;
    CEditableList* outputs_;
};
