/*
 * Pairs an optional checkable channel list with a property grid. Each channel item stores its bit
 * under kKeyRole, and a row handler is registered under that same bit, so selecting a channel
 * refills the grid from its handler and checking it writes the channel's enabled state. With no
 * channels in the layout only the grid exists, served by handler key 0. Load refreshes the grid
 * for the current selection, then sets the check boxes from the device.
 */
#include "transmitter/pages/Frame_Notification.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>

#include "common/devices/NotificationChannels.h"
#include "plugin_framework/Device.h"
#include "transmitter/pages/PageForms.h"
#include "widgets/PropertyGrid.h"

namespace {

constexpr int kChannelColumnWidth = 140;
constexpr int kCheckBoxAndPadding = 44;
constexpr int kKeyRole = Qt::UserRole;
// Key for no selected channel; the grid is then filled with RunPropertyRowFill instead of a
// handler.
constexpr int kNoKey = -1;

}  // namespace

CFrame_Notification::CFrame_Notification(std::string caption, std::string helpText,
                                         NotificationLayout layout)
    : CPropertyRowPage(std::move(caption), std::move(helpText), layout.rules),
      layout_(std::move(layout)) {}

QWidget* CFrame_Notification::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWindow(parent, "CFrame_Notification");
    OnInitDialog(page);
    return page;
}

void CFrame_Notification::OnInitDialog(QWidget* page) {
    SetMinimumDialogSize(page, 238, 157);
    auto* layout = new QHBoxLayout(page);
    CPropertyGrid* grid = CreateGrid(page);
    // Without channels, channels_ stays null, and SelectedKey and Load rely on that to use key 0
    // and to skip the check boxes.
    if (layout_.channels.empty()) {
        layout->addWidget(grid);
        RegisterHandler({0, layout_.singleRow});
        return;
    }
    channels_ = new QTreeWidget(page);
    channels_->setObjectName("id1004");
    channels_->setAccessibleName(ToQString(layout_.columnTitle));
    channels_->setColumnCount(1);
    channels_->setHeaderLabels({channels_->accessibleName()});
    channels_->header()->setStretchLastSection(false);
    QStringList names;
    for (const ChannelRow& channel : layout_.channels) {
        names.append(ToQString(channel.name));
    }
    // The column is widened to fit the longest channel name plus room for the check box.
    channels_->setColumnWidth(
        0, FitColumnWidth(channels_, kChannelColumnWidth, names, kCheckBoxAndPadding));
    channels_->setRootIsDecorated(false);
    channels_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const ChannelRow& channel : layout_.channels) {
        auto* item = new QTreeWidgetItem(channels_);
        item->setText(0, ToQString(channel.name));
        item->setData(0, kKeyRole, channel.bit);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Every box starts unchecked until Load reads the device.
        item->setCheckState(0, Qt::Unchecked);
        RegisterHandler({channel.bit, channel.contents});
    }
    // The two controls share the added width in proportion to their widths in the dialog.
    layout->addWidget(channels_, 75);
    layout->addWidget(grid, 149);
    // itemChanged fires on check changes, including those made by Load's setCheckState;
    // OnChannelCheckChanged writes only when the new state differs from the device.
    QObject::connect(channels_, &QTreeWidget::itemChanged, channels_,
                     [this](QTreeWidgetItem* item, int) { OnChannelCheckChanged(item); });
    QObject::connect(channels_, &QTreeWidget::itemSelectionChanged, channels_,
                     [this] { OnChannelSelectionChanged(); });
}

void CFrame_Notification::Load() {
    RunPropertyRowHandler(SelectedKey());
    if (channels_ == nullptr) {
        return;
    }
    for (int i = 0; i < channels_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = channels_->topLevelItem(i);
        const bool enabled = GetDevice()->IsChannelEnabled(item->data(0, kKeyRole).toInt());
        item->setCheckState(0, enabled ? Qt::Checked : Qt::Unchecked);
    }
}

int CFrame_Notification::SelectedKey() const {
    if (channels_ == nullptr) {
        return 0;
    }
    const QList<QTreeWidgetItem*> selected = channels_->selectedItems();
    // Only the first selected item counts; the list allows a single selection.
    return selected.isEmpty() ? kNoKey : selected.front()->data(0, kKeyRole).toInt();
}

void CFrame_Notification::OnChannelCheckChanged(QTreeWidgetItem* item) {
    // Nothing is written unless CanWriteBack allows it.
    if (item == nullptr || !CanWriteBack()) {
        return;
    }
    const int bit = item->data(0, kKeyRole).toInt();
    const bool on = item->checkState(0) == Qt::Checked;
    // Comparing with the device skips the writes that Load triggers when it sets a box to the
    // state it has just read.
    if (GetDevice()->IsChannelEnabled(bit) != on) {
        SetNotificationChannel(*GetDevice(), bit, on, true);
    }
}

void CFrame_Notification::OnChannelSelectionChanged() {
    const int key = SelectedKey();
    if (key == kNoKey) {
        RunPropertyRowFill(kNoKey);
    } else {
        RunPropertyRowHandler(key);
    }
}
