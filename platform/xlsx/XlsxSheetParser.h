#pragma once

#include "platform/xlsx/XlsxReader.h"

#include <QByteArray>
#include <QStringList>

namespace platform {

// The texts of a shared-strings part, in order (rich-text runs joined, phonetic runs left out).
QStringList ParseXlsxSharedStrings(const QByteArray& xml, const QString& part, const XlsxLimits& limits);

class XlsxSheetBuilder {
public:
    // Fills sheet from a worksheet part; raises XlsxError for anything that is not one.
    static void Fill(XlsxSheet& sheet, const QString& name, const QByteArray& xml, const QString& part,
                     const QStringList& sharedStrings, const XlsxLimits& limits);
};

} // namespace platform
