/*
 * Hosts the device's pages as tabs of one QTabWidget that fills the widget with no margins, and
 * tells the attached device which tab is showing by passing its caption to ShowTabHelp. Captions
 * are kept in captions_ in the order the tabs were added. Nothing is sent until a device is set;
 * from then on, every tab change sends the new caption.
 */
#include "plugin_framework/TabFrameHolder.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "plugin_framework/Device.h"

CTabFrameHolder::CTabFrameHolder(QWidget* parent) : QWidget(parent), tabs_(new QTabWidget(this)) {
    setObjectName("pageHost");
    tabs_->setObjectName("pageTabs");
    tabs_->setTabPosition(QTabWidget::North);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);
    // Qt reports -1 here when no tab is current; OnTabSelChange sends nothing for it.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { OnTabSelChange(index); });
    // The program decides when the page host is shown.
    hide();
}

void CTabFrameHolder::AddTab(QWidget* page, const std::string& caption) {
    // captions_ lines up with the tab indices only while AddTab is the sole way tabs are added;
    // GetCaption depends on that.
    captions_.push_back(caption);
    tabs_->addTab(page, QString::fromStdString(caption));
}

void CTabFrameHolder::SetDevice(CDevice* device, bool announce) {
    device_ = device;
    if (device_ != nullptr && announce) {
        device_->ShowTabHelp(GetCaption(tabs_->currentIndex()));
    }
}

std::string CTabFrameHolder::GetCaption(int index) const {
    // An out-of-range index, including -1 for no tabs, gives an empty caption.
    if (index < 0 || static_cast<size_t>(index) >= captions_.size()) {
        return {};
    }
    return captions_[static_cast<size_t>(index)];
}

void CTabFrameHolder::OnTabSelChange(int index) {
    if (device_ != nullptr && index >= 0) {
        device_->ShowTabHelp(GetCaption(index));
    }
}
