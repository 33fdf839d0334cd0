// Text field benchmark, run by hand: bench_model_transport_text_field [megabytes]
//
// Decodes replies whose bulk is one text field (ASCII, Chinese as UTF-8, Chinese written as
// \u escapes, ASCII with every "/" escaped) and shows the decode's peak memory growth against
// the reply's transport text: in all and beside the text the caller keeps. Each decode runs in
// a child process of its own so that its peak memory is its own; the reply is made before the
// figure "before" is taken, so the growth is the decode's alone.

#include "bench/BenchMemory.h"
#include "core/model/LumoBaseData.h"
#include "core/transport/text/LumoDataUtils.h"
#include "core/vocabulary/LumoTransportBase64.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

namespace {

class TBenchTextReply : public TLumoBaseData {
    // clang-format off
    LUMO_WIRE_CLASS(TBenchTextReply, TLumoBaseData,
        (bool, Result),
        (QString, Message))
    // clang-format on
};

QByteArray Piece(const QByteArray& AKind) {
    if (AKind == "ascii")
        return "The quick brown fox jumps over the lazy dog. ";
    if (AKind == "chinese")
        return QStringLiteral("许可证锁后台管理系统的备注文字，").toUtf8();
    if (AKind == "chinese-escaped")
        return R"(\u8bb8\u53ef\u8bc1\u9501\u540e\u53f0\u7ba1\u7406\uff0c)";
    return R"(https:\/\/example.invalid\/cards\/)"; // slashes
}

QByteArray Reply(const QByteArray& AKind, qsizetype AMegabytes) {
    const QByteArray piece = Piece(AKind);
    QByteArray json;
    json.reserve(AMegabytes * 1024 * 1024 + 64);
    json += R"({"Result":true,"Message":")";
    while (json.size() < AMegabytes * 1024 * 1024)
        json += piece;
    json += R"("})";
    return LumoTransportBase64::Encode(json);
}

int RunChild(const QByteArray& AKind, qsizetype AMegabytes) {
    const QByteArray wire = Reply(AKind, AMegabytes);
    const double before = bench::RssMb();
    const double heapBefore = bench::HeapInUseMb();
    QElapsedTimer t;
    t.start();
    TBenchTextReply reply;
    TLumoDataUtils::LoadDataObjectFromJsonData(reply, wire);
    const double seconds = t.nsecsElapsed() / 1e9;
    std::printf("seconds=%.6f growth_mb=%.1f kept_mb=%.1f wire_mb=%.1f chars=%lld\n", seconds,
                bench::PeakRssMb() - before, bench::HeapInUseMb() - heapBefore, wire.size() / (1024.0 * 1024.0),
                static_cast<long long>(reply.Message().size()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args.at(1) == QLatin1String("child"))
        return RunChild(args.at(2).toLatin1(), args.at(3).toLongLong());
    const qsizetype megabytes = args.size() >= 2 ? args.at(1).toLongLong() : 200;
    std::printf("One text field of about %lld MB of JSON, decoded from its transport text\n",
                static_cast<long long>(megabytes));
    for (const char* kind : {"ascii", "chinese", "chinese-escaped", "slashes"}) {
        QProcess child;
        child.start(app.applicationFilePath(),
                    {QStringLiteral("child"), QString::fromLatin1(kind), QString::number(megabytes)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::printf("  %-16s failed\n", kind);
            continue;
        }
        double seconds = 0, growth = 0, kept = 0, wire = 0;
        long long chars = 0;
        if (std::sscanf(child.readAllStandardOutput().constData(),
                        "seconds=%lf growth_mb=%lf kept_mb=%lf wire_mb=%lf chars=%lld", &seconds, &growth, &kept, &wire,
                        &chars) != 5) {
            std::printf("  %-16s no figures\n", kind);
            continue;
        }
        std::printf("  %-16s reply %7.1f MB  %6.3f s  peak growth %7.1f MB = %.2fx the reply; text kept %7.1f MB "
                    "(%lld characters), beside it %.2fx the reply (goal: under 2x)\n",
                    kind, wire, seconds, growth, growth / wire, kept, chars, (growth - kept) / wire);
    }
    return 0;
}
