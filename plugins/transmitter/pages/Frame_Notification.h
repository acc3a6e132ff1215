#pragma once

#include <string>

#include "transmitter/pages/PageLayouts.h"
#include "transmitter/pages/PropertyRowPage.h"

class QTreeWidget;
class QTreeWidgetItem;

// The page "Оповещение" ("Каналы связи" in the PV series): a list of the notification channels
// (control 1004) beside the property grid (control 1003). A channel's check box switches its bit
// of parameter 257 ("Активные каналы") and reports the write code of the block that carries the
// bit; selecting a channel shows its settings in the grid. A layout without channels shows the
// grid alone, filled by one row handler (the "Оповещение" page of "EXT.PX" and "EXT.ETHERNET").
class CFrame_Notification : public CPropertyRowPage {
public:
    CFrame_Notification(std::string caption, std::string helpText, NotificationLayout layout);

    QTreeWidget* GetChannelList() const { return channels_; }

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    void OnInitDialog(QWidget* page);
    void OnChannelCheckChanged(QTreeWidgetItem* item);
    void OnChannelSelectionChanged();
    int SelectedKey() const;

    NotificationLayout layout_;
    QTreeWidget* channels_ = nullptr;
};
