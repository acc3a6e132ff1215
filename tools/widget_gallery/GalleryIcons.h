#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// A sample icon: a coloured disc with a letter, drawn at the given size.
QIcon MakeSampleIcon(const QColor& colour, const QString& letter, int size = 16);
