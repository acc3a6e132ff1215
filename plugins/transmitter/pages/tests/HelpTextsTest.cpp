// The help texts that the program shows for the tabs (HelpTexts.xml, in the form of
// IrvakConfigurator.xml) are the texts the pages keep, for every plug-in that shows them.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <map>
#include <string>
#include <utility>

#include "plugin_framework/DeviceViewHelper.h"
#include "plugin_framework/PluginIdentities.h"
#include "transmitter/pages/PageSets.h"

namespace {

using TabTexts = std::map<std::pair<std::string, std::string>, std::string>;

// {type id, caption} -> text, with each "<br>" read as CR LF.
TabTexts ReadHelpFile(const QString& path) {
    TabTexts texts;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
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

TEST(HelpTextsTest, TheProgramsTextsAreThePagesTexts) {
    TabTexts pages;
    for (const PluginIdentity& identity : kPluginIdentities) {
        CDeviceViewHelper host;
        AddPagesOfType(host, identity.typeId);
        for (size_t i = 0; i < host.GetPageCount(); ++i) {
            const CDeviceView* page = host.GetPage(i);
            EXPECT_FALSE(page->GetHelpText().empty()) << identity.typeId;
            pages[{identity.typeId, page->GetCaption()}] = page->GetHelpText();
        }
    }
    EXPECT_EQ(pages.size(), 35u) << "the tabs of 18 plug-ins";
    EXPECT_EQ(ReadHelpFile(HELP_TEXTS_FILE), pages);
}

}  // namespace
