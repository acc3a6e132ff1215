/*
 * Shows one property grid filled by a single row handler, registered under key 0 with the layout's
 * contents; Load reruns that handler to refill the grid. The layout's rules are passed to the base
 * page.
 */
#include "transmitter/pages/Frame_Interface.h"

#include <QVBoxLayout>

#include "transmitter/pages/PageForms.h"
#include "widgets/PropertyGrid.h"

CFrame_Interface::CFrame_Interface(std::string caption, std::string helpText,
                                   InterfaceLayout layout)
    : CPropertyRowPage(std::move(caption), std::move(helpText), layout.rules),
      layout_(std::move(layout)) {}

QWidget* CFrame_Interface::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWindow(parent, "CFrame_Interface");
    OnInitDialog(page);
    return page;
}

void CFrame_Interface::OnInitDialog(QWidget* page) {
    SetMinimumDialogSize(page, 238, 157);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(CreateGrid(page));
    RegisterHandler({0, layout_.contents});
}

void CFrame_Interface::Load() {
    RunPropertyRowHandler(0);
}
