// SPDX-License-Identifier: LicenseRef-Mervak
// The announcements tab, the news line, the banners, the balloon counts and the opening
// adverts: the action rules, picture texts, size rules and paging, against the reference
// server where the server takes part.
#include "appcore/backgroundtask.h"
#include "appcore/pagecontrol.h"
#include "appcore/tabload.h"
#include "common/connectcheck.h"
#include "common/messagedialog.h"
#include "common/textrules.h"
#include "promo/advertviewer.h"
#include "promo/announcementspage.h"
#include "promo/balloons.h"
#include "promo/banners.h"
#include "promo/marquee.h"
#include "promo/picturetext.h"
#include "promo/promoaction.h"
#include "remote/dataset.h"
#include "remote/hextext.h"
#include "remote/serverconnection.h"
#include "remote/stockrecords.h"
#include "shell/mainwindow.h"
#include "support/messageanswerer.h"
#include "support/testserver.h"
#include "support/testshell.h"
#include "support/widgetfinder.h"
#include "widgets/datagrid.h"
#include "widgets/datasetmodel.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

using namespace Mervak;
using Mervak::Test::findNamed;
using namespace Qt::StringLiterals;
using Mervak::Test::TestServer;

Q_DECLARE_METATYPE(PromoAction)

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TAcilisEkran screen(const QString &title, const QString &action, const QString &picture)
{
    TAcilisEkran e;
    e.FBaslik = title;
    e.FArama = action;
    e.FResim = picture;
    return e;
}

// Runs an administration command of the server on \a database.
int admin(const QString &database, const QStringList &command, QString *output = nullptr)
{
    return TestServer::run(QStringList{QStringLiteral("--db"), database} + command, output);
}

// A plain server knows nobody: a manager and his computer are added and signed in, as the
// start-up load runs only after a login.
bool startSignedIn(TestServer &server)
{
    if (!server.start())
        return false;
    const QString db = server.database();
    if (admin(db, {QStringLiteral("user-add"), QStringLiteral("--name"), QStringLiteral("PROMO"),
                   QStringLiteral("--password"), QStringLiteral("PROMO"), QStringLiteral("--type"),
                   QStringLiteral("2")})
            != 0
        || admin(db, {QStringLiteral("computer-add"), QStringLiteral("PROMO-PC"),
                      QStringLiteral("PROMO")})
               != 0)
        return false;
    return server.session(QStringLiteral("PROMO-PC")).Varmi()
           && !server.connection().sessionToken().isEmpty();
}

} // namespace

class tst_Promo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // "#KAMPANYA#", "#YENİ#" exactly; any other non-blank text is a search, untrimmed.
    void actionTable_data();
    void actionTable();
    // In the window: tabs open (not a hidden one), searches get the text as it stands.
    void actionsInWindow();
    // "#YENİ#" opens the new-product tab, which then loads its list.
    void newTagOpensAndLoadsNewProducts();
    // Odd length: the last digit is a byte of its own; not hexadecimal or not a picture:
    // no picture.
    void pictureText_data();
    void pictureText();
    // Broken pictures leave their cell empty; the other rows and every action stay.
    void announcementRowsWithBrokenPictures();
    void announcementsTabLoadsFromServer();
    // 0 shows no count, 12 a red 12, a fraction of the balances no count.
    void balloonCaptions_data();
    void balloonCaptions();
    void balloonsFromServer();
    // Upper: 0 collapses an earlier banner; lower: 0 leaves 40 pixels, 10 bytes are ignored.
    void bannerSizeRules();
    // The banners as the administration put them: GIFs keep animating.
    void bannersFromServer();
    // Only simple markup; an <img> loads nothing.
    void newsLineMarkup_data();
    void newsLineMarkup();
    void newsLineLoadsNoResource();
    void marqueeMovesAndBlankTextHasNoItem();
    // Paging within 1..count, Enter and Escape close, arrows wait while a page loads, the
    // bounds follow the latest count, a click answers the advert's action.
    void advertPaging();
    void advertClick();
    void advertZoom();

private:
    QList<ShownMessage> m_messages;
};

void tst_Promo::init()
{
    m_messages.clear();
    Test::answerMessages([this](const ShownMessage &m) {
        m_messages << m;
        return int(ResultOk);
    });
}

void tst_Promo::cleanup()
{
    while (!backgroundPool()->waitForDone(10))
        QCoreApplication::processEvents();
    Test::answerMessages({});
}

void tst_Promo::actionTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PromoAction>("action");
    using K = PromoAction::Kind;
    QTest::newRow("campaign") << "#KAMPANYA#" << PromoAction{K::Campaign, {}};
    QTest::newRow("new, dotted capital I") << "#YENİ#" << PromoAction{K::NewProducts, {}};
    QTest::newRow("new, plain I is a search") << "#YENI#" << PromoAction{K::Search, "#YENI#"};
    QTest::newRow("lower case is a search") << "#kampanya#" << PromoAction{K::Search, "#kampanya#"};
    QTest::newRow("trailing blank is a search")
        << "#KAMPANYA# " << PromoAction{K::Search, "#KAMPANYA# "};
    QTest::newRow("leading blank kept") << " FRENSA" << PromoAction{K::Search, " FRENSA"};
    QTest::newRow("empty") << "" << PromoAction{};
    QTest::newRow("blanks") << "   " << PromoAction{};
}

void tst_Promo::actionTable()
{
    QFETCH(QString, text);
    QFETCH(PromoAction, action);
    QCOMPARE(PromoAction::of(text), action);
}

void tst_Promo::actionsInWindow()
{
    TestShell shell;
    QStringList searched;
    PromoActions actions(shell, [&searched](const QString &text) { searched << text; });
    PageControl *pages = shell.pageControl();

    QVERIFY(actions.run(QStringLiteral("#KAMPANYA#")));
    QCOMPARE(pages->currentIndex(), int(TabPage::CampaignItems));
    QVERIFY(actions.run(QStringLiteral("#YENİ#")));
    QCOMPARE(pages->currentIndex(), int(TabPage::NewItems));
    QVERIFY(actions.run(QStringLiteral("#KAMPANYA# ")));
    QCOMPARE(searched, QStringList{QStringLiteral("#KAMPANYA# ")});
    QCOMPARE(pages->currentIndex(), int(TabPage::NewItems));

    // Blank: nothing at all.
    QVERIFY(!actions.run(QStringLiteral("  ")));
    QCOMPARE(searched.size(), 1);
    QCOMPARE(pages->currentIndex(), int(TabPage::NewItems));

    // A user without campaigns has no campaign tab to be sent to.
    pages->setTabVisible(int(TabPage::CampaignItems), false);
    QVERIFY(!actions.run(QStringLiteral("#KAMPANYA#")));
    QCOMPARE(pages->currentIndex(), int(TabPage::NewItems));
}

void tst_Promo::newTagOpensAndLoadsNewProducts()
{
    TestServer server;
    QVERIFY2(server.startDemo(), qPrintable(server.errors()));
    MainWindow form;
    form.connection().connectRetry = {1, 0, {}};
    form.connection().HostName = QStringLiteral("127.0.0.1");
    form.connection().Port = QString::number(server.port());
    form.session().copyFrom(server.session());
    form.connection().setSessionToken(server.connection().sessionToken());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    DataSet *fresh = form.findChild<DataSet *>(QStringLiteral("newItems"));
    QCOMPARE(fresh->rowCount(), 0);

    QVERIFY(form.promoActions().run(QStringLiteral("#YENİ#")));
    QCOMPARE(form.pageControl()->currentIndex(), int(TabPage::NewItems));
    QTRY_VERIFY_WITH_TIMEOUT(fresh->rowCount() > 0, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(form.pageControl()->caption(int(TabPage::NewItems)),
                              QStringLiteral("%1=Yeni Stoklar").arg(fresh->rowCount()), 30000);

    // A search action goes through the search edit, with the stock search's own rules.
    QVERIFY(form.promoActions().run(QStringLiteral("FRENSA")));
    QCOMPARE(form.searchEdit()->text(), QStringLiteral("FRENSA"));
    QCOMPARE(form.pageControl()->currentIndex(), int(TabPage::StockList));
    QTRY_VERIFY_WITH_TIMEOUT(form.searchEdit()->isEnabled(), 30000);
    QVERIFY(form.findChild<DataSet *>(QStringLiteral("stockList"))->rowCount() > 0);
    QVERIFY(m_messages.isEmpty());
}

void tst_Promo::pictureText_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QByteArray>("bytes"); // what the digits are
    QTest::addColumn<bool>("picture");
    const QByteArray png = encoded(filled(QSize(8, 6), Qt::red), "PNG");
    const QString pngHex = bytesToHex(png);
    QTest::newRow("png") << pngHex << png << true;
    QTest::newRow("lower-case digits") << pngHex.toLower() << png << true;
    // A digit left over after the picture is one byte of its own; the picture still reads.
    QTest::newRow("odd length") << pngHex + u'7' << png + QByteArray(1, '\x07') << true;
    QTest::newRow("odd, three digits") << "ABC" << QByteArray("\xAB\x0C", 2) << false;
    QTest::newRow("not a picture") << "00112233" << QByteArray("\x00\x11\x22\x33", 4) << false;
    QTest::newRow("cut picture") << pngHex.left(60) << png.left(30) << false;
    QTest::newRow("empty") << "" << QByteArray() << false;
}

void tst_Promo::pictureText()
{
    QFETCH(QString, hex);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, picture);
    QCOMPARE(hexToBytes(hex).value_or(QByteArray("-")), bytes);
    QCOMPARE(!pictureBytesFromText(hex).isEmpty(), picture);
    QCOMPARE(!pictureFromText(hex).isNull(), picture);

    // Text that is not hexadecimal decodes to nothing, wherever the bad digit stands.
    QVERIFY(!hexToBytes(hex + QStringLiteral("G1")));
    QVERIFY(pictureBytesFromText(QStringLiteral("ZZ") + hex).isEmpty());
    QVERIFY(pictureFromText(hex.left(hex.size() / 2 * 2) + QStringLiteral("Xy")).isNull());
}

void tst_Promo::announcementRowsWithBrokenPictures()
{
    TestShell shell;
    QStringList searched;
    auto page = new AnnouncementsPage(shell, PromoActions(shell, [&searched](const QString &text) {
                                          searched << text;
                                      }));
    shell.placePage(TabPage::Announcements, page);
    const QString good = bytesToHex(encoded(filled(QSize(605, 405), Qt::blue), "JPEG"));
    page->showAnnouncements({screen("Kampanya", "#KAMPANYA# ", good),
                             screen("Bozuk", "FRENSA", QStringLiteral("ZZ") + good),
                             screen("Resim değil", "", QStringLiteral("0102030405")),
                             screen("Resimsiz", "#YENİ#", QString())});
    DataGrid *grid = page->grid();
    QCOMPARE(grid->rowCount(), 4);
    const DataSet *rows = grid->model()->dataSet();
    const int picture = rows->fieldIndex(QString::fromLatin1(AnnouncementsPage::PictureField));
    QVERIFY(!rows->isNull(0, picture));
    QVERIFY(!QImage::fromData(rows->blobAt(0, picture)).isNull());
    for (int r = 1; r < 4; ++r)
        QVERIFY2(rows->isNull(r, picture), qPrintable(QString::number(r)));

    // The list as designed: one picture column, tall rows, nothing to customise.
    QCOMPARE(grid->rowHeight(), 405);
    QCOMPARE(grid->visibleColumns(), QStringList{QStringLiteral("RESIM")});
    QVERIFY(grid->chooserColumns().isEmpty());

    // Actions by row: the trailing blank makes a search; a broken picture keeps its action.
    QVERIFY(grid->focusRow(0));
    QVERIFY(page->runFocusedAction());
    QVERIFY(grid->focusRow(1));
    QVERIFY(page->runFocusedAction());
    QCOMPARE(searched, (QStringList{QStringLiteral("#KAMPANYA# "), QStringLiteral("FRENSA")}));
    QVERIFY(grid->focusRow(2));
    QVERIFY(!page->runFocusedAction());
    QVERIFY(grid->focusRow(3));
    QVERIFY(page->runFocusedAction());
    QCOMPARE(shell.pageControl()->currentIndex(), int(TabPage::NewItems));

    // A second load replaces the rows.
    page->showAnnouncements({screen("Tek", "", good)});
    QCOMPARE(grid->rowCount(), 1);
}

void tst_Promo::announcementsTabLoadsFromServer()
{
    TestServer server;
    QVERIFY2(server.startDemo(), qPrintable(server.errors()));
    TestShell shell;
    server.connection().connectRetry = {1, 0, {}};
    shell.setConnection(&server.connection());
    auto page = new AnnouncementsPage(shell, PromoActions(shell, {}));
    shell.placePage(TabPage::Announcements, page);
    QSignalSpy finished(page->load(), &TabLoad::finished);
    page->reload();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(page->grid()->rowCount(), 4);
    const DataSet *rows = page->grid()->model()->dataSet();
    const int picture = rows->fieldIndex(QString::fromLatin1(AnnouncementsPage::PictureField));
    for (int r = 0; r < 4; ++r)
        QVERIFY(!rows->isNull(r, picture));
    QVERIFY(page->grid()->isEnabled());
    QVERIFY(m_messages.isEmpty());

    // Without a server: the rows stay and the failure is said once.
    server.stop();
    page->reload();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.last().first().toBool(), true);
    QCOMPARE(page->grid()->rowCount(), 4);
    QCOMPARE(m_messages.last().text,
             QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
}

void tst_Promo::balloonCaptions_data()
{
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("counts"); // as the tab draws them: 0 is no count
    QTest::addColumn<QString>("balancesTip");
    // The balances tab counts lines as the others do; the quantity is for its tooltip.
    QTest::newRow("balance lines counted")
        << QVariantList{0, 4, 12, 3, 7.0, 2}
        << QStringList{"0=Sepet", "4=Yeni Stoklar", "12=Kampanyalı", "2=Bakiyeler"}
        << QList<int>{0, 4, 12, 2} << "Teslim bekleyen miktar: 7";
    QTest::newRow("fractional quantity, lines counted")
        << QVariantList{2, 0, 0, 0, 2.5, 1}
        << QStringList{"2=Sepet", "0=Yeni Stoklar", "0=Kampanyalı", "1=Bakiyeler"}
        << QList<int>{2, 0, 0, 1} << "Teslim bekleyen miktar: 2,5";
    // Without the line count the tab shows no count rather than the quantity.
    QTest::newRow("no line count")
        << QVariantList{0, 4, 12, 3, 7.0}
        << QStringList{"0=Sepet", "4=Yeni Stoklar", "12=Kampanyalı", "Bakiyeler"}
        << QList<int>{0, 4, 12, 0} << "Teslim bekleyen miktar: 7";
    QTest::newRow("tiny fraction")
        << QVariantList{1, 1, 1, 1, 0.1 + 0.2, 1}
        << QStringList{"1=Sepet", "1=Yeni Stoklar", "1=Kampanyalı", "1=Bakiyeler"}
        << QList<int>{1, 1, 1, 1} << "Teslim bekleyen miktar: 0,3";
    QTest::newRow("short row") << QVariantList{5, 6} << QStringList{"5=Sepet", "6=Yeni Stoklar"}
                               << QList<int>{5, 6} << QString();
}

void tst_Promo::balloonCaptions()
{
    QFETCH(QVariantList, row);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, counts);
    QFETCH(QString, balancesTip);
    const QList<TabCount> got = Mervak::balloonCaptions(row);
    QStringList texts;
    QList<int> drawn;
    for (const TabCount &c : got) {
        texts << c.caption;
        drawn << splitTabCaption(c.caption).count;
    }
    QCOMPARE(texts, captions);
    QCOMPARE(drawn, counts);
    const QList<TabPage> pages = {TabPage::Basket, TabPage::NewItems, TabPage::CampaignItems,
                                  TabPage::Balances};
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].page, pages[i]);
        QCOMPARE(got[i].toolTip, got[i].page == TabPage::Balances ? balancesTip : QString());
    }
}

void tst_Promo::balloonsFromServer()
{
    TestServer server;
    QVERIFY2(server.startDemo(), qPrintable(server.errors()));
    server.connection().connectRetry = {1, 0, {}};
    const TSonucBilgisi session = server.session();
    QList<QList<TabCount>> handed;
    QVERIFY(loadBalloons(server.connection(), session,
                         [&handed](const QList<TabCount> &captions) { handed << captions; }));
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed.first().size(), 4);
    QVERIFY(handed.first().first().caption.endsWith(QStringLiteral("=Sepet")));
    const std::optional<int> adverts = fetchAdvertCount(server.connection());
    QCOMPARE(adverts, std::optional<int>(3));
    QCOMPARE(announcementsCaption(*adverts), QStringLiteral("3=Duyurular"));

    server.stop();
    QVERIFY(!fetchAdvertCount(server.connection()));
}

void tst_Promo::bannerSizeRules()
{
    QWidget window;
    auto upper = new QLabel(&window);
    upper->setFixedHeight(0);
    auto footer = new QWidget(&window);
    footer->setFixedHeight(NewsLineHeight);
    auto strip = new Marquee(footer);
    strip->hide();
    window.show();

    // An upper banner is shown at its own height; size 0 removes it again.
    QTemporaryDir dir;
    const QString pngFile = dir.filePath(QStringLiteral("upper.png"));
    QVERIFY(filled(QSize(300, 50), Qt::yellow).save(pngFile));
    BannerDownload upperPicture{true, 0, std::nullopt};
    // GIF bytes come from the server (Qt writes no GIF); a PNG is an animation Qt reads too.
    QFile f(pngFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    upperPicture.picture = f.readAll();
    upperPicture.announced = upperPicture.picture->size();
    QVERIFY(showUpperBanner(upper, upperPicture));
    QCOMPARE(upper->maximumHeight(), 50);
    QVERIFY(upper->movie());
    QVERIFY(!showUpperBanner(upper, BannerDownload{true, 0, std::nullopt}));
    QCOMPARE(upper->maximumHeight(), 0);
    QVERIFY(!upper->movie());
    // Not a picture: nothing changes.
    QVERIFY(!showUpperBanner(upper, BannerDownload{true, 4, QByteArray("abcd")}));
    QCOMPARE(upper->maximumHeight(), 0);

    // Lower: 10 bytes are ignored, a bitmap scrolls above the news line.
    const QByteArray ten(10, 'B');
    QVERIFY(!showLowerBanner(strip, footer, BannerDownload{true, 10, ten}));
    QVERIFY(strip->isHidden());
    QCOMPARE(footer->maximumHeight(), NewsLineHeight);
    const QByteArray bmp = encoded(filled(QSize(900, 36), Qt::darkBlue), "BMP");
    QVERIFY(showLowerBanner(strip, footer, BannerDownload{true, bmp.size(), bmp}));
    QVERIFY(strip->isVisible());
    QVERIFY(strip->isScrolling());
    QCOMPARE(strip->maximumHeight(), 36);
    QCOMPARE(footer->maximumHeight(), 36 + NewsLineHeight);
    // Size 0: the strip is the news line's alone.
    showLowerBanner(strip, footer, BannerDownload{true, 0, std::nullopt});
    QCOMPARE(footer->maximumHeight(), NewsLineHeight);
}

void tst_Promo::bannersFromServer()
{
    TestServer server;
    QVERIFY2(startSignedIn(server), qPrintable(server.errors()));
    QTemporaryDir dir;
    const QString upperFile = dir.filePath(QStringLiteral("upper.png"));
    QVERIFY(filled(QSize(400, 60), Qt::green).save(upperFile));
    QString output;
    QCOMPARE(admin(server.database(),
                   {QStringLiteral("banner-set"), QStringLiteral("upper"), upperFile}, &output),
             0);

    QLabel upper;
    const BannerDownload download = downloadBanner(server.connection(), Banner::Upper);
    QVERIFY(download.connected);
    QVERIFY(download.picture);
    QVERIFY(download.picture->startsWith("GIF89a")); // stored as a GIF
    QVERIFY(showUpperBanner(&upper, download));
    QCOMPARE(upper.maximumHeight(), 60);

    // No header banner: size 0, the place stays hidden.
    QLabel header;
    header.hide();
    const BannerDownload none = downloadBanner(server.connection(), Banner::Header);
    QCOMPARE(none.announced, 0);
    QVERIFY(!showHeaderBanner(&header, none));
    QVERIFY(header.isHidden());

    // The demo's header banner is an animated GIF, and it keeps animating once shown.
    TestServer demo;
    QVERIFY2(demo.startDemo(), qPrintable(demo.errors()));
    QWidget window;
    auto place = new QLabel(&window);
    place->hide();
    window.show();
    QVERIFY(showHeaderBanner(place, downloadBanner(demo.connection(), Banner::Header)));
    QVERIFY(place->isVisible());
    QMovie *movie = place->movie();
    QVERIFY(movie);
    QCOMPARE(movie->frameCount(), 3);
    QCOMPARE(movie->state(), QMovie::Running);
    QSignalSpy frames(movie, &QMovie::frameChanged);
    QVERIFY(frames.wait(10000));

    // Removed by the administration: size 0 again.
    QCOMPARE(admin(server.database(), {QStringLiteral("banner-remove"), QStringLiteral("upper")}),
             0);
    QVERIFY(!showUpperBanner(&upper, downloadBanner(server.connection(), Banner::Upper)));
    QCOMPARE(upper.maximumHeight(), 0);
}

void tst_Promo::newsLineMarkup_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("kept");
    QTest::newRow("simple markup")
        << "<b>A</b> <i>b</i> <u>c</u> <font color=\"red\" size=\"5\">d</font>"
        << "<b>A</b> <i>b</i> <u>c</u> <font color=\"red\" size=\"5\">d</font>";
    QTest::newRow("image") << "x<img src=\"file:///etc/passwd\">y"
                           << "xy";
    QTest::newRow("link is text") << "<a href=\"http://example.com\">site</a>"
                                  << "site";
    QTest::newRow("style and script dropped") << "<style>b{}</style><script>alert(1)</script>ok"
                                              << "ok";
    QTest::newRow("font attributes filtered")
        << "<font color=\"url(x)\" face=\"Arial\" style=\"background:url(a.png)\" "
           "size=\"3\">t</font>"
        << "<font size=\"3\">t</font>";
    QTest::newRow("line break is a gap") << "a<br/>b"
                                         << "a&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;b";
    QTest::newRow("lone angle") << "1 < 2 <b>3</b>"
                                << "1 &lt; 2 <b>3</b>";
    QTest::newRow("span with style") << "<span style=\"background-image:url(x.png)\">s</span>"
                                     << "s";
    QTest::newRow("entities stay") << "A &bull; B"
                                   << "A &bull; B";
}

void tst_Promo::newsLineMarkup()
{
    QFETCH(QString, html);
    QFETCH(QString, kept);
    QCOMPARE(Marquee::safeHtml(html), kept);
}

void tst_Promo::newsLineLoadsNoResource()
{
    // A picture that exists on this machine: the news line must not show it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.png"));
    QVERIFY(filled(QSize(200, 200), Qt::red).save(file));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    const QString url = QUrl::fromLocalFile(file).toString();
    const QPixmap withImage = Marquee::renderHtml(
        QStringLiteral("<b>Haber</b><img src=\"%1\"><img src=\"%2\">").arg(url, file), font,
        Qt::white);
    const QPixmap plain = Marquee::renderHtml(QStringLiteral("<b>Haber</b>"), font, Qt::white);
    QCOMPARE(withImage.size(), plain.size());
    QVERIFY(withImage.height() < 100);
    QCOMPARE(withImage.toImage(), plain.toImage());
}

void tst_Promo::marqueeMovesAndBlankTextHasNoItem()
{
    QWidget window;
    window.resize(400, 40);
    auto marquee = new Marquee(&window);
    marquee->setGeometry(0, 0, 400, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    showScrollingText(marquee, QStringLiteral("   "));
    QVERIFY(!marquee->hasItem());
    QVERIFY(marquee->isActive());
    QVERIFY(!marquee->isScrolling()); // nothing to move, nothing to tick

    showScrollingText(marquee, QStringLiteral("<b>Kampanya</b> başladı"));
    QVERIFY(marquee->hasItem());
    QVERIFY(marquee->isScrolling());
    const int start = marquee->itemPosition();
    QTRY_VERIFY(marquee->itemPosition() < start - 5);

    // Inactive: it stands still where it was.
    marquee->setActive(false);
    const int stopped = marquee->itemPosition();
    QTest::qWait(100);
    QCOMPARE(marquee->itemPosition(), stopped);
}

void tst_Promo::advertPaging()
{
    TestServer server;
    QVERIFY2(startSignedIn(server), qPrintable(server.errors()));
    QTemporaryDir dir;
    for (int i = 1; i <= 3; ++i) {
        const QString file = dir.filePath(QStringLiteral("advert%1.png").arg(i));
        QVERIFY(filled(QSize(600, 400), QColor::fromHsv(i * 80, 200, 200)).save(file));
        QCOMPARE(admin(server.database(),
                       {QStringLiteral("advert-add"), file, QStringLiteral("--title"),
                        QStringLiteral("Reklam %1").arg(i)}),
                 0);
    }

    QWidget owner;
    auto viewer = new AdvertViewer(&owner);
    QSignalSpy loaded(viewer, &AdvertViewer::pageLoaded);
    QSignalSpy finished(viewer, &QDialog::finished);
    viewer->Ac(server.connection());
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // The first page may have come while the window was being shown.
    QTRY_VERIFY2_WITH_TIMEOUT(!loaded.isEmpty(), qPrintable(server.errors()), 30000);
    QCOMPARE(viewer->count(), 3);
    QCOMPARE(viewer->position(), 1);
    QCOMPARE(findNamed<QLabel>(*viewer, u"advertPosition"_s)->text(), QStringLiteral("1 / 3"));
    QCOMPARE(findNamed<QLabel>(*viewer, u"advertTitle"_s)->text(), QStringLiteral("Reklam 1"));
    QVERIFY(!findNamed<QLabel>(*viewer, u"advertPicture"_s)->pixmap().isNull());

    // Before the first: nothing happens.
    QTest::keyClick(viewer, Qt::Key_Left);
    QVERIFY(!viewer->isLoading());
    QCOMPARE(viewer->position(), 1);

    // Right starts a load; further arrows wait for it instead of starting a second one.
    QTest::keyClick(viewer, Qt::Key_Right);
    QVERIFY(viewer->isLoading());
    QVERIFY(!findNamed<QToolButton>(*viewer, u"nextAdvert"_s)->isEnabled());
    QTest::keyClick(viewer, Qt::Key_Right);
    QTest::keyClick(viewer, Qt::Key_Left);
    QCOMPARE(viewer->position(), 2);
    QVERIFY2(loaded.wait(30000), qPrintable(server.errors()));
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(findNamed<QLabel>(*viewer, u"advertTitle"_s)->text(), QStringLiteral("Reklam 2"));
    QCOMPARE(findNamed<QLabel>(*viewer, u"advertPosition"_s)->text(), QStringLiteral("2 / 3"));
    QVERIFY(findNamed<QToolButton>(*viewer, u"nextAdvert"_s)->isEnabled());

    // The server now has one advert less: the bounds follow the latest count.
    QString list;
    QCOMPARE(admin(server.database(), {QStringLiteral("announcement-list")}, &list), 0);
    QCOMPARE(admin(server.database(), {QStringLiteral("announcement-remove"), QStringLiteral("3")}),
             0);
    QTest::mouseClick(findNamed<QToolButton>(*viewer, u"previousAdvert"_s), Qt::LeftButton);
    QVERIFY2(loaded.wait(30000), qPrintable(server.errors()));
    QCOMPARE(viewer->count(), 2);
    QCOMPARE(findNamed<QLabel>(*viewer, u"advertPosition"_s)->text(), QStringLiteral("1 / 2"));
    QTest::keyClick(viewer, Qt::Key_Right);
    QVERIFY2(loaded.wait(30000), qPrintable(server.errors()));
    QCOMPARE(viewer->position(), 2);
    QTest::keyClick(viewer, Qt::Key_Right);
    QVERIFY(!viewer->isLoading());
    QCOMPARE(viewer->position(), 2);
    QVERIFY(finished.isEmpty());

    // Enter closes without action; so does Escape.
    QTest::keyClick(viewer, Qt::Key_Return);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    viewer->show();
    QTest::keyClick(viewer, Qt::Key_Escape);
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.last().first().toInt(), int(QDialog::Rejected));
    QVERIFY(m_messages.isEmpty());
}

void tst_Promo::advertClick()
{
    TestServer server;
    QVERIFY2(startSignedIn(server), qPrintable(server.errors()));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("advert.png"));
    QVERIFY(filled(QSize(600, 400), Qt::red).save(file));
    QCOMPARE(admin(server.database(), {QStringLiteral("advert-add"), file,
                                       QStringLiteral("--title"), QStringLiteral("Bilgi")}),
             0);
    QCOMPARE(admin(server.database(),
                   {QStringLiteral("advert-add"), file, QStringLiteral("--title"),
                    QStringLiteral("Yeni"), QStringLiteral("--action"), QStringLiteral("#YENİ#")}),
             0);

    QWidget owner;
    auto viewer = new AdvertViewer(&owner);
    QSignalSpy loaded(viewer, &AdvertViewer::pageLoaded);
    QSignalSpy finished(viewer, &QDialog::finished);
    viewer->Ac(server.connection());
    viewer->show();
    QVERIFY2(loaded.wait(30000), qPrintable(server.errors()));
    // No action: the click closes without any.
    QTest::mouseClick(findNamed<QLabel>(*viewer, u"advertPicture"_s), Qt::LeftButton);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));

    viewer->show();
    QTest::keyClick(viewer, Qt::Key_Right);
    QVERIFY2(loaded.wait(30000), qPrintable(server.errors()));
    QCOMPARE(viewer->actionText(), QStringLiteral("#YENİ#"));
    QTest::mouseClick(findNamed<QLabel>(*viewer, u"advertPicture"_s), Qt::LeftButton);
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.last().first().toInt(), int(QDialog::Accepted));
}

void tst_Promo::advertZoom()
{
    TestServer server;
    QVERIFY2(startSignedIn(server), qPrintable(server.errors()));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.png"));
    QVERIFY(filled(QSize(1200, 800), Qt::blue).save(file));
    QCOMPARE(admin(server.database(), {QStringLiteral("advert-add"), file,
                                       QStringLiteral("--title"), QStringLiteral("Büyük")}),
             0);

    QWidget owner;
    auto viewer = new AdvertViewer(&owner);
    QSignalSpy loaded(viewer, &AdvertViewer::pageLoaded);
    QSignalSpy finished(viewer, &QDialog::finished);
    viewer->Ac(server.connection());
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // The first page may have come while the window was being shown.
    QTRY_VERIFY2_WITH_TIMEOUT(!loaded.isEmpty(), qPrintable(server.errors()), 30000);
    QCOMPARE(findNamed<QSlider>(*viewer, u"advertZoom"_s)->accessibleName(),
             QStringLiteral("Yakınlaştırma"));
    QCOMPARE(findNamed<QSlider>(*viewer, u"advertZoom"_s)->focusPolicy(), Qt::NoFocus);

    // A picture larger than the viewer is fitted at 100 %, keeping its shape.
    const QSize fitted = findNamed<QLabel>(*viewer, u"advertPicture"_s)->pixmap().size();
    auto near = [](QSize a, QSize b) {
        return qAbs(a.width() - b.width()) <= 1 && qAbs(a.height() - b.height()) <= 1;
    };
    QVERIFY(fitted.width() <= 606 && fitted.height() <= 400);
    QVERIFY(qAbs(fitted.width() * 2 - fitted.height() * 3) <= 3);

    findNamed<QSlider>(*viewer, u"advertZoom"_s)->setValue(200);
    QVERIFY(near(findNamed<QLabel>(*viewer, u"advertPicture"_s)->pixmap().size(), fitted * 2));
    // + and - step the zoom and do not close the viewer; the bar's ends hold.
    QTest::keyClick(viewer, Qt::Key_Minus);
    QCOMPARE(viewer->zoom(), 175);
    QTest::keyClick(viewer, Qt::Key_Plus);
    QCOMPARE(viewer->zoom(), 200);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(viewer, Qt::Key_Minus);
    QCOMPARE(viewer->zoom(), AdvertViewer::MinimumZoom);
    QVERIFY(near(findNamed<QLabel>(*viewer, u"advertPicture"_s)->pixmap().size(), fitted / 4));
    QVERIFY(finished.isEmpty());
    // The zoomed picture still chooses on a click.
    QTest::mouseClick(findNamed<QLabel>(*viewer, u"advertPicture"_s), Qt::LeftButton);
    QCOMPARE(finished.size(), 1);
}

QTEST_MAIN(tst_Promo)
#include "tst_promo.moc"
