// The child process of StoreWindowTest's saves: the program's window, started as the program
// starts, on a data folder. Once the tree is painted it carries out a change through the window
// while only little memory is left: "delete" is "Удалить" in the context menu of the tree's
// second transmitter, answered "Да"; "add" is "Новое устройство" with a new serial number; "page"
// is a click on the check box of the channel "TCP/IP - GPRS" on the first transmitter's page
// "Оповещение". It does so for every room given, then once more with memory enough, writes what
// it saw and ends.
//
//   store_window_saves <data folder> <output file> delete|add|page <room in bytes>...
//
// The output: for every room a line "<room> <change> <file> <mirror> <temporary files> <tree>":
// the room ("enough" for the last round), the change, "same" when devices.xml is byte for byte
// what it was before the change and "changed" otherwise, "mirrors" when the file holds the change
// and "lacks" otherwise, the number of files devices.xml.* left in the folder, and "agrees" when
// the tree shows the objects as they are ("differs" otherwise). After it, a line "box <text>" for
// every message box the change showed (its line breaks as "\n").
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MemorySqueeze.h"
#include "base/CodeTables.h"
#include "base/FileHelpers.h"
#include "base/HugePageHeap.h"
#include "devices/DeviceHelper.h"
#include "ui/CreateDeviceDlg.h"
#include "ui/DeviceMenu.h"
#include "ui/DeviceTree.h"
#include "ui/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/PaneContainer.h"
#include "ui/QtTranslation.h"

namespace {

constexpr const char* kDeleteQuestion = "Устройство будет удалено. Продолжить?";
constexpr const char* kChannel = "TCP/IP - GPRS";
constexpr int kChannelParameter = 257;
constexpr int kFirstNewNumber = 7770;

// Runs `step` every 10 ms until it returns true, at most `tries` times.
void Poll(std::function<bool()> step, int tries) {
    auto* timer = new QTimer;
    auto left = std::make_shared<int>(tries);
    QObject::connect(timer, &QTimer::timeout, [timer, step = std::move(step), left] {
        if (step() || --*left <= 0) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

std::string ReadStore(const std::string& path) {
    std::string text;
    ReadWholeFile(path, text, 0, WholeFileBounds{SIZE_MAX});
    return text;
}

// The text of var `name` in the store's listitem of an object ID; empty when there is none.
std::string StoredVar(const std::string& store, int32_t objectId, const std::string& name) {
    const size_t item = store.find("<listitem ID=\"" + std::to_string(objectId) + "\"");
    const size_t end = store.find("</listitem>", item);
    const std::string open = "<var name=\"" + name + "\">";
    const size_t var = store.find(open, item);
    if (item == std::string::npos || var == std::string::npos || var > end) {
        return {};
    }
    const size_t value = var + open.size();
    return store.substr(value, store.find('<', value) - value);
}

size_t CountOccurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class CSaveRounds : public QObject {
public:
    CSaveRounds(CMainFrame& frame, std::string output, std::string change,
                std::vector<size_t> rooms)
        : frame_(frame),
          storePath_(frame.GetDeviceHelper().GetStorePath()),
          output_(std::move(output)),
          change_(std::move(change)),
          rooms_(std::move(rooms)) {
        SetMessageBoxAnswerer([this](const MessageBoxRequest& request) {
            boxes_.push_back(request.text.toStdString());
            if (request.text != kDeleteQuestion) {
                return QMessageBox::Ok;
            }
            // The question is the last step before the removal and its saves.
            if (room_.has_value()) {
                squeeze_.emplace(*room_);
            }
            return QMessageBox::Yes;
        });
    }

    void Start() {
        if (!started_) {
            started_ = true;
            QMetaObject::invokeMethod(
                this, [this] { Run(); }, Qt::QueuedConnection);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            Start();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CDeviceTree& Tree() const { return *frame_.GetTree(); }

    void Run() {
        for (size_t room : rooms_) {
            RunRound(std::to_string(room), room);
        }
        RunRound("enough", std::nullopt);
        FILE* file = std::fopen(output_.c_str(), "we");
        const bool written = file != nullptr && std::fputs(report_.c_str(), file) >= 0;
        const bool closed = file != nullptr && std::fclose(file) == 0;
        // The report is all this process is for: no orderly end.
        std::_Exit(written && closed ? 0 : 1);
    }

    void RunRound(const std::string& name, std::optional<size_t> room) {
        room_ = room;
        if (change_ == "delete") {
            QTreeWidgetItem* second = Tree().topLevelItem(1);
            const int32_t removed = second != nullptr ? CDeviceTree::GetItemObjectId(second) : -1;
            Change(
                name, [&] { Delete(second); },
                [&](const std::string& store) {
                    return store.find("<listitem ID=\"" + std::to_string(removed) + "\"") ==
                           std::string::npos;
                });
        } else if (change_ == "add") {
            const int number = kFirstNewNumber + round_++;
            const std::string numberVar = ">" + std::to_string(number) + "</var>";
            Change(
                name, [&] { Add(number); },
                [&](const std::string& store) {
                    // The transmitter, its partition and its panel.
                    return CountOccurrences(store, numberVar) == 3;
                });
        } else if (change_ == "page") {
            const int32_t shownId = CDeviceTree::GetItemObjectId(Tree().topLevelItem(0));
            Change(
                name, [&] { SwitchChannel(); },
                [&](const std::string& store) {
                    std::string value;
                    CDeviceObject* object = frame_.GetDeviceHelper().FindObject(shownId);
                    return object != nullptr &&
                           object->GetParameterValue(kChannelParameter, value) &&
                           StoredVar(store, shownId, std::to_string(kChannelParameter)) == value;
                });
        }
    }

    // One change under the room, and what it left: the file, the boxes.
    void Change(const std::string& round, const std::function<void()>& act,
                const std::function<bool(const std::string&)>& mirrors) {
        const std::string before = ReadStore(storePath_);
        boxes_.clear();
        act();
        squeeze_.reset();
        // The boxes queued for after the change.
        for (int n = 0; n < 5; ++n) {
            QApplication::processEvents();
        }
        const std::string after = ReadStore(storePath_);
        const QStringList left = QDir(QString::fromStdString(frame_.GetDeviceHelper().GetFolder()))
                                     .entryList({QString(CDeviceHelper::kStoreFileName) + ".*"},
                                                QDir::Files | QDir::Hidden | QDir::System);
        report_ += round + " " + change_ + " " + (after == before ? "same" : "changed") + " " +
                   (mirrors(after) ? "mirrors" : "lacks") + " " + std::to_string(left.size()) +
                   " " + (TreeAgrees() ? "agrees" : "differs") + "\n";
        for (std::string box : boxes_) {
            for (size_t at = box.find('\n'); at != std::string::npos; at = box.find('\n', at)) {
                box.replace(at, 1, "\\n");
            }
            report_ += "box " + box + "\n";
        }
    }

    // Whether the tree shows the objects as they are: every item's object exists, and every
    // transmitter has an item at the top.
    bool TreeAgrees() const {
        const std::vector<CDeviceObject*> objects = frame_.GetDeviceHelper().GetObjects();
        const auto transmitters = std::count_if(objects.begin(), objects.end(), [](auto* object) {
            return object->GetKind() == kDeviceKindSpi;
        });
        bool agrees = Tree().topLevelItemCount() == transmitters;
        for (QTreeWidgetItemIterator it(&Tree()); *it != nullptr && agrees; ++it) {
            agrees = Tree().GetItemObject(*it) != nullptr;
        }
        return agrees;
    }

    // A left click on an item's text, as a user selects it.
    QPoint LabelPoint(QTreeWidgetItem* item) const {
        Tree().scrollToItem(item);
        const QRect rect = Tree().visualItemRect(item);
        return {rect.left() + Tree().iconSize().width() + 12, rect.center().y()};
    }

    // "Удалить" in the item's context menu, chosen with the keyboard.
    void Delete(QTreeWidgetItem* item) {
        if (item == nullptr) {
            return;
        }
        const QPoint point = LabelPoint(item);
        QTest::mouseClick(Tree().viewport(), Qt::RightButton, {}, point);
        Poll(
            [] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QAction* remove = menu != nullptr ? menu->findChild<QAction*>(QString("cmd%1").arg(
                                                        CDeviceMenu::kCmdDeleteTransmitter))
                                                  : nullptr;
                if (remove == nullptr) {
                    return false;
                }
                menu->setActiveAction(remove);
                QTest::keyClick(menu, Qt::Key_Return);
                return true;
            },
            300);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                Tree().viewport()->mapToGlobal(point));
        QApplication::sendEvent(Tree().viewport(), &event);
    }

    // "Новое устройство" with that serial number typed into its dialog; the room is left once
    // the dialog is accepted.
    void Add(int number) {
        Poll(
            [this, number] {
                auto* dialog = dynamic_cast<CCreateDeviceDlg*>(QApplication::activeModalWidget());
                auto* edit = dialog != nullptr ? dialog->findChild<QLineEdit*>("id1001") : nullptr;
                if (edit == nullptr) {
                    return false;
                }
                edit->selectAll();
                QTest::keyClicks(edit, QString::number(number));
                // The room is left once the dialog has taken the number, so that what is short
                // of memory is the program's own work, not the key's way through Qt.
                QObject::connect(dialog, &QDialog::accepted, this, [this] {
                    if (room_.has_value()) {
                        squeeze_.emplace(*room_);
                    }
                });
                QTest::keyClick(edit, Qt::Key_Return);
                return true;
            },
            300);
        frame_.GetAction(CMainFrame::kCmdAddDevice)->trigger();
    }

    // A click on the check box of the channel on the first transmitter's page "Оповещение".
    void SwitchChannel() {
        QTreeWidgetItem* first = Tree().topLevelItem(0);
        if (first == nullptr) {
            return;
        }
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, LabelPoint(first));
        auto* page = frame_.GetPaneContainer()->findChild<QWidget*>("CFrame_Notification");
        for (QWidget* up = page; up != nullptr && !page->isVisible(); up = up->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
                for (int n = 0; n < tabs->count(); ++n) {
                    if (tabs->widget(n)->isAncestorOf(page) || tabs->widget(n) == page) {
                        tabs->setCurrentIndex(n);
                    }
                }
            }
        }
        auto* channels = page != nullptr ? page->findChild<QTreeWidget*>("id1004") : nullptr;
        const QList<QTreeWidgetItem*> found = channels != nullptr
                                                  ? channels->findItems(kChannel, Qt::MatchExactly)
                                                  : QList<QTreeWidgetItem*>();
        if (found.size() != 1) {
            return;
        }
        QStyleOptionViewItem option;
        option.initFrom(channels);
        option.rect = channels->visualItemRect(found.front());
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = channels->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator,
                                                            &option, channels);
        if (room_.has_value()) {
            squeeze_.emplace(*room_);
        }
        QTest::mouseClick(channels->viewport(), Qt::LeftButton, {}, box.center());
    }

    CMainFrame& frame_;
    const std::string storePath_;
    const std::string output_;
    const std::string change_;
    const std::vector<size_t> rooms_;
    bool started_ = false;
    int round_ = 0;
    std::optional<size_t> room_;
    std::optional<testsupport::CMemorySqueeze> squeeze_;
    std::vector<std::string> boxes_;
    std::string report_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    RestartWithHugePageHeap(argv);
    KeepLargeBlocksInHeap();
    ShareOneHeap();
    std::vector<size_t> rooms;
    for (int n = 4; n < argc; ++n) {
        rooms.push_back(std::strtoull(argv[n], nullptr, 10));
    }
    QApplication application(argc, argv);
    InstallQtTranslation();
    CMainFrame::Options options;
    options.folders = {argv[1], IRVAK_PLUGIN_DIR, IRVAK_OUTPUT_DIR};
    options.stationLibraries = IRVAK_OUTPUT_DIR;
    CMainFrame frame(options);
    CSaveRounds rounds(frame, argv[2], argv[3], std::move(rooms));
    frame.GetTree()->viewport()->installEventFilter(&rounds);
    frame.show();
    return QApplication::exec();
}
