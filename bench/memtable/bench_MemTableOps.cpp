// Deleting and sorting a table of 100,000 (and 200,000) rows, each against its anchor in the
// same run: deleting half the rows at random inside one update bracket against a plain linear
// pass that drops the same rows from a vector (goal: linear, twice the rows within 2.3x the
// time), and sorting by a text column in the zh_CN collation against std::stable_sort of the
// same rows by their precomputed collation keys (goal: within 1.5x); and sorting distinct card
// numbers in a random order, under the zh_CN and the C collation, against std::stable_sort of the
// same texts by the comparison the grid's order must agree with (goal: within 1.1x).
//   bench_memtable_ops [rows] [cards]
#include "platform/memtable/MemTableEh.h"

#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

using platform::TMemTableEh;

namespace {

const char16_t* const kSurnames[] = {u"张", u"王", u"李", u"赵", u"刘", u"陈", u"杨", u"黄", u"周", u"吴"};
const char16_t* const kGiven[] = {u"伟", u"芳", u"娜", u"敏", u"静", u"丽", u"强", u"磊", u"军", u"洋", u"勇", u"艳"};

// Texts as a card query holds them: a person's name, mostly repeated, or one of its own per row.
QString Text(int i, bool distinct) {
    const QString name = QString::fromUtf16(kSurnames[i % 10]) + QString::fromUtf16(kGiven[(i / 10) % 12]) +
                         QString::fromUtf16(kGiven[(i / 120) % 12]);
    return distinct ? name + QString::number(i) : name + QString::number(i % 40);
}

void Fill(TMemTableEh& table, int rows, bool distinct) {
    table.BeginUpdate();
    for (int i = 0; i < rows; ++i) {
        const int row = table.AppendRow();
        table.SetInteger(row, 0, i);
        table.SetText(row, 1, Text(i, distinct));
        table.SetDateTime(row, 2, platform::TDateTime(45000.0 + i % 365));
    }
    table.EndUpdate();
}

TMemTableEh* NewTable() {
    auto* table = new TMemTableEh;
    table->AddField(QStringLiteral("id"), platform::ftInteger);
    table->AddField(QStringLiteral("user_name"), platform::ftWideString);
    table->AddField(QStringLiteral("init_time"), platform::ftDateTime);
    return table;
}

template <typename F> double BestMs(int runs, F&& f) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r)
        best = std::min(best, f());
    return best;
}

// The positions to delete, one after another, that drop half the rows at random.
std::vector<int> DeleteOrder(int rows) {
    QRandomGenerator random(1);
    std::vector<int> order;
    for (int left = rows; left > rows / 2; --left)
        order.push_back(int(random.bounded(quint32(left))));
    return order;
}

struct DeleteTimes {
    double Ours = 0, Anchor = 0;
};

DeleteTimes MeasureDeletes(int rows) {
    const std::vector<int> order = DeleteOrder(rows);
    DeleteTimes times;
    times.Ours = BestMs(3, [&] {
        std::unique_ptr<TMemTableEh> table(NewTable());
        Fill(*table, rows, true);
        QElapsedTimer t;
        t.start();
        table->BeginUpdate();
        for (const int row : order)
            table->DeleteRow(row);
        table->EndUpdate();
        return t.nsecsElapsed() / 1e6;
    });
    // The anchor: as many rows, chosen at random and marked beforehand, dropped from a vector of
    // rows in one linear pass.
    times.Anchor = BestMs(3, [&] {
        std::vector<int> live(static_cast<std::size_t>(rows));
        std::iota(live.begin(), live.end(), 0);
        std::vector<int> shuffled = live;
        std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());
        std::vector<char> dropped(static_cast<std::size_t>(rows), 0);
        for (std::size_t k = 0; k < order.size(); ++k)
            dropped[std::size_t(shuffled[k])] = 1;
        QElapsedTimer t;
        t.start();
        std::erase_if(live, [&](int id) { return dropped[std::size_t(id)] != 0; });
        const double ms = t.nsecsElapsed() / 1e6;
        return live.size() == std::size_t(rows) - order.size() ? ms : 1e300;
    });
    return times;
}

struct SortTimes {
    double Ours = 0, Keys = 0, Strings = 0;
};

SortTimes MeasureSort(int rows, bool distinct) {
    SortTimes times;
    std::unique_ptr<TMemTableEh> table(NewTable());
    Fill(*table, rows, distinct);
    times.Ours = BestMs(3, [&] {
        table->Sort(0); // back to the fill order
        QElapsedTimer t;
        t.start();
        table->Sort(1);
        return t.nsecsElapsed() / 1e6;
    });
    std::vector<QString> texts;
    std::vector<QCollatorSortKey> keys;
    for (int i = 0; i < rows; ++i) {
        texts.push_back(Text(i, distinct));
        keys.push_back(QCollator::defaultSortKey(texts.back()));
    }
    times.Keys = BestMs(3, [&] {
        std::vector<int> idx(static_cast<std::size_t>(rows));
        std::iota(idx.begin(), idx.end(), 0);
        QElapsedTimer t;
        t.start();
        std::stable_sort(idx.begin(), idx.end(),
                         [&](int a, int b) { return keys[std::size_t(a)].compare(keys[std::size_t(b)]) < 0; });
        return t.nsecsElapsed() / 1e6;
    });
    times.Strings = BestMs(3, [&] {
        std::vector<int> idx(static_cast<std::size_t>(rows));
        std::iota(idx.begin(), idx.end(), 0);
        QElapsedTimer t;
        t.start();
        std::stable_sort(idx.begin(), idx.end(),
                         [&](int a, int b) { return texts[std::size_t(a)] < texts[std::size_t(b)]; });
        return t.nsecsElapsed() / 1e6;
    });
    return times;
}

// Distinct card numbers as the card query holds them ("HX" and a counter), in a random order.
std::vector<QString> CardNumbers(int rows) {
    std::vector<int> counters(static_cast<std::size_t>(rows));
    std::iota(counters.begin(), counters.end(), 100000000);
    std::shuffle(counters.begin(), counters.end(), QRandomGenerator(7));
    std::vector<QString> texts;
    texts.reserve(counters.size());
    for (const int counter : counters)
        texts.push_back(QStringLiteral("HX") + QString::number(counter));
    return texts;
}

struct TCardSortTimes {
    double Ours = 0;
    // The anchors: std::stable_sort of the texts themselves by the comparison the grid's sort
    // must agree with, the fastest plain way of each locale. Under C the collation is the order
    // of the UTF-16 units, so the UTF-8 texts as the table keeps them (views into one buffer)
    // are compared bytewise, or the QStrings with operator<; under any other locale the
    // collator decides, either comparing the QStrings or through sort keys, the keys' making
    // timed with the sort (the grid has only the texts). KeysOnly sorts keys made beforehand.
    double Views = 0, Strings = 0, Compare = 0, Keys = 0, KeysOnly = 0;
    double Anchor = 0;
    const char* AnchorName = "";
    bool SameOrder = false;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The calling thread's CPU time of f: on a machine shared with other work the time the thread
// waits for a core is not counted.
template <typename F> double Ms(F&& f) {
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    const double start = now();
    f();
    return now() - start;
}

// The median of 7 runs of each, taken turn about.
TCardSortTimes MeasureCardSort(int rows, bool collating) {
    const std::vector<QString> texts = CardNumbers(rows);
    std::string arena;
    std::vector<std::size_t> starts;
    for (const QString& text : texts) {
        starts.push_back(arena.size());
        arena += text.toStdString();
    }
    starts.push_back(arena.size());
    std::vector<std::string_view> views;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        views.emplace_back(arena.data() + starts[i], starts[i + 1] - starts[i]);

    TMemTableEh table;
    table.AddField(QStringLiteral("id"), platform::ftInteger);
    table.AddField(QStringLiteral("card_devicenum"), platform::ftString);
    table.BeginUpdate();
    for (int i = 0; i < rows; ++i) {
        const int row = table.AppendRow();
        table.SetInteger(row, 0, i);
        table.SetText(row, 1, texts[std::size_t(i)]);
    }
    table.EndUpdate();

    const QCollator collator;
    std::vector<QCollatorSortKey> madeKeys;
    if (collating)
        for (const QString& text : texts)
            madeKeys.push_back(collator.sortKey(text));
    std::vector<double> ours, viewTimes, stringTimes, compareTimes, keyTimes, keysOnlyTimes;
    std::vector<QString> sortedStrings;
    for (int run = 0; run < 7; ++run) {
        table.Sort(0);
        ours.push_back(Ms([&] { table.Sort(1); }));
        if (!collating) {
            std::vector<std::string_view> v = views;
            viewTimes.push_back(Ms([&] { std::stable_sort(v.begin(), v.end()); }));
            std::vector<QString> s = texts;
            stringTimes.push_back(Ms([&] { std::stable_sort(s.begin(), s.end()); }));
            sortedStrings = std::move(s);
        } else {
            std::vector<QString> s = texts;
            compareTimes.push_back(Ms([&] {
                std::stable_sort(s.begin(), s.end(),
                                 [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
            }));
            sortedStrings = std::move(s);
            keyTimes.push_back(Ms([&] {
                std::vector<QCollatorSortKey> keys;
                keys.reserve(texts.size());
                for (const QString& text : texts)
                    keys.push_back(collator.sortKey(text));
                std::stable_sort(keys.begin(), keys.end(),
                                 [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
            }));
            std::vector<QCollatorSortKey> k = madeKeys;
            keysOnlyTimes.push_back(Ms([&] {
                std::stable_sort(k.begin(), k.end(),
                                 [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
            }));
        }
    }
    TCardSortTimes times;
    times.Ours = Median(ours);
    if (!collating) {
        times.Views = Median(viewTimes);
        times.Strings = Median(stringTimes);
        times.Anchor = std::min(times.Views, times.Strings);
        times.AnchorName = times.Views <= times.Strings ? "of the UTF-8 views" : "of the QStrings";
    } else {
        times.Compare = Median(compareTimes);
        times.Keys = Median(keyTimes);
        times.KeysOnly = Median(keysOnlyTimes);
        times.Anchor = std::min(times.Compare, times.Keys);
        times.AnchorName = times.Compare <= times.Keys ? "comparing with the collator" : "by sort keys made then";
    }
    times.SameOrder = true;
    for (int i = 0; i < rows; ++i)
        times.SameOrder = times.SameOrder && table.AsString(i, 1) == sortedStrings[std::size_t(i)];
    return times;
}

void ReportCardSort(int rows) {
    std::printf("Sort of %d distinct card numbers in a random order against std::stable_sort of the same texts "
                "(median of 7 of the thread's CPU time, taken turn about)\n",
                rows);
    for (const char* name : {"zh_CN", "C"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const bool collating = QLocale() != QLocale::c();
        const TCardSortTimes c = MeasureCardSort(rows, collating);
        if (collating)
            std::printf("  %-6s ours %6.1f ms; stable_sort comparing with the collator %6.1f ms, by sort keys made "
                        "then %6.1f ms (keys made beforehand: %.1f ms)\n",
                        name, c.Ours, c.Compare, c.Keys, c.KeysOnly);
        else
            std::printf("  %-6s ours %6.1f ms; stable_sort of the UTF-8 views %6.1f ms, of the QStrings %6.1f ms\n",
                        name, c.Ours, c.Views, c.Strings);
        std::printf("         ours / stable_sort %s: %.2fx (goal: within 1.1x)%s\n", c.AnchorName, c.Ours / c.Anchor,
                    c.SameOrder ? "" : " ORDER DIFFERS");
        if (collating)
            std::printf("         ours / stable_sort of keys made beforehand: %.2fx\n", c.Ours / c.KeysOnly);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    // "cards" as the second argument runs the card-number sort alone.
    if (argc > 2 && qstrcmp(argv[2], "cards") == 0) {
        ReportCardSort(rows);
        return 0;
    }

    std::printf("Deleting half the rows at random inside one update bracket (best of 3)\n");
    const DeleteTimes small = MeasureDeletes(rows);
    const DeleteTimes large = MeasureDeletes(rows * 2);
    std::printf("  %7d rows: ours %8.1f ms, linear pass %6.1f ms (%.1fx)\n", rows, small.Ours, small.Anchor,
                small.Ours / small.Anchor);
    std::printf("  %7d rows: ours %8.1f ms, linear pass %6.1f ms (%.1fx)\n", rows * 2, large.Ours, large.Anchor,
                large.Ours / large.Anchor);
    std::printf("  twice the rows: %.2fx the time (goal: within 2.3x)\n", large.Ours / small.Ours);

    std::printf("Sort of %d rows by a text column, zh_CN collation (best of 3)\n", rows);
    for (const bool distinct : {false, true}) {
        const SortTimes s = MeasureSort(rows, distinct);
        std::printf("  %-26s ours %7.1f ms, stable_sort by collation keys %6.1f ms, by the strings %6.1f ms\n",
                    distinct ? "a text of its own per row:" : "names repeated:", s.Ours, s.Keys, s.Strings);
        std::printf("    ours / stable_sort of the same keys: %.2fx (goal: within 1.5x)\n", s.Ours / s.Keys);
    }

    ReportCardSort(rows);
    return 0;
}
