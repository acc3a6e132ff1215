/*
 * Reads "major.minor" versions from the information texts of the station client libraries and
 * picks the entry the connection dialog selects for a stored version.
 */
#include "ui/ServerVersions.h"

#include <tinyxml.h>

#include <charconv>

#include "devices/XmlHelper.h"
#include "station/RVC_ClientProxy.h"
#include "station/ServerText.h"

namespace {

// The decimal number at the start of `text`; false when there is none.
bool ReadNumber(std::string_view& text, int& number) {
    // from_chars takes only digits with an optional leading minus, with no spaces or plus sign; on
    // failure text is left as it was.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc()) {
        return false;
    }
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

}  // namespace

std::string GetServerVersion(const std::string& infoText) {
    int major = 0;
    int minor = 0;
    TiXmlDocument document;
    const TiXmlElement* list = nullptr;
    if (ParseUtf8Xml(infoText, document)) {
        list = document.FirstChildElement("infolist");
    }
    const TiXmlElement* info = list != nullptr ? list->FirstChildElement("info") : nullptr;
    std::string value;
    if (info != nullptr && ReadXmlVar(info, "Version", value)) {
        std::string_view rest = value;
        int first = 0;
        int second = 0;
        // For example "4.12.7" gives 4 and 12 and ignores the rest, while "4" or "4.x" leaves
        // major and minor at 0, giving "0.0".
        if (ReadNumber(rest, first) && !rest.empty() && rest.front() == '.') {
            rest.remove_prefix(1);
            if (ReadNumber(rest, second)) {
                major = first;
                minor = second;
            }
        }
    }
    return std::to_string(major) + "." + std::to_string(minor);
}

QStringList GetLoadedServerVersions() {
    QStringList versions;
    for (const auto& library : GetServerClientLibraries()) {
        versions.append(QString::fromStdString(GetServerVersion(library->GetInfoText())));
    }
    return versions;
}

int ChooseServerVersion(const QStringList& versions, const QString& stored) {
    // lastIndexOf picks the last of equal entries: for ["4.0", "4.1", "4.0"] and "4.0" the result
    // is 2. A stored value not in the list gives 0.
    const qsizetype found = versions.lastIndexOf(stored);
    if (found >= 0) {
        return static_cast<int>(found);
    }
    return versions.isEmpty() ? -1 : 0;
}
