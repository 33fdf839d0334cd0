// Transport text benchmark, run by hand: bench_model_transport_text [rows] [items]
//
// Decodes a reply holding an embedded table (rows x 14 columns: texts, integers, date-times, a
// float, a Boolean and null cells) into the in-memory table, encodes a request with a list of
// items, and runs CPython's json + base64 over the same reply text as a peer baseline. Each
// decode runs in a child process of its own so that its peak memory is its own.

#include "core/model/LumoDataEntity.h"
#include "core/model/LumoDataIntfs.h"
#include "core/transport/text/LumoDataUtils.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <unistd.h>

#ifdef LUMO_BENCH_SIMDJSON
#include <openssl/evp.h>
#include <simdjson.h>
#endif

namespace {

// The rows travel in DataList as the Base64 of a JSON array, so a decoder first opens the outer
// text and then this field.
class TBenchReply : public TLumoBaseResponse {
    // clang-format off
    LUMO_WIRE_CLASS(TBenchReply, TLumoBaseResponse,
        (bool, Result),
        (int, TotalCount),
        (QByteArray, DataList))
    // clang-format on
};

// Here the items are wire objects in a typed list, encoded one by one, and not a table text packed
// into a byte field as in the reply.
class TBenchRequest : public TLumoBaseRequest {
    // clang-format off
    LUMO_WIRE_CLASS(TBenchRequest, TLumoBaseRequest,
        (QString, Remark),
        (TLumoObjectList<TLumoCard>, CardList))
    // clang-format on
};

struct TColumn {
    const char* Name;
    platform::TFieldType Type;
};

// The names must equal the keys MakeTableJson writes, since RunDecode builds the table from this
// list. Adding or dropping a column means changing both, and the "14 columns" in the printed
// report.
const TColumn kColumns[] = {
    {"CardId", platform::ftInteger},         {"DeviceNum", platform::ftString},
    {"CardType", platform::ftInteger},       {"CardUse", platform::ftInteger},
    {"UserName", platform::ftWideString},    {"Department", platform::ftWideString},
    {"Remark", platform::ftWideMemo},        {"CreateTime", platform::ftDateTime},
    {"ReturnTime", platform::ftDateTime},    {"ProductCount", platform::ftInteger},
    {"Amount", platform::ftFloat},           {"IsLocked", platform::ftBoolean},
    {"CountryName", platform::ftWideString}, {"ApplyCode", platform::ftString},
};

// Each row depends on its index alone, so equal row counts give equal text from run to run. Row 3,
// for example, has CardId 100003, DeviceNum ZA00000003, Amount 3.03, and null for Remark and
// ReturnTime. Zero rows give "[]".
std::string MakeTableJson(int rows) {
    std::string j;
    // The 330 bytes a row are an estimate that spares regrowth; a wrong figure costs time or
    // memory but not correctness.
    j.reserve(static_cast<std::size_t>(rows) * 330);
    j += '[';
    // One whole row has to fit here. snprintf cuts off what does not, which would leave broken
    // JSON, so a longer row needs a larger buffer.
    char buf[512];
    for (int i = 0; i < rows; ++i) {
        // One row in ten: 3, 13, 23 and so on.
        const bool nulls = i % 10 == 3;
        // The arguments must keep the order of the placeholders. The day, i % 28 + 1, stays within
        // 1 to 28 and so exists in every month. Remark holds a JSON line break, quotes and a
        // backslash, which makes the decoder unescape. A \x escape swallows any hex digits after
        // it, so the character following one must not be a hex digit.
        std::snprintf(
            buf, sizeof buf,
            "%s{\"CardId\":%d,\"DeviceNum\":\"ZA%08d\",\"CardType\":%d,\"CardUse\":%d,"
            "\"UserName\":\"\xE5\xBC\xA0\xE4\xB8\x89%d\",\"Department\":\"\xE9\x94\x80\xE5\x94\xAE\xE9\x83\xA8-%d\","
            "\"Remark\":%s,\"CreateTime\":\"2024-%02d-%02d %02d:%02d:%02d\",\"ReturnTime\":%s,"
            "\"ProductCount\":%d,\"Amount\":%d.%02d,\"IsLocked\":%s,\"CountryName\":\"\xE4\xB8\xAD\xE5\x9B\xBD\","
            "\"ApplyCode\":\"SQ2024%06d\"}",
            i ? "," : "", 100000 + i, i, i % 2, i % 11, i % 500, i % 40,
            nulls ? "null" : "\"line one\\r\\nsaid \\\"ok\\\" \\\\ done\"", i % 12 + 1, i % 28 + 1, i % 24, i % 60,
            (i * 7) % 60, nulls ? "null" : "\"2025-12-31 23:59:59\"", i % 30, i % 1000, i % 100,
            i % 2 ? "true" : "false", i);
        j += buf;
    }
    j += ']';
    return j;
}

// The table is Base64-encoded twice, once into DataList and once with the whole reply, and each
// pass adds a third: 300 bytes of rows become 400, then about 533 in the transport text.
QByteArray MakeReplyText(int rows) {
    const std::string table = MakeTableJson(rows);
    TBenchReply reply;
    reply.SetResult(true);
    reply.SetTotalCount(rows);
    reply.SetDataList(QByteArray(table.data(), static_cast<qsizetype>(table.size())).toBase64());
    return TLumoDataUtils::SaveDataObjectToJsonData(reply);
}

// The second field of statm is the resident size in pages. The result is 0 if the file cannot be
// opened or parsed.
long CurrentRssKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    // With 4096-byte pages the factor is 4 kB a page.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The high-water mark of this process image (VmHWM; getrusage's figure survives exec and so
// would count the parent that started us).
long PeakRssKb() {
    long kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            // Only the line starting with VmHWM: converts a number; on the others sscanf stops at
            // the literal text and kb stays 0.
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) {
                break;
            }
        }
        std::fclose(f);
    }
    return kb;
}

// The reply file read at its known size: readAll's growing buffer would dominate the peak.
bool ReadReply(const QString& path, QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Zeroing the buffer first would be wasted work, as the read overwrites it.
    text = QByteArray(file.size(), Qt::Uninitialized);
    // A short read counts as a failure, so a truncated reply is never timed.
    return file.read(text.data(), text.size()) == text.size();
}

// Child: decode the reply in the file; prints "seconds rows peak_growth_kb".
int RunDecode(const QString& path) {
    // Taken before the reply is read, so the reported growth includes the transport text itself.
    const long before = CurrentRssKb();
    QByteArray text;
    if (!ReadReply(path, text)) {
        return 2;
    }
    // Started after the read, so file access is not timed, while setting up the columns is.
    QElapsedTimer timer;
    timer.start();
    platform::TMemTableEh table;
    for (const TColumn& c : kColumns) {
        table.AddField(QString::fromLatin1(c.Name), c.Type);
    }
    {
        // The inner scope destroys the reply before the clock is read, so freeing it belongs to
        // the measured time.
        TBenchReply reply;
        // Handed over as the clients hand over a reply body and its table text: each is used up.
        TLumoDataUtils::LoadDataObjectFromJsonData(reply, std::move(text));
        TLumoDataUtils::LoadDataSetFromJsonData(table, std::move(reply.DataList()));
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // RunChild parses these three numbers in this order; RunAnchor and the Python script print the
    // same layout.
    std::printf("%.6f %d %ld\n", seconds, table.RecordCount(), PeakRssKb() - before);
    return 0;
}

#ifdef LUMO_BENCH_SIMDJSON
// The practical limit of the decode: OpenSSL's Base64 decoder and simdjson's parser over the same
// reply, the outer layer and then the table text found in it, with no table filled.
int RunAnchor(const QString& path) {
    const long before = CurrentRssKb();
    QByteArray text;
    if (!ReadReply(path, text)) {
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    // Returns the count of real bytes, without padding, or 0 if the decoder rejects the input.
    // Eight characters ending in "==" decode to 6 bytes, and the loop takes off 2, leaving 4.
    auto decode = [](const char* data, std::size_t size, std::string& out) {
        // The extra bytes are what simdjson may read past the end. The parse calls below pass
        // false, so that it does not copy the input to get them, and rely on this room.
        out.resize(size / 4 * 3 + simdjson::SIMDJSON_PADDING);
        const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(data), int(size));
        std::size_t length = n < 0 ? 0 : std::size_t(n);
        while (length > 0 && size > 0 && data[size - 1] == '=') { // the decoder keeps the padding's zeros
            --length;
            --size;
        }
        return length;
    };
    std::string json;
    const std::size_t jsonSize = decode(text.constData(), std::size_t(text.size()), json);
    // Frees the transport text as soon as it is decoded, which keeps it out of the later peak.
    text = QByteArray();
    simdjson::dom::parser outer;
    std::string_view table;
    // An error carries through the chain, so this one check covers bad JSON, an absent DataList
    // and a value that is not a string. The view points into memory owned by the outer parser,
    // which must outlive its use.
    if (outer.parse(json.data(), jsonSize, false)["DataList"].get(table) != simdjson::SUCCESS) {
        return 3;
    }
    std::string tableJson;
    const std::size_t tableSize = decode(table.data(), table.size(), tableJson);
    // Swapping with an empty string gives the memory back; clear() would keep the capacity.
    std::string().swap(json);
    simdjson::dom::parser inner;
    simdjson::dom::array rows;
    if (inner.parse(tableJson.data(), tableSize, false).get(rows) != simdjson::SUCCESS) {
        return 3;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%.6f %zu %ld\n", seconds, rows.size(), PeakRssKb() - before);
    return 0;
}
#endif

// Follows the steps of RunDecode: memory noted after the imports, the file read before the clock
// starts, both layers decoded. With -c, sys.argv[1] is the reply's path.
const char* kPythonPeer = R"(
import base64, json, resource, sys, time
def rss_kb():
    with open('/proc/self/statm') as f:
        return int(f.read().split()[1]) * resource.getpagesize() // 1024
def peak_kb():
    with open('/proc/self/status') as f:
        for line in f:
            if line.startswith('VmHWM:'):
                return int(line.split()[1])
before = rss_kb()
text = open(sys.argv[1], 'rb').read()
t0 = time.perf_counter()
reply = json.loads(base64.b64decode(text, validate=True))
rows = json.loads(base64.b64decode(reply['DataList'], validate=True))
t1 = time.perf_counter()
print('%.6f %d %d' % (t1 - t0, len(rows), peak_kb() - before))
)";

// True only if the child ends within 600,000 ms (ten minutes) with exit code 0 and prints three
// numbers. On false the output values are not to be used.
bool RunChild(const QString& program, const QStringList& args, double& seconds, long& rows, long& peakKb) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return std::sscanf(p.readAllStandardOutput().constData(), "%lf %ld %ld", &seconds, &rows, &peakKb) == 3;
}

void EncodeBench(int items) {
    TBenchRequest request;
    // Quotes, a backslash and a line break make the encoder escape.
    request.SetRemark(QStringLiteral("批量 \"申请\" \\ 备注\r\n"));
    for (int i = 0; i < items; ++i) {
        TLumoCard& card = request.CardList().Add();
        card.SetCardID(i);
        card.SetDeviceNum(QStringLiteral("ZA%1").arg(i, 8, 10, QLatin1Char('0')));
        card.SetDeviceType(i % 2 ? gdtNet : gdtLocal);
        card.SetReturnTime(platform::TDateTime(45000.5 + i % 100));
        card.SetRemark(QStringLiteral("备注 \"%1\"").arg(i));
        card.SetCountryName(QStringLiteral("中国"));
        card.SetDeviceUse(gduTrial);
        card.SetUserName(QStringLiteral("张三"));
    }
    // The request is built before this point, so only the encoding is timed.
    QElapsedTimer timer;
    timer.start();
    const int repeats = 5;
    qsizetype size = 0;
    for (int r = 0; r < repeats; ++r) {
        size = TLumoDataUtils::SaveDataObjectToJsonData(request).size();
    }
    // The mean of the five passes, not the best or the median.
    const double seconds = timer.nsecsElapsed() / 1e9 / repeats;
    std::printf("encode: %d list items -> %.2f MB transport text in %.2f ms (%.0f items/s, %.0f MB/s)\n", items,
                size / 1e6, seconds * 1e3, items / seconds, size / 1e6 / seconds);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child modes come before everything else: a child that fell through would write a reply
    // of its own and start further children.
    if (args.size() == 3 && args[1] == u"--decode") {
        return RunDecode(args[2]);
    }
#ifdef LUMO_BENCH_SIMDJSON
    if (args.size() == 3 && args[1] == u"--anchor") {
        return RunAnchor(args[2]);
    }
#endif
    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    const int items = args.size() > 2 ? args[2].toInt() : 10000;

    // The directory is deleted with its contents when main returns, so it has to live until the
    // last child has read the reply.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reply.txt"));
    const QByteArray text = MakeReplyText(rows);
    {
        // The scope closes the file, and so flushes it, before a child opens it.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const double mb = text.size() / 1e6;
    std::printf("reply: %d rows x 14 columns, transport text %.1f MB\n", rows, mb);

    double seconds = 0, pySeconds = 0;
    long got = 0, peak = 0, pyRows = 0, pyPeak = 0;
    // Our own decode is the one required measurement. If the simdjson or Python child fails, only
    // its lines are left out of the report.
    if (!RunChild(app.applicationFilePath(), {QStringLiteral("--decode"), path}, seconds, got, peak)) {
        return 1;
    }
    std::printf("decode into table: %.3f s, %ld rows, %.0f rows/s, %.1f MB/s, peak memory +%.1f MB (%.2fx the text)\n",
                seconds, got, got / seconds, mb / seconds, peak / 1024.0, peak * 1024.0 / text.size());
#ifdef LUMO_BENCH_SIMDJSON
    double anchorSeconds = 0;
    long anchorRows = 0, anchorPeak = 0;
    if (RunChild(app.applicationFilePath(), {QStringLiteral("--anchor"), path}, anchorSeconds, anchorRows,
                 anchorPeak)) {
        std::printf("anchor, OpenSSL EVP_DecodeBlock + simdjson parse: %.3f s, %ld rows, peak memory +%.1f MB\n",
                    anchorSeconds, anchorRows, anchorPeak / 1024.0);
        std::printf("  ours / anchor: %.2fx (goal: at most 1.0x); our peak %.2fx the text (goal: within 1.8x)\n",
                    seconds / anchorSeconds, peak * 1024.0 / text.size());
    }
#else
    std::printf("anchor: simdjson not found at configure time (libsimdjson-dev)\n");
#endif
    if (RunChild(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kPythonPeer), path}, pySeconds,
                 pyRows, pyPeak)) {
        std::printf(
            "CPython json+base64 peer: %.3f s, %ld rows, %.0f rows/s, %.1f MB/s, peak memory +%.1f MB (%.2fx)\n",
            pySeconds, pyRows, pyRows / pySeconds, mb / pySeconds, pyPeak / 1024.0, pyPeak * 1024.0 / text.size());
        // The inverse of the anchor ratio above: here a figure over 1 means our decode is the
        // faster. At 2 s for the peer and 0.5 s for ours it prints 4.00.
        std::printf("speed ratio (peer time / our time): %.2f\n", pySeconds / seconds);
    }
    EncodeBench(items);
    // The exit status tells whether the decoded row count matched, not whether a goal was met.
    return got == rows ? 0 : 1;
}
