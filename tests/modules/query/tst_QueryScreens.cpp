// The card query as a user sees it on a 1024x768 screen: the grid scrolls sideways rather than
// squeezing its columns; the picture is kept in test-artifacts/ of the build tree.
#include "modules/query/CardQueryFram.h"

#include "QueryFrameServer.h"
#include "core/session/LumoSessionManager.h"
#include "core/vocabulary/LumoTypes.h"
#include "shell/controls/LumoDBGridEh.h"
#include "shell/controls/LumoLocale.h"

#include <QAction>
#include <QDir>
#include <QFontDatabase>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using json = nlohmann::ordered_json;

namespace {
// The rows differ in id (100 to 124) and device number (HX3000 to HX3024) and in nothing else, so
// the test can judge the other columns by row 0 alone.
json Cards() {
    json rows = json::array();
    for (int i = 0; i < 25; ++i)
        rows.push_back({{"id", 100 + i},
                        {"card_devicenum", "HX" + std::to_string(3000 + i)},
                        {"card_state_id", int(dstUse)},
                        {"card_use", int(gduTrial)},
                        {"card_type", int(gdtNet)},
                        {"country_name", "华东"},
                        {"user_name", "张三"},
                        {"department", "研发中心-平台部"},
                        {"estimate_return_time", "2027-03-31 18:00:00"},
                        {"sell_date", "2026-05-01 08:00:00"},
                        {"apply_submit_time", "2026-04-28 09:30:15"},
                        {"complete_time", "2026-04-30 16:45:00"},
                        {"card_statuses", 1},
                        {"return_card_flag", 1}});
    return rows;
}
} // namespace

class TestQueryScreens : public QObject {
    Q_OBJECT

private slots:
    void cardQueryAt1024x768() {
        if (QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")))
            QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
        InstallLumoLocale();
        TQueryFrameServer server;
        // The session's user and role are set before the frame is created, so the frame never runs
        // with what the session held before.
        TLumoSessionManager::Instance()->SetUserId(77);
        TLumoSessionManager::Instance()->SetUserRoleTypes({urAdmin});
        server.AnswerTransport(
            TQueryFrameServer::OlderPath("data/countyinfo"),
            {{"CountryList", json::array({{{"CountryID", 1}, {"CountryName", "华东"}, {"CountryCode", "HD"}}})}});
        // RecordCount is the number of rows sent, so the answer is one complete page.
        server.AnswerTransport(TQueryFrameServer::OlderPath("data/owner/card"),
                               {{"DataSetStream", TableText(Cards())}, {"RecordCount", 25}});
        // The part of a 1024x768 screen the main window leaves a module tab: minus the navigation
        // bar, the title bar and the status line.
        QWidget* host = server.Host();
        // This comes to 824 x 628 pixels, the room in which the columns have to prove their width.
        host->resize(1024 - 200, 768 - 140);
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        TCardQueryFrame* frame = CreateFrame<TCardQueryFrame>(host);
        layout->addWidget(frame);
        host->show();
        // Widths and the viewport are real only once the window is exposed, so the wait stands
        // before everything that is measured.
        QVERIFY(QTest::qWaitForWindowExposed(host));
        frame->UpdateUI();
        frame->acSearch()->trigger();
        TLumoDBGrid* grid = frame->dgCards();
        // The rows may arrive after trigger() has returned. The macro keeps the event loop running
        // until they are there, and testing model() first keeps a grid without a model from being
        // dereferenced.
        QTRY_VERIFY(grid->model() && grid->model()->rowCount() == 25);
        // A short run of the event loop lets layout work still queued after the rows finish before
        // the widths are read.
        QTest::qWait(20);

        // Measured in the grid's own font. The text is the sell_date of Cards(), and the other
        // date columns hold different values, so the stricter check below applies just where a
        // cell shows exactly this text.
        const int dateTime = grid->fontMetrics().horizontalAdvance(QStringLiteral("2026-05-01 08:00:00"));
        int total = 0;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            QVERIFY2(grid->columnWidth(c) >= 50, qPrintable(QString::number(c)));
            const QString text = grid->model()->index(0, c).data().toString();
            // The width must be greater than the text, not equal to it, because a cell also needs
            // some margin around it.
            if (text == QLatin1String("2026-05-01 08:00:00"))
                QVERIFY2(grid->columnWidth(c) > dateTime, qPrintable(QString::number(c)));
            total += grid->columnWidth(c);
        }
        // Scrolling is demanded only if the visible columns together are wider than the viewport;
        // a scroll bar whose maximum is 0 has nowhere to go.
        if (total > grid->viewport()->width())
            QVERIFY(grid->horizontalScrollBar()->maximum() > 0);

        const QString folder = QStringLiteral(LUMO_ARTIFACT_DIR);
        QVERIFY(QDir().mkpath(folder));
        // A failed check above returns from the method, so a new picture is written only for a
        // grid that passed.
        QVERIFY(host->grab().save(folder + QStringLiteral("/card-query-1024x768.png")));
        // Deleting the frame takes it out of its parent's children, so the host does not delete it
        // a second time.
        delete frame;
    }
};

QTEST_MAIN(TestQueryScreens)
#include "tst_QueryScreens.moc"
