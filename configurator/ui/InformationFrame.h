#pragma once

#include <QWidget>

class QPlainTextEdit;

// The information pane below the pages: one read-only text (control 1007) that shows the help
// text of the page tab the user looks at.
class CInformationFrame : public QWidget {
public:
    explicit CInformationFrame(QWidget* parent = nullptr);

    // Replaces the text; CR LF and CR become line breaks.
    void SetInfoText(const QString& text);
    QString GetInfoText() const;

private:
    QPlainTextEdit* edit_;
};
