/*
 * Builds the edit pages of the test plug-ins. Each CTestEditPage makes a window holding one line
 * edit tied to one parameter id: Load copies the device's parameter text into the edit, and each
 * change of the text is written back through WriteParameterText. Each AddTest…Pages function
 * registers two such pages with a CDeviceViewHelper; they differ only in captions and parameter
 * ids.
 */
#include "TestPages.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "plugin_framework/Device.h"
#include "plugin_framework/DeviceViewHelper.h"

CTestEditPage::CTestEditPage(std::string caption, int32_t parameterId)
    : CDeviceView(std::move(caption)), parameterId_(parameterId) {}

// The edit and the layout are parented to window, so Qt destroys them with it. edit_ is null until
// this runs, so Load must not be called before CreateWindow.
QWidget* CTestEditPage::CreateWindow(QWidget* parent) {
    auto* window = new QWidget(parent);
    edit_ = new QLineEdit(window);
    edit_->setObjectName("edit");
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(edit_);
    layout->addStretch();
    // The connection uses window as its context, so it ends when the window is destroyed. When
    // Load's setText changes the text, the signal also fires, and the loaded value goes back
    // through WriteParameterText.
    QObject::connect(edit_, &QLineEdit::textChanged, window, [this](const QString& text) {
        WriteParameterText(parameterId_, text.toStdString());
    });
    return window;
}

void CTestEditPage::Load() {
    edit_->setText(QString::fromStdString(GetDevice()->GetParameterText(parameterId_)));
}

namespace {

// The pages are added in call order, so the first caption becomes the first page.
void AddTwoPages(CDeviceViewHelper& pages, const char* first, int32_t firstId, const char* second,
                 int32_t secondId) {
    pages.AddPage(std::make_unique<CTestEditPage>(first, firstId));
    pages.AddPage(std::make_unique<CTestEditPage>(second, secondId));
}

}  // namespace

void AddTestTransmitterPages(CDeviceViewHelper& pages) {
    AddTwoPages(pages, "Оповещение", 258, "Дополнительно", 257);
}

void AddTestPartitionPages(CDeviceViewHelper& pages) {
    AddTwoPages(pages, "Конфигурация", 257, "Дополнительно", 259);
}

void AddTestPanelPages(CDeviceViewHelper& pages) {
    AddTwoPages(pages, "Конфигурация", 257, "Дополнительно", 258);
}

void AddTestModulePages(CDeviceViewHelper& pages) {
    AddTwoPages(pages, "Оповещение", 258, "Дополнительно", 257);
}

void AddTestFlaggedModulePages(CDeviceViewHelper& pages) {
    AddTwoPages(pages, "Оповещение", 257, "Дополнительно", 258);
}

void AddTestBusPages(CDeviceViewHelper& pages) {
    AddTwoPages(pages, "Общие параметры", 257, "Дополнительно", 258);
}
