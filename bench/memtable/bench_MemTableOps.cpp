// Deleting and sorting a table of 100,000 (and 200,000) rows, each against its anchor in the
// same run: deleting half the rows at random inside one update bracket against a plain linear
// pass that drops the same rows from a vector (goal: linear, twice the rows within 2.3x the
// time), and sorting by a text column in the zh_CN collation against std::stable_sort of the
// same rows by their precomputed collation keys (goal: within 1.5x); and sorting distinct card
// numbers in a random order, under the zh_CN and the C collation, against std::stable_sort of the
// texts (goal: within 1.1x).
//   bench_memtable_ops [rows]
#include "platform/memtable/MemTableEh.h"

#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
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
    double Ours = 0, Strings = 0;
    bool SameOrder = false;
};

// The median of 5 runs of each, taken turn about.
TCardSortTimes MeasureCardSort(int rows) {
    const std::vector<QString> texts = CardNumbers(rows);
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
    std::vector<double> ours, strings;
    std::vector<int> idx(static_cast<std::size_t>(rows));
    for (int run = 0; run < 5; ++run) {
        table.Sort(0);
        QElapsedTimer t;
        t.start();
        table.Sort(1);
        ours.push_back(t.nsecsElapsed() / 1e6);
        std::iota(idx.begin(), idx.end(), 0);
        t.start();
        std::stable_sort(idx.begin(), idx.end(),
                         [&](int a, int b) { return texts[std::size_t(a)] < texts[std::size_t(b)]; });
        strings.push_back(t.nsecsElapsed() / 1e6);
    }
    TCardSortTimes times;
    std::sort(ours.begin(), ours.end());
    std::sort(strings.begin(), strings.end());
    times.Ours = ours[ours.size() / 2];
    times.Strings = strings[strings.size() / 2];
    times.SameOrder = true;
    for (int i = 0; i < rows; ++i)
        times.SameOrder = times.SameOrder && table.AsInteger(i, 0) == idx[std::size_t(i)];
    return times;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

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

    std::printf("Sort of %d distinct card numbers in a random order (median of 5)\n", rows);
    for (const char* name : {"zh_CN", "C"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const TCardSortTimes c = MeasureCardSort(rows);
        std::printf("  %-6s ours %6.1f ms, std::stable_sort of the texts %6.1f ms: %.2fx (goal: within 1.1x)%s\n", name,
                    c.Ours, c.Strings, c.Ours / c.Strings, c.SameOrder ? "" : " ORDER DIFFERS");
    }
    return 0;
}
