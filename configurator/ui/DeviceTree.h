#pragma once

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <cstdint>
#include <vector>

class CDeviceHelper;
class CDeviceObject;
class CDeviceTreeItem;

// The commands behind the tree's context menu and the add-transmitter flow, which the program's
// command set provides. The tree only hands the events over.
class CDeviceTreeCommands {
public:
    virtual ~CDeviceTreeCommands() = default;

    // A right click (or the keyboard's menu, on the caret) on an item, null on empty space, at
    // a global position. The tree's selection rules have run before.
    virtual void OnContextMenu(QTreeWidgetItem* item, const QPoint& position) = 0;
    // The add-transmitter flow; the new transmitter's object, or null.
    virtual CDeviceObject* AddTransmitter() = 0;
};

// The device tree: transmitters at the root sorted by DeviceID, under each its control-group
// bus, its partitions with their control panels, and its extension modules. Each item names its
// device object by object ID and shows its text and image; everything else is asked of the
// object. GUI thread only.
//
// Selection: any number of items can be selected (highlighted), apart from the caret (the
// current item), whose pages are shown. The rules of the mouse and the keys are those of the
// program's multi-selection tree: a click selects one item, Ctrl+click toggles one, Shift+click
// adds a range, a right click on an unselected item selects it alone, Space toggles the caret.
// The Menu key and Shift+F10 act as a right click on the caret. The selection lives in the
// view's selection model (only the tree's own rules change it), so that assistive technology
// reads it as it reads any list's.
//
// The tree draws its lines and expand buttons itself, the same whatever the Qt style.
class CDeviceTree : public QTreeWidget {
    Q_OBJECT

public:
    // The helper is not owned and must outlive the tree.
    CDeviceTree(CDeviceHelper& helper, QWidget* parent = nullptr);
    ~CDeviceTree() override;

    void SetCommands(CDeviceTreeCommands* commands) { commands_ = commands; }
    CDeviceTreeCommands* GetCommands() const { return commands_; }

    // Fills the empty tree from the helper's objects: each transmitter with its bus, partitions
    // (each with its panels) and modules. Objects without a transmitter, and panels without a
    // partition, get no item. False, and the tree empty, when there is no memory for the items.
    bool BuildTree();
    // Inserts one object's item at its place: a transmitter at the root in DeviceID order (before
    // an equal one); under `parent`, a bus after the last bus (else first), a partition after the
    // last partition (else after the last bus, else first), a module after the last module (else
    // last), a panel last. Null for a kind that has no place (or a child without a parent).
    QTreeWidgetItem* InsertDeviceItem(QTreeWidgetItem* parent, CDeviceObject* object);
    // Inserts the children of one transmitter under its item.
    void AddTransmitterChildren(QTreeWidgetItem* item, CDeviceObject* transmitter);
    // Shows the object's current text (transmitters and partitions) and image again on every
    // item of the object; false when it has none or the object is gone.
    bool UpdateDeviceItem(int32_t objectId);
    // Deletes an item with its subtree; an item that is the caret or holds it first stops being
    // shown (the pages of nothing are shown).
    void DeleteDeviceItem(QTreeWidgetItem* item);
    // Deletes every item whose object is gone, with its subtree. It only frees: it is what the
    // tree can do when memory ran out in the middle of a removal.
    void DeleteItemsOfRemovedObjects();

    // The first item of the object below `start` (null: the whole tree), depth first, each child
    // before its own children; null when there is none.
    QTreeWidgetItem* FindItem(QTreeWidgetItem* start, int32_t objectId) const;
    // The last child of `parent` whose object has that kind.
    QTreeWidgetItem* FindLastChildOfKind(QTreeWidgetItem* parent, int kind) const;
    // The object of an item; null for none or when the object is gone.
    CDeviceObject* GetItemObject(const QTreeWidgetItem* item) const;
    static int32_t GetItemObjectId(const QTreeWidgetItem* item);
    static int GetItemKind(const QTreeWidgetItem* item);
    // The image index of an item (see DeviceIcons.h), -1 for none.
    static int GetItemImage(const QTreeWidgetItem* item);

    // ---- The multi-selection ----
    bool IsItemSelected(const QTreeWidgetItem* item) const;
    void SetItemSelected(QTreeWidgetItem* item, bool selected);
    void ClearItemSelection();
    // The selected items in display order (depth first).
    QList<QTreeWidgetItem*> GetSelectedItems() const;
    // The item becomes the only selected one and the caret (its pages show); with `expand` it is
    // expanded too.
    void SelectOnly(QTreeWidgetItem* item, bool expand);
    // The add-transmitter flow of the commands (none without them).
    CDeviceObject* AddTransmitter();

    // The width the column's rows need, which the header sizes the column to. The view measures
    // every row shown for it, and does so whenever any item changes; it is kept here until a
    // text, a row or the rows shown change, so that a new image (a new server state) costs
    // the tree one row and not every row.
    int sizeHintForColumn(int column) const override;
    void reset() override;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;

private:
    friend class CDeviceTreeItem;

    // Where a point lies on a row: nowhere, left of the expand button, on the button, on the
    // icon or label, or right of the label.
    enum class HitZone { kNowhere, kIndent, kButton, kItem, kRight };
    HitZone HitTest(const QPoint& position, QTreeWidgetItem*& item) const;
    void InsertAllObjects();
    // The selection rule of a right button press on a zone of an item's row.
    void SelectForMenu(QTreeWidgetItem* item, HitZone zone);
    // The menu of the caret as a right click on it opens it, under the caret's label.
    void OpenKeyboardMenu();
    void OpenMenu(QTreeWidgetItem* item, const QPoint& globalPosition);
    // The item of the row at a point of the viewport, wherever on the row; null below the rows.
    QTreeWidgetItem* GetRowItem(const QPoint& position) const;
    int GetLabelRight(QTreeWidgetItem* item) const;
    void ForgetContentWidth() { contentWidth_ = -1; }
    // Adds the items from `from` to `to` in display order (whichever comes first).
    void SelectRange(QTreeWidgetItem* from, QTreeWidgetItem* to);
    QTreeWidgetItem* GetAnchor() const;
    void SetAnchor(QTreeWidgetItem* item);

    void FillItem(CDeviceTreeItem* item, CDeviceObject* object);
    // The children of one transmitter, in list order, under its item.
    void InsertChildren(QTreeWidgetItem* item, const std::vector<CDeviceObject*>& children);
    int FindRootPlace(int32_t deviceId) const;
    void ForgetItem(CDeviceTreeItem* item);

    CDeviceHelper& helper_;
    CDeviceTreeCommands* commands_ = nullptr;
    QMultiHash<int32_t, CDeviceTreeItem*> itemsById_;
    QPersistentModelIndex anchor_;
    mutable int contentWidth_ = -1;  // column 0's sizeHintForColumn, -1 when to be measured
};
