#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QXmlStreamReader>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "plugin_framework/DeviceViewHelper.h"
#include "plugin_framework/PluginIdentities.h"

// Header only, for the page suites of the plug-in families: the tab help texts the program
// comes with (configurator/ui/data/IrvakConfigurator.xml) hold the text each page keeps.
namespace tabtexts {

// {type id, tab caption} -> text.
using TabTexts = std::map<std::pair<std::string, std::string>, std::string>;

inline const char* ProgramFile() {
    return IRVAK_SOURCE_DIR "/configurator/ui/data/IrvakConfigurator.xml";
}

// Every tab text of the program's file, each "<br>" read as CR LF.
inline TabTexts ReadProgramFile() {
    TabTexts texts;
    QFile file(QString::fromUtf8(ProgramFile()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << ProgramFile();
    QXmlStreamReader xml(&file);
    QString typeId;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QStringLiteral("Tab")) {
            const std::string caption = xml.attributes().value("name").toString().toStdString();
            QString text = xml.readElementText();
            text.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"));
            texts[{typeId.toStdString(), caption}] = text.toStdString();
        } else if (xml.name() != QStringLiteral("Devices")) {
            typeId = xml.name().toString();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

// A page text that describes nothing: none, blanks only, or the title line alone.
inline bool DescribesNothing(const std::string& text) {
    const size_t end = text.find_last_not_of(" \r\n");
    return end == std::string::npos || text.substr(0, end + 1).find("\r\n") == std::string::npos;
}

using AddPages = std::function<void(CDeviceViewHelper&, std::string_view typeId)>;

// The texts the pages keep, as they keep them, of every delivered plug-in whose pages
// `addPages` registers (as PluginLoad does).
inline TabTexts KeptTexts(const AddPages& addPages) {
    TabTexts texts;
    for (const PluginIdentity& identity : kPluginIdentities) {
        CDeviceViewHelper host;
        addPages(host, identity.typeId);
        for (size_t i = 0; i < host.GetPageCount(); ++i) {
            const CDeviceView* page = host.GetPage(i);
            texts[{identity.typeId, page->GetCaption()}] = page->GetHelpText();
        }
    }
    return texts;
}

// KeptTexts, empty for a page without a text of its own (see DescribesNothing).
inline TabTexts PageTexts(const AddPages& addPages) {
    TabTexts texts = KeptTexts(addPages);
    for (auto& [key, text] : texts) {
        if (DescribesNothing(text)) {
            text.clear();
        }
    }
    return texts;
}

// The program's file has a tab for every page of `pages` and no other tab of their plug-ins;
// it holds the page's own text, or a text of its own where the page has none.
inline void ExpectProgramFileHolds(const TabTexts& pages) {
    std::set<std::string> typeIds;
    for (const auto& [key, text] : pages) {
        typeIds.insert(key.first);
    }
    TabTexts program;
    for (const auto& [key, text] : ReadProgramFile()) {
        if (typeIds.count(key.first) != 0) {
            program[key] = text;
        }
    }
    TabTexts expected = pages;
    for (auto& [key, text] : expected) {
        if (text.empty() && program.count(key) != 0) {
            EXPECT_FALSE(program[key].empty()) << key.first << "/" << key.second;
            text = program[key];
        }
    }
    EXPECT_EQ(program, expected);
}

}  // namespace tabtexts
