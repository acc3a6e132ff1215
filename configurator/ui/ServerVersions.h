#pragma once

#include <QStringList>
#include <string>

// The station versions offered by the connection dialog: one per loaded station client library.

// The version "major.minor" of a library's information text: the var "Version" of the first
// "info" element under "infolist", two decimal numbers apart by "."; "0.0" when the text does
// not parse or the value has fewer than two parts.
std::string GetServerVersion(const std::string& infoText);
// The versions of every loaded station client library, in load order.
QStringList GetLoadedServerVersions();
// The index the dialog chooses for a stored version: the last entry equal to it, else the
// first entry; -1 for an empty list.
int ChooseServerVersion(const QStringList& versions, const QString& stored);
