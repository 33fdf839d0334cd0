/*
 * Exercises the free helper functions of LumoUtils.h: naming, paths, Base64, the event log, file
 * and stream writing, device numbers, error raising and input validation. Most tests are
 * table-driven: Qt Test calls the function with the _data suffix first, then runs the test once
 * per row, and QFETCH reads the columns by name. Refused input is tested as closely as accepted
 * input, since many rows differ from a valid one by a single character. The event log tests swap
 * the process-wide sink through CapturedLog, which puts the former one back when it goes out of
 * scope.
 */
#include "core/vocabulary/LumoUtils.h"
#include "platform/eventlog/EventLog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

class TestLumoUtils : public QObject {
    Q_OBJECT
private slots:
    void applyTypeName_data();
    void applyTypeName();
    void newGuidString();
    void moduleFileName();
    void stripLongPathPrefix_data();
    void stripLongPathPrefix();

    void base64Encode_data();
    void base64Encode();
    void base64Decode_data();
    void base64Decode();
    void base64RoundTrip();
    void base64RejectsNonAsciiText();

    void traceLineFormat_data();
    void traceLineFormat();
    void traceEventWritesOneLine();
    void writeEventLogSkipsEmptyText();

    void saveStringToFileReplaces();
    void saveStringToFileFailureRaises();
    void loadStringToStream();

    void parseDeviceNum_data();
    void parseDeviceNum();
    void parseDeviceNumResetsRecord();

    void raiseLumoError();

    void mobileNumber_data();
    void mobileNumber();
    void emailAddress_data();
    void emailAddress();
    void validName_data();
    void validName();
};

void TestLumoUtils::applyTypeName_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("child");
    QTest::addColumn<QString>("name");
    // The child number selects the name for card (0 to 2) and return (0 and 1) applications, and a
    // number outside those gives an empty name. The other types ignore it, which is why their rows
    // pass values such as 7, 5 and 3.
    QTest::newRow("card branch") << int(atCardApply) << 0 << QStringLiteral("分支加密锁申请");
    QTest::newRow("card personal sales") << int(atCardApply) << 1 << QStringLiteral("个人销售类加密锁申请");
    QTest::newRow("card personal other") << int(atCardApply) << 2 << QStringLiteral("个人非销售类加密锁申请");
    QTest::newRow("card unknown child") << int(atCardApply) << 3 << QString();
    QTest::newRow("card negative child") << int(atCardApply) << -1 << QString();
    QTest::newRow("product any child") << int(atProductApply) << 7 << QStringLiteral("增删产品申请");
    QTest::newRow("return normal") << int(atReturnApply) << 0 << QStringLiteral("退锁申请");
    QTest::newRow("return big customer") << int(atReturnApply) << 1 << QStringLiteral("大客户退锁");
    QTest::newRow("return unknown child") << int(atReturnApply) << 2 << QString();
    QTest::newRow("hand") << int(atHandleApply) << 5 << QStringLiteral("交接锁申请");
    QTest::newRow("lost") << int(atLostApply) << 0 << QStringLiteral("丢锁申请");
    QTest::newRow("account") << int(atAccountApply) << 0 << QStringLiteral("申请国外云账号及产品");
    QTest::newRow("account hand-over") << int(atAccountHandOver) << 0 << QStringLiteral("交接客户账号");
    QTest::newRow("customer asset") << int(atCustomerAssetApply) << 0 << QStringLiteral("申请国内云账号及产品");
    QTest::newRow("activity") << int(atActivityApply) << 3 << QStringLiteral("申请试用授权活动");
    // 9 lies one past the last apply type, so it must fall through to an empty name, not to a
    // neighbour's.
    QTest::newRow("type outside enumeration") << 9 << 0 << QString();
}

void TestLumoUtils::applyTypeName() {
    QFETCH(int, type);
    QFETCH(int, child);
    QFETCH(QString, name);
    QCOMPARE(GetApplyTypeName(static_cast<TLumoApplyType>(type), child), name);
}

void TestLumoUtils::newGuidString() {
    // Braces, upper-case hexadecimal and the 8-4-4-4-12 grouping are all part of the expected
    // text; lower-case digits would fail the match.
    static const QRegularExpression shape(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString a = NewGuidString();
    const QString b = NewGuidString();
    QVERIFY2(shape.match(a).hasMatch(), qPrintable(a));
    QVERIFY(a != b);
}

void TestLumoUtils::moduleFileName() {
    // The library is linked into this test program, so its module is the program itself.
    const QString name = GetPlainModuleFileName();
    QVERIFY(QFileInfo(name).isAbsolute());
    // Both sides are made canonical so that symbolic links or differing spellings of the same path
    // do not fail the comparison.
    QCOMPARE(QFileInfo(name).canonicalFilePath(),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

void TestLumoUtils::stripLongPathPrefix_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("long path") << QStringLiteral("\\\\?\\C:\\Lumo\\Lumo.dll") << QStringLiteral("C:\\Lumo\\Lumo.dll");
    QTest::newRow("plain") << QStringLiteral("C:\\Lumo\\Lumo.exe") << QStringLiteral("C:\\Lumo\\Lumo.exe");
    // The backslashes are escaped, so the text is C:\\?\x. It contains the four prefix characters
    // after the drive, and must come back unchanged because the prefix counts at the start alone.
    QTest::newRow("prefix not leading") << QStringLiteral("C:\\\\?\\x") << QStringLiteral("C:\\\\?\\x");
    QTest::newRow("empty") << QString() << QString();
}

void TestLumoUtils::stripLongPathPrefix() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(StripLongPathPrefix(in), out);
}

void TestLumoUtils::base64Encode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("f") << QByteArray("f") << QStringLiteral("Zg==");
    QTest::newRow("fo") << QByteArray("fo") << QStringLiteral("Zm8=");
    QTest::newRow("foo") << QByteArray("foo") << QStringLiteral("Zm9v");
    QTest::newRow("foob") << QByteArray("foob") << QStringLiteral("Zm9vYg==");
    QTest::newRow("fooba") << QByteArray("fooba") << QStringLiteral("Zm9vYmE=");
    QTest::newRow("foobar") << QByteArray("foobar") << QStringLiteral("Zm9vYmFy");
    // The bits of FB FF BF split into the six-bit values 62, 63, 62, 63, which reach the last two
    // characters of the standard alphabet.
    QTest::newRow("plus and slash") << QByteArray("\xFB\xFF\xBF", 3) << QStringLiteral("+/+/");
    // The explicit length is needed: built from the literal alone, the array would stop at the
    // first NUL and be empty.
    QTest::newRow("zero bytes") << QByteArray("\0\0", 2) << QStringLiteral("AAA=");
    QTest::newRow("utf-8 json") << QStringLiteral("{\"名\":1}").toUtf8() << QStringLiteral("eyLlkI0iOjF9");
    // 100 bytes become 136 characters, longer than the 64 or 76 at which some encoders wrap their
    // lines.
    QTest::newRow("no line breaks") << QByteArray(100, 'x') << QString::fromLatin1(QByteArray(100, 'x').toBase64());
}

void TestLumoUtils::base64Encode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Base64Encode(bytes), text);
    QVERIFY(!Base64Encode(bytes).contains(QLatin1Char('\n')));
}

void TestLumoUtils::base64Decode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    // Empty text is valid and decodes to no bytes. Base64Decode returns the same empty array for
    // refused text, so only the optional from TryBase64Decode tells the two apart.
    QTest::newRow("empty") << QString() << true << QByteArray();
    QTest::newRow("one pad") << QStringLiteral("Zm8=") << true << QByteArray("fo");
    QTest::newRow("two pads") << QStringLiteral("Zm9vYg==") << true << QByteArray("foob");
    QTest::newRow("no pad") << QStringLiteral("Zm9vYmFy") << true << QByteArray("foobar");
    QTest::newRow("plus and slash") << QStringLiteral("+/+/") << true << QByteArray("\xFB\xFF\xBF", 3);
    QTest::newRow("three characters") << QStringLiteral("Zm9") << false << QByteArray();
    QTest::newRow("one character") << QStringLiteral("Z") << false << QByteArray();
    QTest::newRow("length 5") << QStringLiteral("Zm9vY") << false << QByteArray();
    // Padding is required, not inferred: "Zm8" could be read as "fo", yet it is refused for not
    // filling a group of four.
    QTest::newRow("missing padding") << QStringLiteral("Zm8") << false << QByteArray();
    QTest::newRow("three pads") << QStringLiteral("Zg===") << false << QByteArray();
    QTest::newRow("only pads") << QStringLiteral("====") << false << QByteArray();
    // Both groups are well formed on their own and the length is 8, but padding may appear in the
    // last group only.
    QTest::newRow("pad then data") << QStringLiteral("Zg==Zm8=") << false << QByteArray();
    QTest::newRow("pad inside group") << QStringLiteral("Z=g=") << false << QByteArray();
    // White space is not skipped. If it were, this row and the next two would decode to "foobar",
    // "foo" and "foo".
    QTest::newRow("line break") << QStringLiteral("Zm9v\nYmFy") << false << QByteArray();
    QTest::newRow("crlf at end") << QStringLiteral("Zm9v\r\n") << false << QByteArray();
    QTest::newRow("blank") << QStringLiteral("Zm9 v") << false << QByteArray();
    QTest::newRow("url-safe alphabet") << QStringLiteral("-_-_") << false << QByteArray();
    QTest::newRow("other character") << QStringLiteral("Zm9*") << false << QByteArray();
}

void TestLumoUtils::base64Decode() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    const auto decoded = TryBase64Decode(text);
    QCOMPARE(decoded.has_value(), valid);
    QCOMPARE(Base64Decode(text), bytes);
    // The byte overload must agree with the QString one. The Latin-1 temporary lives until the
    // call has returned, so the view stays valid, and the conversion loses nothing because the
    // rows are plain ASCII.
    QCOMPARE(Base64Decode(QByteArrayView(text.toLatin1())), bytes);
    if (valid) {
        QCOMPARE(*decoded, bytes);
    }
}

void TestLumoUtils::base64RoundTrip() {
    QByteArray all;
    for (int i = 0; i < 256; ++i) {
        all += char(i);
    }
    // Lengths 0 to 256 meet each remainder modulo 3, hence each padding form, and the longest part
    // holds all byte values. Comparing with Qt's own encoder catches an error that encoding and
    // decoding would otherwise cancel out between them.
    for (int len = 0; len <= all.size(); ++len) {
        const QByteArray part = all.left(len);
        const QString text = Base64Encode(part);
        QCOMPARE(text, QString::fromLatin1(part.toBase64()));
        QCOMPARE(Base64Decode(text), part);
    }
}

void TestLumoUtils::base64RejectsNonAsciiText() {
    // "Zm9" + a character that Latin-1 conversion would turn into "?" or a high byte.
    QVERIFY(!TryBase64Decode(QStringLiteral("Zm9名")).has_value());
    // These texts are four units long, so the length rule cannot reject them; the character check
    // has to. U+00C4 becomes the single byte 0xC4 in Latin-1, the same byte the next line passes
    // directly.
    QVERIFY(!TryBase64Decode(QStringLiteral("Zm9\u00C4")).has_value());
    QVERIFY(!TryBase64Decode(QByteArrayView("Zm9\xC4", 4)).has_value());
}

void TestLumoUtils::traceLineFormat_data() {
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("line");
    // The casts matter: Qt Test requires the streamed type to match the column's, and a plain int
    // does not match qint64.
    QTest::newRow("short pid padded") << qint64(123) << QStringLiteral("S")
                                      << QStringLiteral("26.03.07 09:05:04 [00123]: S, ELumoException 连接失败");
    // Five digits is a minimum width, not a limit: 123 is padded to 00123, while 4194304 keeps all
    // seven digits.
    QTest::newRow("long pid kept") << qint64(4194304) << QStringLiteral("GA.SD")
                                   << QStringLiteral("26.03.07 09:05:04 [4194304]: GA.SD, ELumoException 连接失败");
    // The message must be inserted literally. Chained QString::arg calls could take its "%1" for a
    // placeholder and put a later argument there.
    QTest::newRow("percent in message stays")
        << qint64(7) << QStringLiteral("%1 %s")
        << QStringLiteral("26.03.07 09:05:04 [00007]: %1 %s, ELumoException 连接失败");
}

void TestLumoUtils::traceLineFormat() {
    QFETCH(qint64, pid);
    QFETCH(QString, msg);
    QFETCH(QString, line);
    // The 987 milliseconds must vanish from the line without rounding 04 up to 05.
    const QDateTime when(QDate(2026, 3, 7), QTime(9, 5, 4, 987));
    QCOMPARE(FormatTraceLine(when, pid, msg, QStringLiteral("ELumoException"), QStringLiteral("连接失败")), line);
}

namespace {

// Captures event-log lines for the lifetime of the object.
struct CapturedLog {
    QStringList lines;
    // The sink that was active before this object, kept so that the destructor can reinstall it.
    platform::eventlog::Sink previous;
    CapturedLog() {
        // The lambda holds this object's address, so the object has to stay in place while its
        // sink is installed. Both tests keep it as a local variable.
        previous = platform::eventlog::SetSink([this](const QString& line) { lines << line; });
    }
    // Runs also when a failed check returns early from the test, so later tests do not write into
    // a destroyed list. Nested captures unwind in reverse order.
    ~CapturedLog() { platform::eventlog::SetSink(previous); }
};

} // namespace

void TestLumoUtils::traceEventWritesOneLine() {
    CapturedLog log;
    TraceEvent(ELumoException(QStringLiteral("42"), QStringLiteral("实例没有初始化")), QStringLiteral("SEI"));
    TraceEvent(std::runtime_error("disk full"), QStringLiteral("S"));
    // Checked before the lines are indexed below; it also proves that each event wrote exactly one
    // line.
    QCOMPARE(log.lines.size(), 2);
    // The group captures the process id with its padding; toLongLong drops the leading zeros
    // before the comparison with the real id.
    static const QRegularExpression head(
        QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d \\[(\\d{5,})\\]: "));
    for (const QString& line : log.lines) {
        const auto m = head.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        QCOMPARE(m.captured(1).toLongLong(), QCoreApplication::applicationPid());
    }
    QVERIFY(log.lines[0].endsWith(QStringLiteral("]: SEI, ELumoException 实例没有初始化")));
    // The start and end of this line are checked separately, leaving the text between them open,
    // since how a standard exception's type is named depends on the compiler.
    QVERIFY(log.lines[1].endsWith(QStringLiteral(" disk full")));
    QVERIFY(log.lines[1].contains(QStringLiteral("]: S, ")));
}

void TestLumoUtils::writeEventLogSkipsEmptyText() {
    CapturedLog log;
    // Empty text must not reach the sink at all, not even as a blank line; the list then holds
    // just the "x" written next.
    WriteEventLog(QString());
    WriteEventLog(QStringLiteral("x"));
    QCOMPARE(log.lines, QStringList{QStringLiteral("x")});
}

void TestLumoUtils::saveStringToFileReplaces() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("模板.xlsx"));
    // The first content is longer than the second, so a write that failed to truncate would leave
    // a tail for readAll to show. The second starts with a NUL, so its length has to come from the
    // array and not from a terminator.
    SaveStringToFile(path, QByteArray("a much longer first content"));
    const QByteArray bytes("\x00\x01PK\xFF", 5);
    SaveStringToFile(path, bytes);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
}

void TestLumoUtils::saveStringToFileFailureRaises() {
    QTemporaryDir dir;
    // Neither parent folder exists, so creating the file fails. The last check of this test
    // confirms that nothing was left at the path.
    const QString path = dir.filePath(QStringLiteral("missing/folder/file.bin"));
    try {
        SaveStringToFile(path, QByteArray("x"));
        QFAIL("no exception");
    } catch (const ELumoException&) {
        QFAIL("a file failure is not the system's own exception");
    } catch (const EFCreateError& e) {
        QCOMPARE(e.ClassName(), QStringLiteral("EFCreateError"));
        QVERIFY(e.Message().contains(path));
    }
    QVERIFY(!QFile::exists(path));
}

void TestLumoUtils::loadStringToStream() {
    QBuffer closed;
    // 64 old bytes against 3 new ones: what remains must be the new bytes alone, so the stream has
    // to be cut, not just overwritten from the start.
    closed.setData(QByteArray(64, 'z'));
    LoadStringToStream(closed, QByteArray("abc"));
    QCOMPARE(closed.data(), QByteArray("abc"));

    QBuffer open;
    open.setData(QByteArray(64, 'z'));
    QVERIFY(open.open(QIODevice::ReadWrite));
    LoadStringToStream(open, QByteArray("\0de", 3));
    // A stream that arrives open stays open and is left at position 0, otherwise readAll would
    // return nothing or only part of the three bytes.
    QVERIFY(open.isOpen());
    QCOMPARE(open.size(), qint64(3));
    QCOMPARE(open.readAll(), QByteArray("\0de", 3));
}

void TestLumoUtils::parseDeviceNum_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("area");
    QTest::addColumn<quint32>("counter");
    // Letters are stored in upper case. The counters need the u suffix, because an int would not
    // match the quint32 column.
    QTest::newRow("two letters, lower case") << "ab1234567" << true << "AB" << 1234567u;
    QTest::newRow("one letter") << "K7" << true << "K" << 7u;
    QTest::newRow("digits only") << "123456" << true << "" << 123456u;
    QTest::newRow("largest counter") << "4294967295" << true << "" << 4294967295u;
    QTest::newRow("above signed 32-bit") << "AB3000000000" << true << "AB" << 3000000000u;
    // With a dash as the fourth character, the area becomes "U" and the counter is the joined
    // digits plus 100000000: 123-4567890 gives 1234567890 + 100000000 = 1334567890.
    QTest::newRow("dashed") << "123-4567890" << true << "U" << 1334567890u;
    QTest::newRow("dashed above signed 32-bit") << "214-7483648" << true << "U" << 2247483648u;
    // The sum, not the digits alone, must fit 32 bits: 4194967295 + 100000000 is exactly
    // 4294967295. One more, in the row "dashed past the limit", is refused.
    QTest::newRow("dashed at the limit") << "419-4967295" << true << "U" << 4294967295u;
    // Valid although its digits are all zero, because the added 100000000 makes the counter
    // nonzero. An undashed zero is refused, see "zero counter".
    QTest::newRow("dashed zero") << "000-0000000" << true << "U" << 100000000u;
    QTest::newRow("dashed short") << "123-" << true << "U" << 100000123u;
    // A refused text may still leave parts in the record: here the area and the counter are both
    // filled. Callers have to go by the return value, not by the fields.
    QTest::newRow("three letters") << "ABC123" << false << "ABC" << 123u;
    QTest::newRow("zero counter") << "AB0" << false << "AB" << 0u;
    QTest::newRow("letters only") << "ABCD" << false << "" << 0u;
    QTest::newRow("trailing letter") << "AB12X" << false << "AB" << 0u;
    QTest::newRow("empty") << "" << false << "" << 0u;
    QTest::newRow("one past 32 bits") << "4294967296" << false << "" << 0u;
    // 4294967297 modulo 2^32 is 1, and 18446744073709551617 modulo 2^64 is also 1. Overflow must
    // be detected while reading, since the wrapped result looks like a valid counter.
    QTest::newRow("would wrap to 1") << "4294967297" << false << "" << 0u;
    QTest::newRow("beyond 64 bits") << "18446744073709551617" << false << "" << 0u;
    QTest::newRow("dashed past the limit") << "419-4967296" << false << "U" << 0u;
    QTest::newRow("dashed ten nines") << "999-9999999" << false << "U" << 0u;
    QTest::newRow("dashed with letters") << "ABC-123" << false << "U" << 0u;
    QTest::newRow("dashed twice") << "123-45-6" << false << "U" << 0u;
    QTest::newRow("dashed with sign") << "+12-345" << false << "U" << 0u;
    // Signs, blanks and hexadecimal prefixes are things general number parsers may accept; the
    // counter takes bare decimal digits.
    QTest::newRow("plus sign") << "+123" << false << "" << 0u;
    QTest::newRow("minus sign") << "-123" << false << "" << 0u;
    QTest::newRow("letters and sign") << "AB-1" << false << "AB" << 0u;
    QTest::newRow("leading blank") << " 123" << false << "" << 0u;
    QTest::newRow("trailing blank") << "123 " << false << "" << 0u;
    QTest::newRow("hexadecimal 0x") << "0x1F" << false << "" << 0u;
    QTest::newRow("hexadecimal $") << "$1F" << false << "" << 0u;
    // Unicode classes these as decimal digits too, so a test such as QChar::isDigit would let them
    // through. ASCII digits alone count.
    QTest::newRow("full-width digits") << QStringLiteral("１２３") << false << "" << 0u;
    QTest::newRow("arabic-indic digits") << QStringLiteral("AB\u0661\u0662") << false << "AB" << 0u;
}

void TestLumoUtils::parseDeviceNum() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, area);
    QFETCH(quint32, counter);
    TLumoDeviceNumRec rec;
    QCOMPARE(ParseDeviceNum(text, rec), ok);
    QCOMPARE(rec.AreaCode, area);
    QCOMPARE(rec.Counter, counter);
}

void TestLumoUtils::parseDeviceNumResetsRecord() {
    // Starts with leftover values to show that a failed parse of empty text clears both fields, so
    // a reused record does not keep the previous number.
    TLumoDeviceNumRec rec{QStringLiteral("ZZ"), 99};
    QVERIFY(!ParseDeviceNum(QString(), rec));
    QVERIFY(rec.AreaCode.isEmpty());
    QCOMPARE(rec.Counter, 0u);
}

void TestLumoUtils::raiseLumoError() {
    try {
        RaiseLumoError(QStringLiteral("未注册窗体实例"));
        QFAIL("no exception");
    } catch (const ELumoException& e) {
        QCOMPARE(e.Message(), QStringLiteral("未注册窗体实例"));
        QVERIFY(e.ExceptCode().isEmpty());
    }
    try {
        // The two-argument form takes the code first and the message second. Both are strings, so
        // swapping them would compile unnoticed; the checks below tell them apart.
        RaiseLumoError(QStringLiteral("1042"), QStringLiteral("已处理"));
        QFAIL("no exception");
    } catch (const ELumoException& e) {
        QCOMPARE(e.Message(), QStringLiteral("已处理"));
        QCOMPARE(e.ExceptCode(), QStringLiteral("1042"));
    }
}

void TestLumoUtils::mobileNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("13") << "13812345678" << true;
    QTest::newRow("14") << "14012345678" << true;
    QTest::newRow("19") << "19900000000" << true;
    QTest::newRow("12") << "12812345678" << false;
    QTest::newRow("10") << "10812345678" << false;
    // Eleven characters long, so the second character alone decides. It catches a regular
    // expression class written with commas between the digits, which would accept the comma
    // itself.
    QTest::newRow("comma as second") << "1,812345678" << false;
    QTest::newRow("leading 2") << "23812345678" << false;
    QTest::newRow("twelve digits") << "138123456789" << false;
    QTest::newRow("ten digits") << "1381234567" << false;
    // In Perl-style expressions a plain $ also matches before a final newline, so the end of the
    // text needs a stricter anchor or a full match.
    QTest::newRow("trailing newline") << "13812345678\n" << false;
    QTest::newRow("leading newline") << "\n13812345678" << false;
    QTest::newRow("blank") << "138 12345678" << false;
    QTest::newRow("plus prefix") << "+8613812345678" << false;
    QTest::newRow("full-width digits") << QStringLiteral("１３８１２３４５６７８") << false;
    QTest::newRow("empty") << "" << false;
}

void TestLumoUtils::mobileNumber() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsMobileNumber(text), valid);
}

void TestLumoUtils::emailAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("simple") << "zhang.san@example.cn" << true;
    QTest::newRow("separators") << "a-b_c.d@mail-1.example.com" << true;
    QTest::newRow("upper case") << "ZHANG@EXAMPLE.COM" << true;
    // The last domain part may have two to four letters: "cn" and "info" pass, "c" and "abcde" do
    // not.
    QTest::newRow("four-letter top") << "a@b.info" << true;
    QTest::newRow("five-letter top") << "a@b.abcde" << false;
    QTest::newRow("one-letter top") << "a@b.c" << false;
    QTest::newRow("no dot in domain") << "a@localhost" << false;
    // Separators must stand between other characters, so doubled and leading dots are refused even
    // though single inner ones pass.
    QTest::newRow("double dot") << "a..b@example.cn" << false;
    QTest::newRow("leading dot") << ".a@example.cn" << false;
    QTest::newRow("no local part") << "@example.cn" << false;
    QTest::newRow("two at signs") << "a@b@example.cn" << false;
    QTest::newRow("plus") << "a+b@example.cn" << false;
    QTest::newRow("comma") << "a,b@example.cn" << false;
    QTest::newRow("trailing newline") << "a@example.cn\n" << false;
    QTest::newRow("trailing blank") << "a@example.cn " << false;
    QTest::newRow("chinese local part") << QStringLiteral("张三@example.cn") << false;
    QTest::newRow("empty") << "" << false;
}

void TestLumoUtils::emailAddress() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsEmailAddress(text), valid);
}

void TestLumoUtils::validName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("chinese") << QStringLiteral("张三") << true;
    QTest::newRow("mixed") << QStringLiteral("Zerin_销售2") << true;
    // The accepted ideographs run from U+4E00 to U+9FA5 inclusive, next to the ASCII letters,
    // digits and underscore of the "mixed" row. U+9FA6 is one past the end, the ideographic comma
    // U+3001 lies below the range and the full-width letter U+FF21 above it.
    QTest::newRow("block start") << QStringLiteral("\u4E00") << true;
    QTest::newRow("block end") << QStringLiteral("\u9FA5") << true;
    QTest::newRow("past block end") << QStringLiteral("\u9FA6") << false;
    QTest::newRow("ideographic comma") << QStringLiteral("张、三") << false;
    QTest::newRow("blank") << QStringLiteral("张 三") << false;
    QTest::newRow("hyphen") << QStringLiteral("a-b") << false;
    QTest::newRow("comma") << QStringLiteral("a,b") << false;
    QTest::newRow("full-width letter") << QStringLiteral("Ａ") << false;
    QTest::newRow("trailing newline") << QStringLiteral("张三\n") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestLumoUtils::validName() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsValidName(text), valid);
}

// The guiless main creates a QCoreApplication, which moduleFileName needs for applicationFilePath,
// and requires no display.
QTEST_GUILESS_MAIN(TestLumoUtils)
#include "tst_LumoUtils.moc"
