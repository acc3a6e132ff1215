#pragma once

#include <QWidget>
#include <string>
#include <vector>

class CDevice;
class QTabWidget;

// The page host's window: a widget holding one tab widget (tabs along the top) with one tab per
// page. It tells the program which tab is shown (host callback code 2) when a device is attached
// and whenever the user switches tabs.
class CTabFrameHolder : public QWidget {
public:
    explicit CTabFrameHolder(QWidget* parent);

    // Adds a page's window as a tab; the first tab becomes the selected one.
    void AddTab(QWidget* page, const std::string& caption);
    // Remembers the attached device; when it is not null and `announce` is set, sends the
    // selected tab's caption (empty when there is no tab).
    void SetDevice(CDevice* device, bool announce = true);
    CDevice* GetDevice() const { return device_; }
    QTabWidget* GetTabs() const { return tabs_; }
    // The caption of a tab as it was added; empty past the last tab.
    std::string GetCaption(int index) const;

private:
    void OnTabSelChange(int index);

    QTabWidget* tabs_;
    std::vector<std::string> captions_;
    CDevice* device_ = nullptr;
};
