#pragma once

#include <QDialog>

// "О программе ...": the program's icon, its name, version and what it does, and OK.
class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
