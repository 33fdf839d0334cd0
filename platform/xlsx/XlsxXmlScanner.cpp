/*
 * Turns the bytes of one XML part into a stream of tokens that the caller pulls with Next. Next
 * looks at the bytes at FPos and hands tags to ParseStartTag or ParseEndTag and other markup to
 * SkipMarkup. These keep the stack of open elements and leave the current name, attributes and
 * text as views into the input. Decoding waits until Attribute or AppendText asks for it, so
 * tokens nobody reads cost no QString. ReadElementText and SkipElement drive Next themselves and
 * must be called right after a StartElement. Every breach of form ends in an XlsxError.
 */
#include "platform/xlsx/XlsxXmlScanner.h"

#include "platform/xlsx/XlsxReader.h"

#include <cstring>

namespace platform {

namespace {

// Both bounds are fixed here, as the constructor takes no XlsxLimits. The 256th nested element
// still passes and the 257th raises.
constexpr std::size_t kMaxDepth = 256;
constexpr std::size_t kMaxAttributes = 256;

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Defined by what ends a name, so every other byte counts, including the bytes of multi-byte UTF-8
// letters and the colon of a prefix.
bool IsNameChar(char c) {
    return !(IsXmlSpace(c) || c == '<' || c == '>' || c == '/' || c == '=' || c == '"' || c == '\'' || c == '&');
}

std::string_view LocalPart(std::string_view name) {
    const auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool StartsWith(const char* pos, const char* end, const char* literal) {
    const std::size_t n = std::strlen(literal);
    return std::size_t(end - pos) >= n && std::memcmp(pos, literal, n) == 0;
}

// Jumps by memchr to each candidate first byte and compares there. After a mismatch it moves on by
// one byte only, since matches may overlap: in "a]]]>" the search for "]]>" fails at 1 and
// succeeds at 2.
const char* Find(const char* pos, const char* end, const char* literal) {
    const std::size_t n = std::strlen(literal);
    for (; std::size_t(end - pos) >= n; ++pos) {
        pos = static_cast<const char*>(std::memchr(pos, literal[0], std::size_t(end - pos)));
        if (!pos || std::size_t(end - pos) < n)
            return nullptr;
        if (std::memcmp(pos, literal, n) == 0)
            return pos;
    }
    return nullptr;
}

void AppendUtf8(QString& out, const char* data, std::size_t size) {
    // QString::fromUtf8 drops a leading U+FEFF as a byte-order mark; inside a text it is a
    // character like any other, also at the start of a piece after a character reference.
    while (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        // Repeated for a whole run, since fromUtf8 would drop the next mark once it came first:
        // two marks and "A" must give three characters.
        out.append(QChar(0xFEFF));
        data += 3;
        size -= 3;
    }
    // Plain ASCII is by far the common case in these parts.
    std::size_t i = 0;
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80)
        ++i;
    if (i == size) {
        out.append(QLatin1String(data, qsizetype(size)));
        return;
    }
    out.append(QString::fromUtf8(data, qsizetype(size)));
}

} // namespace

// Only pointers into xml are kept, so the array must outlive the scanner and stay unmodified. That
// holds for every string_view handed out too.
XlsxXmlScanner::XlsxXmlScanner(const QByteArray& xml, const QString& part)
    : FBegin(xml.constData()), FPos(xml.constData()), FEnd(xml.constData() + xml.size()), FPart(part) {
    if (StartsWith(FPos, FEnd, "\xEF\xBB\xBF"))
        FPos += 3;
    FAttrs.reserve(16);
}

// The offset is where scanning stands, counted from the first byte with any byte-order mark
// included. A bad reference found while decoding is therefore reported at the end of its token,
// not at the reference.
void XlsxXmlScanner::Fail(const char* what) const {
    throw XlsxError(QStringLiteral("The part %1 is not well-formed XML: %2 at byte %3")
                        .arg(FPart, QLatin1String(what))
                        .arg(qint64(FPos - FBegin)));
}

XlsxXmlScanner::Token XlsxXmlScanner::Next() {
    // A self-closing tag yields two tokens, so callers see the same pair for <v/> as for <v></v>.
    // FName still holds the element's name from the start tag.
    if (FPendingEnd) {
        FPendingEnd = false;
        FOpen.pop_back();
        return EndElement;
    }
    while (FPos < FEnd) {
        if (*FPos != '<') {
            const char* start = FPos;
            const char* lt = static_cast<const char*>(std::memchr(FPos, '<', std::size_t(FEnd - FPos)));
            FPos = lt ? lt : FEnd;
            // Around the root only white space may stand, and it is dropped without a token.
            if (FOpen.empty()) {
                for (const char* p = start; p < FPos; ++p)
                    if (!IsXmlSpace(*p))
                        Fail("text outside the root element");
                continue;
            }
            FText = std::string_view(start, std::size_t(FPos - start));
            FTextIsCData = false;
            return Text;
        }
        // A comment inside text splits it: "a<!--x-->b" comes out as two Text tokens, so callers
        // must append rather than assign.
        if (FPos + 1 < FEnd && (FPos[1] == '!' || FPos[1] == '?')) {
            if (SkipMarkup())
                return Text;
            continue;
        }
        if (FPos + 1 < FEnd && FPos[1] == '/') {
            ParseEndTag();
            return EndElement;
        }
        ParseStartTag();
        return StartElement;
    }
    if (!FOpen.empty())
        Fail("unexpected end of document");
    if (!FSawRoot)
        Fail("no root element");
    return EndDocument;
}

bool XlsxXmlScanner::SkipMarkup() {
    if (StartsWith(FPos, FEnd, "<!--")) {
        // The search starts behind the opening four bytes, so the dashes of "<!-->" cannot serve
        // as its end as well.
        const char* end = Find(FPos + 4, FEnd, "-->");
        if (!end)
            Fail("unterminated comment");
        FPos = end + 3;
        return false;
    }
    if (StartsWith(FPos, FEnd, "<?")) {
        const char* end = Find(FPos + 2, FEnd, "?>");
        if (!end)
            Fail("unterminated processing instruction");
        FPos = end + 2;
        return false;
    }
    if (StartsWith(FPos, FEnd, "<![CDATA[")) {
        if (FOpen.empty())
            Fail("CDATA outside the root element");
        const char* start = FPos + 9;
        const char* end = Find(start, FEnd, "]]>");
        if (!end)
            Fail("unterminated CDATA section");
        FText = std::string_view(start, std::size_t(end - start));
        FTextIsCData = true;
        FPos = end + 3;
        return true;
    }
    // With no DTD there can be no declared entities, which is why Decode needs to know just the
    // five predefined names.
    if (StartsWith(FPos, FEnd, "<!DOCTYPE"))
        throw XlsxError(QStringLiteral("The part %1 declares a DTD").arg(FPart));
    Fail("unknown markup");
}

void XlsxXmlScanner::ParseStartTag() {
    if (FSawRoot && FOpen.empty())
        Fail("a second root element");
    ++FPos; // '<'
    const char* nameStart = FPos;
    while (FPos < FEnd && IsNameChar(*FPos))
        ++FPos;
    if (FPos == nameStart)
        Fail("an element without a name");
    const std::string_view qualified(nameStart, std::size_t(FPos - nameStart));
    FAttrs.clear();
    while (true) {
        const char* before = FPos;
        while (FPos < FEnd && IsXmlSpace(*FPos))
            ++FPos;
        if (FPos >= FEnd)
            Fail("unterminated start tag");
        if (*FPos == '>') {
            ++FPos;
            break;
        }
        if (*FPos == '/') {
            if (FPos + 1 >= FEnd || FPos[1] != '>')
                Fail("bad self-closing tag");
            FPos += 2;
            FPendingEnd = true;
            break;
        }
        // Nothing was skipped since the last name or value, so a="1"b="2" is refused here.
        if (FPos == before)
            Fail("attributes without separating space");
        const char* attrStart = FPos;
        while (FPos < FEnd && IsNameChar(*FPos))
            ++FPos;
        if (FPos == attrStart)
            Fail("bad attribute name");
        const std::string_view attrName(attrStart, std::size_t(FPos - attrStart));
        while (FPos < FEnd && IsXmlSpace(*FPos))
            ++FPos;
        if (FPos >= FEnd || *FPos != '=')
            Fail("attribute without a value");
        ++FPos;
        while (FPos < FEnd && IsXmlSpace(*FPos))
            ++FPos;
        if (FPos >= FEnd || (*FPos != '"' && *FPos != '\''))
            Fail("unquoted attribute value");
        const char quote = *FPos++;
        const char* valueStart = FPos;
        const char* valueEnd = static_cast<const char*>(std::memchr(FPos, quote, std::size_t(FEnd - FPos)));
        if (!valueEnd)
            Fail("unterminated attribute value");
        if (std::memchr(valueStart, '<', std::size_t(valueEnd - valueStart)))
            Fail("'<' in an attribute value");
        FPos = valueEnd + 1;
        if (FAttrs.size() >= kMaxAttributes)
            Fail("too many attributes");
        // A linear search over the qualified names, kept short by the bound above; r:id and id may
        // stand side by side.
        for (const Attr& a : FAttrs)
            if (a.Name == attrName)
                Fail("a repeated attribute");
        FAttrs.push_back({attrName, std::string_view(valueStart, std::size_t(valueEnd - valueStart))});
    }
    if (FOpen.size() >= kMaxDepth)
        Fail("elements nested too deep");
    // Self-closing elements are pushed too, and Next pops them when it delivers the pending end.
    FOpen.push_back(qualified);
    FSawRoot = true;
    FName = LocalPart(qualified);
}

void XlsxXmlScanner::ParseEndTag() {
    FPos += 2; // "</"
    const char* nameStart = FPos;
    while (FPos < FEnd && IsNameChar(*FPos))
        ++FPos;
    const std::string_view qualified(nameStart, std::size_t(FPos - nameStart));
    while (FPos < FEnd && IsXmlSpace(*FPos))
        ++FPos;
    if (FPos >= FEnd || *FPos != '>')
        Fail("unterminated end tag");
    ++FPos;
    // Compared with the prefix included, so <x:row> is not closed by </row> although Name gives
    // "row" for both.
    if (FOpen.empty() || FOpen.back() != qualified)
        Fail("mismatched end tag");
    FOpen.pop_back();
    FName = LocalPart(qualified);
}

// The first match in document order wins. Namespace declarations are passed over, as xmlns:r would
// otherwise be taken for an attribute r.
const XlsxXmlScanner::Attr* XlsxXmlScanner::FindAttribute(std::string_view localName) const {
    for (const Attr& a : FAttrs)
        if (LocalPart(a.Name) == localName && a.Name.substr(0, 6) != "xmlns:")
            return &a;
    return nullptr;
}

bool XlsxXmlScanner::HasAttribute(std::string_view localName) const { return FindAttribute(localName) != nullptr; }

// Leaves value untouched when the attribute is missing. It suits comparisons with plain ASCII
// values, such as a cell's t="s", without building a QString.
bool XlsxXmlScanner::RawAttribute(std::string_view localName, std::string_view& value) const {
    const Attr* a = FindAttribute(localName);
    if (!a)
        return false;
    value = a->Value;
    return true;
}

QString XlsxXmlScanner::Attribute(std::string_view localName) const {
    QString out;
    if (const Attr* a = FindAttribute(localName))
        Decode(a->Value, out);
    return out;
}

// In CDATA an ampersand is an ordinary character, so "a&lt;b" stays as those six characters there
// and becomes "a<b" in normal text.
void XlsxXmlScanner::AppendText(QString& out) const {
    if (FTextIsCData)
        AppendUtf8(out, FText.data(), FText.size());
    else
        Decode(FText, out);
}

void XlsxXmlScanner::Decode(std::string_view raw, QString& out) const {
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t amp = raw.find('&', i);
        const std::size_t plainEnd = amp == std::string_view::npos ? raw.size() : amp;
        if (plainEnd > i)
            AppendUtf8(out, raw.data() + i, plainEnd - i);
        if (amp == std::string_view::npos)
            return;
        const std::size_t semi = raw.find(';', amp);
        // At most 11 characters may stand between "&" and ";". The longest usual form, &#x10FFFF;,
        // needs 8, so a stray ampersand is not paired with a distant semicolon.
        if (semi == std::string_view::npos || semi - amp > 12)
            Fail("bad character reference");
        const std::string_view ref = raw.substr(amp + 1, semi - amp - 1);
        if (ref == "lt")
            out.append(QLatin1Char('<'));
        else if (ref == "gt")
            out.append(QLatin1Char('>'));
        else if (ref == "amp")
            out.append(QLatin1Char('&'));
        else if (ref == "quot")
            out.append(QLatin1Char('"'));
        else if (ref == "apos")
            out.append(QLatin1Char('\''));
        else if (ref.size() >= 2 && ref[0] == '#') {
            // Only a small x marks hexadecimal; in &#X41; the X is read as a digit and refused.
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            if (digits.empty())
                Fail("bad character reference");
            char32_t code = 0;
            for (const char c : digits) {
                int d = -1;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                if (d < 0)
                    Fail("bad character reference");
                code = code * (hex ? 16 : 10) + char32_t(d);
                // Checked after each digit, so code cannot wrap round: the largest value reached
                // is 0x10FFFF * 16 + 15, well within 32 bits.
                if (code > 0x10FFFF)
                    Fail("bad character reference");
            }
            // Zero and lone surrogates are not XML characters, even when written as references.
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
                Fail("bad character reference");
            // Not through QString::fromUcs4, which takes a U+FEFF for a byte-order mark.
            if (QChar::requiresSurrogates(code)) {
                // Code points above 0xFFFF take two UTF-16 units: &#x1F600; becomes D83D DE00.
                out.append(QChar(QChar::highSurrogate(code)));
                out.append(QChar(QChar::lowSurrogate(code)));
            } else {
                out.append(QChar(char16_t(code)));
            }
        } else {
            Fail("an undeclared entity");
        }
        i = semi + 1;
    }
}

// The depth starts at 1 for the element already entered and reaches 0 at its end tag. For
// <si>a<r>b</r>c</si> it appends "ac", or "abc" when deep. What out already holds is kept, and
// nested start tags replace the current attributes.
void XlsxXmlScanner::ReadElementText(QString& out, bool deep) {
    int depth = 1;
    while (depth > 0) {
        switch (Next()) {
        case StartElement:
            ++depth;
            break;
        case EndElement:
            --depth;
            break;
        case Text:
            if (depth == 1 || deep)
                AppendText(out);
            break;
        // Next raises by itself while an element is open, so this is reached only when the call
        // was not made on a start element.
        case EndDocument:
            Fail("unexpected end of document");
        }
    }
}

// The same walk as ReadElementText without decoding: tags must still match, but character
// references in the skipped text are not looked at.
void XlsxXmlScanner::SkipElement() {
    int depth = 1;
    while (depth > 0) {
        switch (Next()) {
        case StartElement:
            ++depth;
            break;
        case EndElement:
            --depth;
            break;
        case Text:
            break;
        case EndDocument:
            Fail("unexpected end of document");
        }
    }
}

} // namespace platform
