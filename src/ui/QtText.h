#pragma once

#include "base/Text.h"

#include <QString>

// The program's UTF-16 texts and Qt's strings share their encoding, so the
// conversions copy code units unchanged.
inline QString ToQString(TextView text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline Text ToText(const QString& text)
{
    return text.toStdU16String();
}
