#include "ui/ListColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <numeric>

namespace {

// Keeps the columns of a list growing with its dialog: the width the list's viewport has when
// its window is first shown is the one the opening widths go with.
class CGrowingColumns : public QObject {
public:
    CGrowingColumns(QTreeWidget* list, std::vector<int> widths)
        : QObject(list), list_(list), widths_(std::move(widths)) {
        list_->viewport()->installEventFilter(this);
        list_->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == list_->window() && openingWidth_ < 0) {
            openingWidth_ = list_->viewport()->width();
        } else if (event->type() != QEvent::Resize || watched != list_->viewport() ||
                   openingWidth_ < 0) {
            return false;
        }
        Apply();
        return false;
    }

private:
    void Apply() {
        const int gained = std::max(list_->viewport()->width() - openingWidth_, 0);
        const int total = std::accumulate(widths_.begin(), widths_.end(), 0);
        int given = 0;
        for (size_t n = 0; n < widths_.size(); ++n) {
            // The last column takes what the division leaves over.
            const int share =
                n + 1 < widths_.size() ? gained * widths_[n] / std::max(total, 1) : gained - given;
            given += share;
            list_->header()->resizeSection(static_cast<int>(n), widths_[n] + share);
        }
    }

    QTreeWidget* list_;
    const std::vector<int> widths_;
    int openingWidth_ = -1;
};

}  // namespace

void SetListColumns(QTreeWidget* list, const std::vector<ListColumn>& columns) {
    QStringList titles;
    std::vector<int> widths;
    for (const ListColumn& column : columns) {
        titles.append(column.title);
        widths.push_back(column.width);
    }
    list->setHeaderLabels(titles);
    list->header()->setStretchLastSection(false);
    for (size_t n = 0; n < widths.size(); ++n) {
        list->header()->resizeSection(static_cast<int>(n), widths[n]);
    }
    new CGrowingColumns(list, std::move(widths));
}
