#pragma once

// Helpers shared by the .xlsx tests: hand-made archives (minizip's writer) for the cases no
// spreadsheet program writes, and python3-openpyxl as an independent reader and writer.

#include "platform/xlsx/XlsxZip.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <minizip/zip.h>

namespace xlsxtest {

using Entries = QList<QPair<QString, QByteArray>>;

// Writes a zip archive of the given entries to path; false when minizip fails.
inline bool WriteZip(const QString& path, const Entries& entries) {
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zf, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zf, data.constData(), unsigned(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// The sheet part of a written workbook, inflated whole; empty when the file cannot be opened.
inline QByteArray SheetPart(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return platform::XlsxZip(file.readAll(), platform::XlsxLimits::Unbounded())
        .Read(QStringLiteral("xl/worksheets/sheet1.xml"));
}

inline QByteArray WorkbookXml(const QByteArray& sheets) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" +
           sheets + "</sheets></workbook>";
}

inline QByteArray RelsXml(const QByteArray& rels) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           rels + "</Relationships>";
}

inline QByteArray Rel(const QByteArray& id, const QByteArray& type, const QByteArray& target) {
    return "<Relationship Id=\"" + id +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type + "\" Target=\"" +
           target + "\"/>";
}

inline QByteArray SheetXml(const QByteArray& sheetData) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           sheetData + "</sheetData></worksheet>";
}

inline QByteArray SstXml(const QByteArray& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
           items + "</sst>";
}

// The smallest workbook: one sheet with the given sheetData content, shared strings when given.
inline Entries MinimalWorkbook(const QByteArray& sheetData, const QByteArray& sstItems = {}) {
    QByteArray rels = Rel("rId1", "worksheet", "worksheets/sheet1.xml");
    Entries entries{{"xl/workbook.xml", WorkbookXml("<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>")},
                    {"xl/worksheets/sheet1.xml", SheetXml(sheetData)}};
    if (!sstItems.isNull()) {
        rels += Rel("rId9", "sharedStrings", "sharedStrings.xml");
        entries.append({"xl/sharedStrings.xml", SstXml(sstItems)});
    }
    entries.append({"xl/_rels/workbook.xml.rels", RelsXml(rels)});
    return entries;
}

// A python3 that has openpyxl (the system one first: a user's own python may lack it), or empty.
inline QString PythonWithOpenpyxl() {
    static const QString found = [] {
        QStringList candidates{QStringLiteral("/usr/bin/python3")};
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (!onPath.isEmpty())
            candidates.append(onPath);
        for (const QString& python : candidates) {
            QProcess p;
            p.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
            if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                return python;
        }
        return QString();
    }();
    return found;
}

// Runs a python script with arguments; its standard output, or a null array when it failed.
inline QByteArray RunPython(const QString& script, const QStringList& args, QString* error = nullptr) {
    QProcess p;
    p.start(PythonWithOpenpyxl(), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return QByteArray();
    }
    QByteArray out = p.readAllStandardOutput();
    if (out.isNull())
        out = QByteArray("");
    return out;
}

} // namespace xlsxtest
