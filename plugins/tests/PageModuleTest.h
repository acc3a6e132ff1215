#pragma once

#include <QAbstractItemView>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "HostRecorder.h"
#include "IrvakPluginApi.h"
#include "WidgetTest.h"

// A list, table or tree of a page; null for other widgets (the header of a table is part of the
// table).
QAbstractItemView* AsView(QWidget* widget);

// A fixture that opens delivered plug-in modules as the program opens them (PluginLoad, an
// object with an "ID" and a recording host, its page host made in the window, the object
// attached) and shows their tabs one by one.
class PageModuleTest : public WidgetTest {
protected:
    // The type ids of the modules in the plug-in folder.
    static std::vector<std::string> DeliveredTypeIds();

    // Destroys the page host windows made so far, as the end of their parent window does; the
    // next request 9 of a module makes its pages anew.
    void DestroyPageHosts();

    // Calls `visit` with every tab of every delivered module while the tab is shown; returns the
    // number of tabs.
    int ForEveryTab(const std::function<void(const std::string& typeId, const QString& caption,
                                             QWidget* page)>& visit);

private:
    // A module opened and loaded (PluginLoad) once in the process, as the program does.
    struct Module;
    static Module* Load(const std::string& typeId);

    // The page host of a new object of the module; null when the module cannot be opened.
    QWidget* OpenPages(const std::string& typeId);
    int32_t Send(int32_t code, const void* input, uint32_t inputSize, void* output,
                 uint32_t outputSize);

    HostRecorder host_;
    std::vector<QPointer<QWidget>> frames_;
    Module* module_ = nullptr;
    int32_t index_ = -1;
};
