/*
 * Implements the grid on a two-column QTreeWidget. The caption cell of each row keeps the row's id
 * and kind in user roles, and the value cell keeps the text, the list choices, the edit pattern or
 * the check state. The delegate builds the editor for list and edit rows, writes a changed value
 * into the model and hands it to the tree with NoteCommit; the tree's closeEditor emits
 * ValueChanged only after the base class has closed that editor. Check rows have no editor:
 * ToggleCheck flips them on a click, double click or Space and emits at once. The grid's own calls
 * find rows by id and change items directly, so they emit nothing.
 */
#include "PropertyGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "InPlaceEditors.h"

namespace {

// Stored in kKindRole of the caption cell. kCategoryRow is 0, so a cell with no kind data reads as
// a category and opens no editor.
enum ERowKind { kCategoryRow, kListRow, kEditRow, kCheckRow };

constexpr int kCaptionColumn = 0;
constexpr int kValueColumn = 1;
// Roles of the caption column.
constexpr int kIdRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
// Roles of the value column.
constexpr int kChoicesRole = Qt::UserRole + 2;
constexpr int kPatternRole = Qt::UserRole + 3;

int KindOf(const QTreeWidgetItem* item) {
    return item->data(kCaptionColumn, kKindRole).toInt();
}

// Reads the caption sibling, so a value cell resolves to its row's kind too.
int KindOf(const QModelIndex& index) {
    return index.siblingAtColumn(kCaptionColumn).data(kKindRole).toInt();
}

qint32 IdOf(const QModelIndex& index) {
    return index.siblingAtColumn(kCaptionColumn).data(kIdRole).toInt();
}

// Gates both the ItemIsEditable flag in AddRow and CPropertyTree::edit, so check and category rows
// never get a delegate editor.
bool HasEditor(int kind) {
    return kind == kListRow || kind == kEditRow;
}

// Text form of a check row's value; any state but Checked, PartiallyChecked included, gives "0".
QString CheckText(Qt::CheckState state) {
    return state == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

// The tree behind the grid: opens the value editor on a click, toggles check rows, and announces
// a committed change once its editor has closed.
class CPropertyTree : public QTreeWidget {
public:
    explicit CPropertyTree(CPropertyGrid* owner);

    // The delegate wrote a changed value of `editor` into the row `id`.
    void NoteCommit(QWidget* editor, qint32 id, const QString& value) {
        // A second commit before the editor closes replaces the first; only the editor pointer
        // ties the notice to its closing.
        pending_ = Pending{editor, id, value};
    }

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Pending {
        // QPointer so that an editor deleted before closeEditor compares as null and matches no
        // editor passed in.
        QPointer<QWidget> editor;
        qint32 id;
        QString value;
    };

    // Toggles a check row's box when `index` is its value cell; true when it did.
    bool ToggleCheck(const QModelIndex& index);

    CPropertyGrid* owner_;
    // Set between a commit and the closing of its editor, empty otherwise.
    std::optional<Pending> pending_;
};

namespace {

class CPropertyDelegate : public QStyledItemDelegate {
public:
    explicit CPropertyDelegate(CPropertyTree* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        QWidget* editor = nullptr;
        if (KindOf(index) == kListRow) {
            auto* choice = new CChoiceEditor(parent, this);
            choice->addItems(index.data(kChoicesRole).toStringList());
            editor = choice;
        } else {
            // createEditor is reached only through edit, which lets only list and edit rows pass,
            // so this branch serves edit rows with the pattern set by SetEditPattern.
            editor = CreateTextEditor(parent, index.data(kPatternRole).toRegularExpression());
        }
        // A screen reader names the editor by the row it edits.
        editor->setAccessibleName(index.siblingAtColumn(kCaptionColumn).data().toString());
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString value = index.data(Qt::DisplayRole).toString();
        if (auto* choice = qobject_cast<QComboBox*>(editor)) {
            // When the shown text is no choice (SetValue allows that), findText gives -1 and the
            // box opens with no entry chosen.
            choice->setCurrentIndex(choice->findText(value, Qt::MatchExactly));
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(value);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // Starts from the shown value so that a choice box with nothing chosen leaves the row
        // unchanged. Only a differing value is written and noted: Enter on an unchanged "5"
        // announces nothing.
        QString value = index.data(Qt::DisplayRole).toString();
        if (auto* choice = qobject_cast<QComboBox*>(editor)) {
            if (choice->currentIndex() >= 0) {
                value = choice->currentText();
            }
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            value = line->text();
        }
        if (value != index.data(Qt::DisplayRole).toString()) {
            model->setData(index, value, Qt::DisplayRole);
            tree_->NoteCommit(editor, IdOf(index), value);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Rows are at least as tall as the in-place editor, so opening it does not resize the row;
        // with uniform row heights every row gets this height.
        size.setHeight(qMax(size.height(), EditorRowHeight(option.fontMetrics)));
        return size;
    }

private:
    CPropertyTree* tree_;
};

}  // namespace

CPropertyTree::CPropertyTree(CPropertyGrid* owner) : QTreeWidget(owner), owner_(owner) {
    setColumnCount(2);
    // The header stays hidden; its titles name the columns for screen readers.
    setHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    header()->hide();
    header()->setStretchLastSection(true);
    setRootIsDecorated(true);
    setIndentation(14);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A single click is not listed; mousePressEvent opens the editor for clicks on a value cell
    // itself.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new CPropertyDelegate(this));
}

// Editing a row always edits its value, whichever column the trigger hit.
bool CPropertyTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!index.isValid() || !HasEditor(KindOf(index))) {
        return false;
    }
    // Example: F2 or a typed key on the caption cell of an edit row opens the editor on that row's
    // value cell, which becomes the current cell first.
    const QModelIndex value = index.siblingAtColumn(kValueColumn);
    if (trigger != NoEditTriggers && value != currentIndex()) {
        setCurrentIndex(value);
    }
    return QTreeWidget::edit(value, trigger, event);
}

void CPropertyTree::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Tab ends the edit; it does not walk on to the next cell.
    if (hint == QAbstractItemDelegate::EditNextItem ||
        hint == QAbstractItemDelegate::EditPreviousItem) {
        // SubmitModelCache still commits the value but keeps the view from opening the next cell's
        // editor.
        hint = QAbstractItemDelegate::SubmitModelCache;
    }
    // The base close runs first, so a ValueChanged handler that deletes or rebuilds rows does so
    // after the view is done with the editor. The pending change is copied and cleared before the
    // emit, so a commit made inside the handler is not wiped. A pending change of a different
    // editor stays for its own closing.
    QTreeWidget::closeEditor(editor, hint);
    if (pending_ && pending_->editor == editor) {
        const Pending change = *pending_;
        pending_.reset();
        emit owner_->ValueChanged(change.id, change.value);
    }
}

bool CPropertyTree::ToggleCheck(const QModelIndex& index) {
    if (!index.isValid() || index.column() != kValueColumn || KindOf(index) != kCheckRow) {
        return false;
    }
    const auto state = index.data(Qt::CheckStateRole).value<Qt::CheckState>();
    // Anything not Checked, PartiallyChecked included, becomes Checked.
    const Qt::CheckState toggled = state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    model()->setData(index, toggled, Qt::CheckStateRole);
    // Emitted at once, since no editor is open to wait for.
    emit owner_->ValueChanged(IdOf(index), CheckText(toggled));
    return true;
}

void CPropertyTree::mousePressEvent(QMouseEvent* event) {
    // The base press runs first: it selects the row and may close and commit an open editor.
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The press may have committed an open editor whose handler rebuilt the grid, so the row
    // under the cursor is looked up afterwards.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (ToggleCheck(index)) {
        return;
    }
    if (index.isValid() && index.column() == kValueColumn && HasEditor(KindOf(index))) {
        // AllEditTriggers passes the trigger check of the base edit, which does not list single
        // clicks.
        edit(index, QAbstractItemView::AllEditTriggers, event);
    }
}

// The second click of a double click toggles a check box again, as on a check box button.
void CPropertyTree::mouseDoubleClickEvent(QMouseEvent* event) {
    // Handled without the base call, so the base class sees no double click on a check box.
    if (event->button() == Qt::LeftButton && ToggleCheck(indexAt(event->position().toPoint()))) {
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CPropertyTree::keyPressEvent(QKeyEvent* event) {
    // Space toggles the current row's box from either column, but not while an editor is open, so
    // a space still reaches the editor's text. For other rows ToggleCheck fails and the base class
    // handles the key, which may open an editor.
    if (event->key() == Qt::Key_Space && state() != EditingState &&
        ToggleCheck(currentIndex().siblingAtColumn(kValueColumn))) {
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

CPropertyGrid::CPropertyGrid(QWidget* parent) : QWidget(parent), tree_(new CPropertyTree(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    // Focus given to the grid goes to the tree, which handles the keys.
    setFocusProxy(tree_);
    // Default caption width; callers may change it with SetCaptionWidth.
    SetCaptionWidth(150);
}

CPropertyGrid::~CPropertyGrid() = default;

void CPropertyGrid::SetCaptionWidth(int pixels) {
    tree_->header()->resizeSection(kCaptionColumn, pixels);
}

void CPropertyGrid::SetTableName(const QString& name) {
    setAccessibleName(name);
    tree_->setAccessibleName(name);
}

// Rows exist only at two levels, the top level and one level under a category, so this two-level
// scan reaches every row. With duplicate ids it returns the first one met in tree order.
QTreeWidgetItem* CPropertyGrid::FindRow(qint32 id) const {
    for (int top = 0; top < tree_->topLevelItemCount(); ++top) {
        QTreeWidgetItem* item = tree_->topLevelItem(top);
        if (item->data(kCaptionColumn, kIdRole).toInt() == id) {
            return item;
        }
        for (int child = 0; child < item->childCount(); ++child) {
            if (item->child(child)->data(kCaptionColumn, kIdRole).toInt() == id) {
                return item->child(child);
            }
        }
    }
    return nullptr;
}

QTreeWidgetItem* CPropertyGrid::AddRow(qint32 id, const QString& caption, int kind) {
    auto row = std::make_unique<QTreeWidgetItem>();
    QTreeWidgetItem* item = row.get();
    item->setText(kCaptionColumn, caption);
    item->setToolTip(kCaptionColumn, caption);  // the caption column may cut it
    item->setData(kCaptionColumn, kIdRole, id);
    item->setData(kCaptionColumn, kKindRole, kind);
    // No ItemIsUserCheckable, so the view never flips a check box by itself; ToggleCheck is the
    // only path, and it emits the change.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (HasEditor(kind)) {
        flags |= Qt::ItemIsEditable;
    }
    item->setFlags(flags);
    if (kind == kCategoryRow) {
        tree_->addTopLevelItem(row.release());
        // Spanning, expanding and the font are set after the item joins the tree, because spanning
        // and expanding have effect only on an item that is in a tree.
        item->setFirstColumnSpanned(true);
        QFont bold = tree_->font();
        bold.setBold(true);
        item->setFont(kCaptionColumn, bold);
        item->setBackground(kCaptionColumn, tree_->palette().alternateBase());
        item->setExpanded(true);
        return item;
    }
    QTreeWidgetItem* category = nullptr;
    // Scans from the end, so the row goes under the last top-level category, which is the one
    // added most recently.
    for (int top = tree_->topLevelItemCount() - 1; top >= 0 && category == nullptr; --top) {
        if (KindOf(tree_->topLevelItem(top)) == kCategoryRow) {
            category = tree_->topLevelItem(top);
        }
    }
    if (category == nullptr) {
        tree_->addTopLevelItem(row.release());
    } else {
        category->addChild(row.release());
        // Re-expands a category the user or CollapseCategory collapsed, so the new row shows.
        category->setExpanded(true);
    }
    return item;
}

void CPropertyGrid::AddCategory(qint32 id, const QString& caption) {
    AddRow(id, caption, kCategoryRow);
}

void CPropertyGrid::AddListRow(qint32 id, const QString& caption, const QStringList& choices,
                               int selected) {
    QTreeWidgetItem* item = AddRow(id, caption, kListRow);
    item->setData(kValueColumn, kChoicesRole, choices);
    // The choices are kept even when `selected` is out of range; the value text then stays unset
    // and GetChoiceIndex gives -1.
    if (selected >= 0 && selected < choices.size()) {
        item->setText(kValueColumn, choices[selected]);
    }
}

void CPropertyGrid::AddEditRow(qint32 id, const QString& caption, const QString& value) {
    AddRow(id, caption, kEditRow)->setText(kValueColumn, value);
}

void CPropertyGrid::AddCheckRow(qint32 id, const QString& caption, bool checked) {
    AddRow(id, caption, kCheckRow)
        ->setCheckState(kValueColumn, checked ? Qt::Checked : Qt::Unchecked);
}

bool CPropertyGrid::HasRow(qint32 id) const {
    return FindRow(id) != nullptr;
}

bool CPropertyGrid::DeleteRow(qint32 id) {
    QTreeWidgetItem* item = FindRow(id);
    if (item == nullptr) {
        return false;
    }
    QTreeWidgetItem* parent = item->parent();
    // The unique_ptr deletes the taken item, and deleting a category item deletes its child rows.
    const std::unique_ptr<QTreeWidgetItem> taken(
        parent != nullptr ? parent->takeChild(parent->indexOfChild(item))
                          : tree_->takeTopLevelItem(tree_->indexOfTopLevelItem(item)));
    return true;
}

void CPropertyGrid::DeleteAllRows() {
    // Deletes every item; a pending change stays until its editor closes.
    tree_->clear();
}

void CPropertyGrid::CollapseCategory(qint32 id) {
    QTreeWidgetItem* item = FindRow(id);
    if (item != nullptr && KindOf(item) == kCategoryRow) {
        item->setExpanded(false);
    }
}

QString CPropertyGrid::GetValue(qint32 id) const {
    const QTreeWidgetItem* item = FindRow(id);
    if (item == nullptr) {
        return {};
    }
    switch (KindOf(item)) {
        case kListRow:
        case kEditRow:
            return item->text(kValueColumn);
        case kCheckRow:
            return CheckText(item->checkState(kValueColumn));
        default:
            return {};
    }
}

int CPropertyGrid::GetChoiceIndex(qint32 id) const {
    const QTreeWidgetItem* item = FindRow(id);
    if (item == nullptr || KindOf(item) != kListRow) {
        return -1;
    }
    // Finds the shown label among the stored choices: -1 when the text matches no choice, and the
    // first index when labels repeat.
    return item->data(kValueColumn, kChoicesRole).toStringList().indexOf(item->text(kValueColumn));
}

bool CPropertyGrid::SetValue(qint32 id, const QString& value) {
    QTreeWidgetItem* item = FindRow(id);
    if (item == nullptr) {
        return false;
    }
    switch (KindOf(item)) {
        case kListRow:
        case kEditRow:
            item->setText(kValueColumn, value);
            return true;
        case kCheckRow:
            // Only exactly "0" or "1" is taken; any other text, "true" for example, fails and
            // keeps the box as it was.
            if (value != QLatin1String("0") && value != QLatin1String("1")) {
                return false;
            }
            item->setCheckState(kValueColumn,
                                value == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
            return true;
        default:
            return false;
    }
}

void CPropertyGrid::SetEditPattern(qint32 id, const QRegularExpression& pattern) {
    QTreeWidgetItem* item = FindRow(id);
    if (item != nullptr && KindOf(item) == kEditRow) {
        // Read by createEditor on the next opening; an editor open now keeps its old pattern.
        item->setData(kValueColumn, kPatternRole, pattern);
    }
}

void CPropertyGrid::LockUpdates() {
    // Only the first of nested locks disables repainting, and only the matching last unlock
    // enables it again. Example: Lock, Lock, Unlock leaves it off and a second Unlock turns it on;
    // an extra Unlock does nothing because of the count check.
    if (lockCount_++ == 0) {
        tree_->setUpdatesEnabled(false);
    }
}

void CPropertyGrid::UnlockUpdates() {
    if (lockCount_ > 0 && --lockCount_ == 0) {
        tree_->setUpdatesEnabled(true);
    }
}
