#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;

// The name a device object's parameters are saved under: a listed template name, an edited one,
// or a new one ("Новый шаблон" at first).
class CDeviceTemplateDlg : public QDialog {
public:
    CDeviceTemplateDlg(const QString& title, const QStringList& names, QWidget* parent);

    // The name after OK (may be empty).
    const QString& GetName() const { return name_; }

    void accept() override;

private:
    QComboBox* names_;
    QString name_;
};
