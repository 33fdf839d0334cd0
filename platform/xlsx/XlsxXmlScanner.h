#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

namespace platform {

// A small strict pull scanner for the two large parts of a workbook, the worksheet and the
// shared strings, which QXmlStreamReader reads several times slower than they can be read. It
// works on the UTF-8 bytes in place: elements, attributes, text, CDATA, comments, processing
// instructions and the predefined and numeric character references. A DTD, an undeclared entity,
// a mismatched or unclosed tag or anything else out of shape raises XlsxError. Names are compared
// by their local part (the prefix dropped), as SpreadsheetML is sometimes written prefixed.
class XlsxXmlScanner {
public:
    enum Token { StartElement, EndElement, Text, EndDocument };

    XlsxXmlScanner(const QByteArray& xml, const QString& part);

    Token Next();
    // Local name of the current start or end element.
    std::string_view Name() const { return FName; }
    // The decoded value of the current start element's attribute with this local name; empty
    // when it has none. HasAttribute tells an empty value from a missing one.
    QString Attribute(std::string_view localName) const;
    bool HasAttribute(std::string_view localName) const;
    // The attribute's bytes as they stand (character references not decoded); false when missing.
    bool RawAttribute(std::string_view localName, std::string_view& value) const;
    // Appends the decoded text of the current Text token.
    void AppendText(QString& out) const;
    // Reads to the end of the current start element, appending the text directly inside it and,
    // when deep, inside its descendants too.
    void ReadElementText(QString& out, bool deep = false);
    // Skips to the end of the current start element.
    void SkipElement();

    [[noreturn]] void Fail(const char* what) const;

private:
    struct Attr {
        std::string_view Name;
        std::string_view Value;
    };

    void ParseStartTag();
    void ParseEndTag();
    bool SkipMarkup(); // comment, PI, CDATA (returns true when a CDATA text token was made)
    const Attr* FindAttribute(std::string_view localName) const;
    void Decode(std::string_view raw, QString& out) const;

    const char* FBegin;
    const char* FPos;
    const char* FEnd;
    QString FPart;
    std::string_view FName;
    std::string_view FText;
    bool FTextIsCData = false;
    bool FPendingEnd = false; // after a self-closing tag
    bool FSawRoot = false;
    std::vector<Attr> FAttrs;
    std::vector<std::string_view> FOpen; // qualified names of the open elements
};

} // namespace platform
