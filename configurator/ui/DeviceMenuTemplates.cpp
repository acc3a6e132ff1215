// The context menu's template commands: loading an object's parameters from a template file
// (*.dvt in the data folder) and saving them into one.
#include <QDialog>
#include <QTreeWidgetItem>
#include <algorithm>

#include "base/FileHelpers.h"
#include "devices/DeviceHelper.h"
#include "ui/DeviceMenu.h"
#include "ui/DeviceTemplateDlg.h"
#include "ui/LoadTemplateDlg.h"
#include "ui/MainFrame.h"
#include "ui/MessageBoxes.h"

namespace {

constexpr const char* kTemplateExtension = ".dvt";

// A template name is a file name in the template folder and nothing else: no path separator,
// no "." or "..", no hidden file.
bool IsSafeTemplateName(const QString& name) {
    return !name.contains('/') && !name.startsWith('.');
}

// The failure's text, followed by its reason when there is one.
QString WithReason(const char* failure, const std::string& reason) {
    QString text(failure);
    if (!reason.empty()) {
        text += ": " + QString::fromStdString(reason);
    }
    return text;
}

}  // namespace

QStringList CDeviceMenu::ListTemplates() const {
    std::vector<std::string> files;
    FindFiles(helper_.GetFolder(), std::string("*") + kTemplateExtension, files, false);
    QStringList names;
    for (const std::string& file : files) {
        names.append(QString::fromStdString(file).chopped(4));
    }
    return names;
}

std::string CDeviceMenu::TemplatePath(const QString& name) const {
    return JoinPath(helper_.GetFolder(), name.toStdString() + kTemplateExtension);
}

void CDeviceMenu::LoadTemplate(QTreeWidgetItem* item, CDeviceObject* object) {
    const QString title =
        "Доступные шаблоны для " + QString::fromStdString(object->GetDisplayName());
    QStringList offered;
    for (const QString& name : ListTemplates()) {
        std::vector<std::string> types;
        if (helper_.ListTemplateTypes(TemplatePath(name), types) &&
            std::find(types.begin(), types.end(), object->GetTypeId()) != types.end()) {
            offered.append(name);
        }
    }
    CLoadTemplateDlg dialog(title, offered, Owner());
    if (dialog.exec() != QDialog::Accepted || dialog.GetChosen() < 0 ||
        dialog.GetChosen() >= offered.size()) {
        return;
    }
    std::string reason;
    if (!helper_.ApplyTemplate(object, TemplatePath(offered[dialog.GetChosen()]), &reason)) {
        ShowMessage(Owner(), "", WithReason("Невозможно загрузить шаблон", reason));
        return;
    }
    helper_.SaveObject(object);
    frame_.ShowDevicePages(object);
    Select(item);
}

void CDeviceMenu::SaveTemplate(CDeviceObject* object) {
    const QString title = "Сохранение шаблона " + QString::fromStdString(object->GetDisplayName());
    CDeviceTemplateDlg dialog(title, ListTemplates(), Owner());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QString name = dialog.GetName();
    if (name.isEmpty()) {
        ShowMessage(Owner(), "", "Имя шаблона не может быть пустым");
        return;
    }
    std::string reason;
    if (!IsSafeTemplateName(name) || !helper_.SaveTemplate(object, TemplatePath(name), &reason)) {
        ShowMessage(Owner(), "", WithReason("Невозможно сохранить шаблон", reason));
    }
}
