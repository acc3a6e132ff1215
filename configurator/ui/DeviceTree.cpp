/*
 * Builds and keeps the device tree's items from the helper's objects. InsertAllObjects splits the
 * objects into transmitters and, by parent DeviceID, their children. InsertChildren orders one
 * transmitter's children by kind and puts each panel under the partition whose address equals its
 * partition number. InsertDeviceItem places each item and registers it in itemsById_, which each
 * item's destructor leaves through ForgetItem. The column width measured in sizeHintForColumn is
 * cached and dropped whenever rows, texts, fonts, the style or expansion change.
 */
#include "ui/DeviceTree.h"

#include <QEvent>
#include <QHeaderView>
#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>

#include "base/CodeTables.h"
#include "devices/DeviceHelper.h"
#include "ui/DeviceIcons.h"
#include "ui/DeviceItemText.h"
#include "ui/DeviceTreeItem.h"
#include "ui/SelectionDelegate.h"

// Whatever deletes the item (delete, clear or its parent's deletion), it leaves itemsById_ here,
// so the index does not keep it after it is freed.
CDeviceTreeItem::~CDeviceTreeItem() {
    tree_.ForgetItem(this);
}

void CDeviceTreeItem::SetImage(int image) {
    image_ = image;
    setIcon(0, deviceimages::GetImage(image));
}

CDeviceTree::CDeviceTree(CDeviceHelper& helper, QWidget* parent)
    : QTreeWidget(parent), helper_(helper) {
    setObjectName("CDeviceTree");
    setAccessibleName("Устройства");
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setIconSize(QSize(deviceimages::kImageSize, deviceimages::kImageSize));
    // Only the tree's own rules (DeviceTreeSelection.cpp) change the selection; the view's
    // clicks and keys only move the caret.
    setSelectionMode(QAbstractItemView::NoSelection);
    setItemDelegate(new CSelectionDelegate(this));
    // setStyle takes no ownership, so the tree parents the style and deletes it with itself.
    auto* style = new CSelectionStyle;
    style->setParent(this);
    setStyle(style);
    // Long names are shown whole: the column is as wide as its widest text, and the tree
    // scrolls sideways.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Expanding or collapsing changes which rows are measured, so the cached width must go.
    connect(this, &QTreeView::expanded, this, [this] { ForgetContentWidth(); });
    connect(this, &QTreeView::collapsed, this, [this] { ForgetContentWidth(); });
}

int CDeviceTree::sizeHintForColumn(int column) const {
    if (column != 0) {
        return QTreeWidget::sizeHintForColumn(column);
    }
    // -1 means stale: the first call after a change measures every shown row once, and later calls
    // reuse the result.
    if (contentWidth_ < 0) {
        contentWidth_ = QTreeWidget::sizeHintForColumn(0);
    }
    return contentWidth_;
}

void CDeviceTree::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                              const QList<int>& roles) {
    // An image (every one of the same size) and what describes it leave the width as it is.
    static constexpr int kSameWidth[] = {Qt::DecorationRole, Qt::AccessibleDescriptionRole};
    // Example: roles {DecorationRole} keep the width; roles {DisplayRole}, or an empty list, which
    // means any role may have changed, drop it.
    const bool sameWidth = !roles.isEmpty() && std::all_of(roles.begin(), roles.end(), [](int r) {
        return std::find(std::begin(kSameWidth), std::end(kSameWidth), r) != std::end(kSameWidth);
    });
    if (!sameWidth) {
        ForgetContentWidth();
    }
    QTreeWidget::dataChanged(topLeft, bottomRight, roles);
}

void CDeviceTree::rowsInserted(const QModelIndex& parent, int start, int end) {
    ForgetContentWidth();
    QTreeWidget::rowsInserted(parent, start, end);
}

void CDeviceTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // Dropped before the rows go, since one of them may have been the widest.
    ForgetContentWidth();
    QTreeWidget::rowsAboutToBeRemoved(parent, start, end);
}

void CDeviceTree::reset() {
    ForgetContentWidth();
    QTreeWidget::reset();
}

void CDeviceTree::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        ForgetContentWidth();
    }
    QTreeWidget::changeEvent(event);
}

CDeviceTree::~CDeviceTree() {
    // The items leave the index while it still exists.
    clear();
}

void CDeviceTree::ForgetItem(CDeviceTreeItem* item) {
    // Only this item's pair is removed; other items of the same object stay indexed.
    itemsById_.remove(item->GetObjectId(), item);
}

int32_t CDeviceTree::GetItemObjectId(const QTreeWidgetItem* item) {
    const CDeviceTreeItem* device = CDeviceTreeItem::From(item);
    return device != nullptr ? device->GetObjectId() : -1;
}

int CDeviceTree::GetItemKind(const QTreeWidgetItem* item) {
    const CDeviceTreeItem* device = CDeviceTreeItem::From(item);
    return device != nullptr ? device->GetKind() : -1;
}

int CDeviceTree::GetItemImage(const QTreeWidgetItem* item) {
    const CDeviceTreeItem* device = CDeviceTreeItem::From(item);
    return device != nullptr ? device->GetImage() : -1;
}

CDeviceObject* CDeviceTree::GetItemObject(const QTreeWidgetItem* item) const {
    const CDeviceTreeItem* device = CDeviceTreeItem::From(item);
    // The object is looked up by ID each time, so an item whose object the helper no longer finds
    // yields null.
    return device != nullptr ? helper_.FindObject(device->GetObjectId()) : nullptr;
}

void CDeviceTree::FillItem(CDeviceTreeItem* item, CDeviceObject* object) {
    item->setText(0, QString::fromStdString(MakeDeviceItemText(*object)));
    const bool master = object->GetKind() == kDeviceKindPkp &&
                        (object->GetDeviceFlags() & CDeviceObject::kMasterFlag) != 0;
    const int state = object->GetServerState();
    item->SetImage(deviceimages::ImageIndex(object->GetKind(), state, master));
    // What the image shows, for a screen reader.
    item->setData(0, Qt::AccessibleDescriptionRole,
                  deviceimages::ImageDescription(object->GetKind(), state, master));
}

// ---- Building ----

bool CDeviceTree::BuildTree() {
    // Repainting stays off while all items are inserted, and comes back on whether or not the
    // insertion succeeded.
    setUpdatesEnabled(false);
    clear();
    bool built = true;
    try {
        InsertAllObjects();
    } catch (const std::bad_alloc&) {
        // A partly built tree is not kept: on lack of memory the tree ends empty and false is
        // returned.
        clear();
        built = false;
    }
    setUpdatesEnabled(true);
    return built;
}

void CDeviceTree::InsertAllObjects() {
    // The children of every transmitter, by its DeviceID, in list order.
    std::vector<CDeviceObject*> transmitters;
    std::unordered_map<int32_t, std::vector<CDeviceObject*>> children;
    for (CDeviceObject* object : helper_.GetObjects()) {
        if (object->GetKind() == kDeviceKindSpi) {
            transmitters.push_back(object);
        } else {
            // Example: with transmitters of DeviceID 3 and 8, an object whose PID is 3 lands in
            // children[3]; one whose PID is 5 matches no transmitter and gets no item.
            children[object->GetPID()].push_back(object);
        }
    }
    for (CDeviceObject* transmitter : transmitters) {
        QTreeWidgetItem* item = InsertDeviceItem(nullptr, transmitter);
        auto found = children.find(transmitter->GetDeviceID());
        // A transmitter whose item was not inserted gets no children either.
        if (item != nullptr && found != children.end()) {
            InsertChildren(item, found->second);
        }
    }
}

void CDeviceTree::AddTransmitterChildren(QTreeWidgetItem* item, CDeviceObject* transmitter) {
    if (item == nullptr || transmitter == nullptr) {
        return;
    }
    std::vector<CDeviceObject*> children;
    // The helper gathers the related objects; they are then placed just as in BuildTree.
    helper_.CollectRelatedObjects(transmitter, -1, children);
    InsertChildren(item, children);
}

void CDeviceTree::InsertChildren(QTreeWidgetItem* item,
                                 const std::vector<CDeviceObject*>& children) {
    // The panels of each partition number, in list order.
    std::map<int32_t, std::vector<CDeviceObject*>> panels;
    for (CDeviceObject* child : children) {
        if (child->GetKind() == kDeviceKindPkp) {
            panels[child->GetPartition()].push_back(child);
        }
    }
    // Buses first, then partitions, then modules, each in list order; panels go only under their
    // partition, so a panel whose partition number matches no partition's address gets no item.
    for (int kind : {kDeviceKindBus, kDeviceKindPar, kDeviceKindExt}) {
        for (CDeviceObject* child : children) {
            if (child->GetKind() != kind) {
                continue;
            }
            QTreeWidgetItem* childItem = InsertDeviceItem(item, child);
            // Only a partition takes panels, and only when its own item was inserted.
            if (kind != kDeviceKindPar || childItem == nullptr) {
                continue;
            }
            auto found = panels.find(child->GetAddress());
            if (found != panels.end()) {
                for (CDeviceObject* panel : found->second) {
                    InsertDeviceItem(childItem, panel);
                }
            }
        }
    }
}

int CDeviceTree::FindRootPlace(int32_t deviceId) const {
    // The root items are kept sorted by DeviceID, so the first one that is not less is found by
    // halving.
    int low = 0;
    int high = topLevelItemCount();
    while (low < high) {
        // Example: root DeviceIDs 2, 5, 5, 9 and deviceId 5: middle 2 (5) sets high 2, middle 1
        // (5) sets high 1, middle 0 (2) sets low 1, so the new item goes before the first 5.
        const int middle = low + (high - low) / 2;
        const CDeviceObject* object = GetItemObject(topLevelItem(middle));
        if (object != nullptr && object->GetDeviceID() < deviceId) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

QTreeWidgetItem* CDeviceTree::InsertDeviceItem(QTreeWidgetItem* parent, CDeviceObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    const int kind = object->GetKind();
    // Only a transmitter may lack a parent; a kind outside the table gets no item.
    if (kind < 0 || kind >= kDeviceKindCount || (kind != kDeviceKindSpi && parent == nullptr)) {
        return nullptr;
    }
    // Owned here until the tree takes it, should memory run out before.
    auto owned = std::make_unique<CDeviceTreeItem>(*this, object->GetObjectId(), kind);
    CDeviceTreeItem* item = owned.get();
    FillItem(item, object);
    // Registered before the tree owns it; if a later step throws before the tree takes it, the
    // unique_ptr deletes the item and its destructor takes it out of the index again.
    itemsById_.insert(item->GetObjectId(), item);
    if (kind == kDeviceKindSpi) {
        insertTopLevelItem(FindRootPlace(object->GetDeviceID()), owned.release());
        return item;
    }
    // The place after the last child of the first kind that has one; else `fallback`.
    auto after = [&](std::initializer_list<int> kinds, int fallback) {
        for (int before : kinds) {
            if (QTreeWidgetItem* last = FindLastChildOfKind(parent, before)) {
                return parent->indexOfChild(last) + 1;
            }
        }
        return fallback;
    };
    const int last = parent->childCount();
    int place = last;
    switch (kind) {
        case kDeviceKindPar:
            // Example: children bus, partition, partition, module: a new partition goes at 3,
            // after the last partition; with no partition it goes at 1, after the bus; with
            // neither, at 0.
            place = after({kDeviceKindPar, kDeviceKindBus}, 0);
            break;
        case kDeviceKindExt:
            place = after({kDeviceKindExt}, last);
            break;
        case kDeviceKindBus:
            place = after({kDeviceKindBus}, 0);
            break;
        default:  // a control panel goes last
            break;
    }
    parent->insertChild(place, owned.release());
    return item;
}

// ---- Finding and updating ----

QTreeWidgetItem* CDeviceTree::FindItem(QTreeWidgetItem* start, int32_t objectId) const {
    // A null start searches the whole tree from its invisible root; start itself is never matched,
    // only items below it.
    QTreeWidgetItem* root = start != nullptr ? start : invisibleRootItem();
    // Depth first without recursion: the tree can be deep enough for many items.
    std::vector<std::pair<QTreeWidgetItem*, int>> path{{root, 0}};
    while (!path.empty()) {
        // Each entry is an item and the index of its next child to visit; the top entry is dropped
        // when its children run out.
        auto& [item, next] = path.back();
        if (next >= item->childCount()) {
            path.pop_back();
            continue;
        }
        QTreeWidgetItem* child = item->child(next++);
        // A child is tested before its subtree is entered, which gives the order the header
        // describes.
        if (GetItemObjectId(child) == objectId) {
            return child;
        }
        path.emplace_back(child, 0);
    }
    return nullptr;
}

QTreeWidgetItem* CDeviceTree::FindLastChildOfKind(QTreeWidgetItem* parent, int kind) const {
    if (parent == nullptr) {
        return nullptr;
    }
    for (int n = parent->childCount() - 1; n >= 0; --n) {
        if (GetItemKind(parent->child(n)) == kind) {
            return parent->child(n);
        }
    }
    return nullptr;
}

bool CDeviceTree::UpdateDeviceItem(int32_t objectId) {
    const QList<CDeviceTreeItem*> items = itemsById_.values(objectId);
    // The helper is asked only when some item is registered; either one missing means false.
    CDeviceObject* object = items.isEmpty() ? nullptr : helper_.FindObject(objectId);
    if (object == nullptr) {
        return false;
    }
    for (CDeviceTreeItem* item : items) {
        FillItem(item, object);
    }
    viewport()->update();
    return true;
}

void CDeviceTree::DeleteItemsOfRemovedObjects() {
    // Each level from its last item back, so that a deletion moves none of the items still to
    // be looked at; the tree is three levels deep.
    auto prune = [this](auto& self, QTreeWidgetItem* parent) -> void {
        // A null parent stands for the root level, read through topLevelItem.
        const int count = parent != nullptr ? parent->childCount() : topLevelItemCount();
        for (int n = count - 1; n >= 0; --n) {
            QTreeWidgetItem* item = parent != nullptr ? parent->child(n) : topLevelItem(n);
            // A gone object's item goes with its whole subtree; a kept item's children are checked
            // in turn.
            if (GetItemObject(item) == nullptr) {
                DeleteDeviceItem(item);
            } else {
                self(self, item);
            }
        }
    };
    prune(prune, nullptr);
}

void CDeviceTree::DeleteDeviceItem(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    // Walks up from the caret: if the item is the caret or one of its ancestors, the caret is
    // cleared before the subtree goes.
    for (QTreeWidgetItem* shown = currentItem(); shown != nullptr; shown = shown->parent()) {
        if (shown == item) {
            setCurrentItem(nullptr);
            break;
        }
    }
    // Deleting a QTreeWidgetItem takes it out of the tree and deletes its children, and each of
    // them leaves itemsById_ in its destructor.
    delete item;
}
