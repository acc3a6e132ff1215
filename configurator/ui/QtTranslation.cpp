#include "ui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>
#include <memory>
#include <string>

#include "base/LogFile.h"
#include "protocol/Connector.h"

namespace {

constexpr const char* kQtTranslation = "qtbase_ru";

// Qt 6 asks for the names of file kinds that the file dialog lists ("Folder", "%1 File") under
// QAbstractFileIconProvider; Debian's Qt 6.4 catalog still files them under QFileDialog, where
// Qt 5 asked. This translator answers both.
class CQtCatalog : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isNull() && context != nullptr &&
            std::strcmp(context, "QAbstractFileIconProvider") == 0) {
            text = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        }
        return text;
    }
};

}  // namespace

bool InstallQtTranslation() {
    return InstallQtTranslation(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool InstallQtTranslation(const QString& folder) {
    // Some texts Qt takes from the locale's own data instead of a catalog, such as the kinds of
    // the files a file dialog lists. The program shows and reads its numbers without a locale,
    // so this changes nothing else; dates still follow the user's locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto translator = std::make_unique<CQtCatalog>();
    if (!translator->load(kQtTranslation, folder)) {
        CLogFile log(CConnector::kLogName);
        log.Write(std::string("Cannot load Qt's translation ") + kQtTranslation + " from " +
                  folder.toStdString() + ": Qt's own texts stay English");
        return false;
    }
    // The application owns it, so that it lives as long as the texts it translates.
    translator->setParent(QCoreApplication::instance());
    return QCoreApplication::installTranslator(translator.release());
}
