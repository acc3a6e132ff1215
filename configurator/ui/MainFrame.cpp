/*
 * Builds the main window: the device tree on the left and, on the right, the page pane above the
 * information pane, all held by splitters. The helper, state updater, refresh queue and station
 * connection are created in a chain, each built over the one before. Station threads report
 * through the queue, which posts work back to the GUI thread. Selecting a tree item shows that
 * object's pages, and an idle timer keeps the server commands up to date.
 */
#include "ui/MainFrame.h"

#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>

#include "station/DeviceStateUpdater.h"
#include "station/RVC_ClientProxy.h"
#include "station/StateRefreshQueue.h"
#include "ui/DeviceIcons.h"
#include "ui/DeviceItemText.h"
#include "ui/DeviceMenu.h"
#include "ui/DeviceTree.h"
#include "ui/InformationFrame.h"
#include "ui/PaneContainer.h"
#include "ui/ProductInfo.h"

CMainFrame::CMainFrame(Options options)
    : helper_(std::make_unique<CDeviceHelper>(ui_, std::move(options.folders))),
      updater_(std::make_unique<CDeviceStateUpdater>(*helper_)),
      // The station threads never wait for the GUI thread, which may be closing the session and
      // waiting for them: they only queue the call.
      refreshes_(std::make_unique<CStateRefreshQueue>(
          *updater_,
          [this] {
              // Drain runs later in the GUI thread's event loop, not on the station thread that
              // asked for it.
              QMetaObject::invokeMethod(
                  this, [this] { refreshes_->Drain(); }, Qt::QueuedConnection);
          },
          CStateRefreshQueue::kDrainBudget,
          [this](bool connected) {
              QMetaObject::invokeMethod(
                  this, [this, connected] { ShowServerConnection(connected); },
                  Qt::QueuedConnection);
          })),
      station_(std::make_unique<CStationConnection>(refreshes_.get(),
                                                    CDeviceStateUpdater::BindTo(*helper_))),
      outer_(new QSplitter(Qt::Horizontal, this)),
      inner_(new QSplitter(Qt::Vertical, outer_)),
      tree_(new CDeviceTree(*helper_, outer_)),
      pane_(new CPaneContainerEx(inner_)),
      info_(new CInformationFrame(inner_)),
      idle_(new QTimer(this)) {
    setObjectName("CMainFrame");
    setWindowTitle(product::kCaption);
    setWindowIcon(GetProgramIcon());
    // Station client libraries load from options.stationLibraries, or from the executable's folder
    // when that is empty.
    LoadServerClientLibraries(options.stationLibraries.empty() ? GetExecutableFolder()
                                                               : options.stationLibraries);

    outer_->setObjectName("outerSplitter");
    inner_->setObjectName("innerSplitter");
    outer_->addWidget(tree_);
    outer_->addWidget(inner_);
    // Only the right-hand side of the splitter stretches, so widening the window widens the panes
    // and not the tree.
    outer_->setStretchFactor(1, 1);
    outer_->setChildrenCollapsible(false);
    inner_->addWidget(pane_);
    inner_->addWidget(info_);
    inner_->setChildrenCollapsible(false);
    setCentralWidget(outer_);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();

    ui_.SetTargets({this, [this](const QString& text) { info_->SetInfoText(text); },
                    [this](int32_t objectId) { tree_->UpdateDeviceItem(objectId); }});
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { OnCurrentItemChanged(current); });
    connect(idle_, &QTimer::timeout, this, &CMainFrame::UpdateServerCommands);
    idle_->start(kIdleIntervalMs);
    // This call runs once now, so the commands are right before the first timer tick.
    UpdateServerCommands();

    // Both limits are set before LoadStore, so loading the store sees them.
    helper_->SetRoomAfterStore(WindowRoom());
    helper_->SetMemoryAfterStore(kWindowMemory);
    helper_->LoadStore();
    if (!tree_->BuildTree()) {
        // The tree of the store does not fit in memory: the store is refused as one whose
        // objects do not.
        helper_->RefuseStoreInMemory(ENOMEM);
        tree_->BuildTree();
    }
    menu_ = std::make_unique<CDeviceMenu>(*this);
    tree_->SetCommands(menu_.get());
    resize(1000, 700);
}

size_t CMainFrame::WindowRoom() {
    // Example: with an ideal thread count of 4, the room is kWindowRoomBase plus four times
    // kWindowRoomPerThread; a count below 1 counts as 1.
    return kWindowRoomBase +
           kWindowRoomPerThread * static_cast<size_t>(std::max(1, QThread::idealThreadCount()));
}

CMainFrame::~CMainFrame() {
    idle_->stop();
    // Disconnecting first keeps a selection change during teardown from calling
    // OnCurrentItemChanged. The tree then drops its menu pointer before the menu is destroyed.
    tree_->disconnect(this);
    tree_->SetCommands(nullptr);
    menu_.reset();
    // The station threads go first: they read the helper's objects.
    station_.reset();
    helper_.reset();
}

CServerStateListener& CMainFrame::GetStateListener() {
    return *refreshes_;
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!laidOut_) {
        laidOut_ = true;
        // Once the window has its size.
        QMetaObject::invokeMethod(this, &CMainFrame::LayoutPanes, Qt::QueuedConnection);
    }
}

void CMainFrame::LayoutPanes() {
    const int right = outer_->width() - kTreeWidth - outer_->handleWidth();
    outer_->setSizes({kTreeWidth, std::max(right, 0)});
    const int height = inner_->height();
    // Example: an inner splitter 600 high with a 6-pixel handle gives 400 to the pages and 194 to
    // the information pane. The tree always gets kTreeWidth, and the right side gets what is left,
    // never below 0.
    const int top = height * 2 / 3;
    inner_->setSizes({top, std::max(height - inner_->handleWidth() - top, 0)});
}

void CMainFrame::OnCurrentItemChanged(QTreeWidgetItem* current) {
    ShowDevicePages(current != nullptr ? tree_->GetItemObject(current) : nullptr);
}

void CMainFrame::ShowDevicePages(CDeviceObject* object) {
    // The old help text is cleared first, so a selection with no object leaves the information
    // pane empty along with the page pane.
    info_->SetInfoText({});
    QWidget* host = nullptr;
    QString title;
    if (object != nullptr) {
        // The pages are made on the GUI thread and without the helper's lock.
        if (object->GetPageHost() == nullptr) {
            // An object's pages are created only the first time it is shown; later selections
            // reuse its host.
            object->CreatePages(pane_->GetClientParent());
        }
        object->AttachPages();
        host = static_cast<QWidget*>(object->GetPageHost());
        title = QString::fromStdString(GetPaneTitle(object->GetKind()));
    }
    pane_->SetClient(host);
    pane_->SetTitle(title);
    LayoutPanes();
}

void CMainFrame::UpdateDeviceState(int32_t deviceId) {
    // An id of -1 refreshes every device; any other id refreshes only that device.
    if (deviceId == -1) {
        updater_->RefreshAllDeviceStates();
    } else {
        updater_->RefreshDeviceState(deviceId);
    }
}
