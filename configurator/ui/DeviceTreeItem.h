#pragma once

#include <QTreeWidgetItem>
#include <cstdint>

class CDeviceTree;

// An item of the device tree: the object it shows (by object ID), the object's kind and its
// image index. It leaves the tree's index when it is deleted, whoever deletes it.
class CDeviceTreeItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    CDeviceTreeItem(CDeviceTree& tree, int32_t objectId, int kind)
        : QTreeWidgetItem(kType), tree_(tree), objectId_(objectId), kind_(kind) {}
    ~CDeviceTreeItem() override;

    int32_t GetObjectId() const { return objectId_; }
    int GetKind() const { return kind_; }
    int GetImage() const { return image_; }
    void SetImage(int image);

    // The item as a device item, or null.
    static CDeviceTreeItem* From(QTreeWidgetItem* item) {
        return item != nullptr && item->type() == kType ? static_cast<CDeviceTreeItem*>(item)
                                                        : nullptr;
    }
    static const CDeviceTreeItem* From(const QTreeWidgetItem* item) {
        return item != nullptr && item->type() == kType ? static_cast<const CDeviceTreeItem*>(item)
                                                        : nullptr;
    }

private:
    CDeviceTree& tree_;
    const int32_t objectId_;
    const int kind_;
    int image_ = -1;
};
