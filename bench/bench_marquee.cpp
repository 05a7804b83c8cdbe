// SPDX-License-Identifier: LicenseRef-Mervak
// What the scrolling news line costs: the demo's news line and a lower banner scrolling in a
// window as wide as the main window's design, for a number of seconds, against the same
// window standing still. Prints the CPU time of the process, the repaints and the CPU share.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_marquee [seconds]
#include "promo/banners.h"
#include "promo/marquee.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>

using namespace Mervak;

namespace {

// Counts paint events on the widgets it watches. Returning false lets each paint still reach its
// widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// CPU time of all threads of the process, in seconds.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Run
{
    double cpu = 0;
    double wall = 0;
    int paints = 0;
};

// Each call builds its own window with the banner above the news line, and both are counted. Only
// the active flag differs between the two calls.
Run runFor(int seconds, bool scrolling)
{
    QWidget window;
    window.resize(1350, 76);
    auto layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto banner = new Marquee(&window);
    // The banner picture is 1800 px wide, wider than the 1350 px window.
    QImage bitmap(1800, 36, QImage::Format_RGB32);
    bitmap.fill(QColor(30, 40, 110));
    {
        // The painter is ended at the close of this scope, before the image is turned into a
        // pixmap.
        QPainter p(&bitmap);
        p.setPen(Qt::yellow);
        p.drawText(bitmap.rect(), Qt::AlignCenter,
                   QStringLiteral("Siparişleriniz 16:00'ya kadar aynı gün kargoda"));
    }
    banner->setPixmap(QPixmap::fromImage(bitmap));
    banner->setFixedHeight(36);
    auto news = new Marquee(&window);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    news->setFont(font);
    news->setColours(QColor(0x4a, 0x24, 0x66), QColor(0x35, 0x18, 0x50), Qt::white);
    news->setFixedHeight(NewsLineHeight);
    showScrollingText(
        news, QStringLiteral(
                  "<b>MERVAK OTOMOTİV YEDEK PARÇA A.Ş.</b> &nbsp;&bull;&nbsp; Kampanyalı ürünlerde "
                  "<font color=\"red\"><b>%27'ye varan indirim</b></font> &nbsp;&bull;&nbsp; "
                  "<b>158</b> yeni ürün <i>Yeni Stoklar</i> sekmesinde &nbsp;&bull;&nbsp; Saat "
                  "16:00'ya kadar verilen siparişler aynı gün kargoda"));
    layout->addWidget(banner);
    layout->addWidget(news);
    PaintCounter counter;
    banner->installEventFilter(&counter);
    news->installEventFilter(&counter);
    window.show();
    banner->setActive(scrolling);
    news->setActive(scrolling);
    // Lets the paints caused by showing the window happen now, so the reset below leaves them out.
    QCoreApplication::processEvents();

    // Counting starts from here, together with the CPU and wall clocks.
    counter.paints = 0;
    const double cpu0 = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // The timer ends exec after the given number of seconds. Wall time is measured because the
    // timer can fire late.
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    return Run{processCpuSeconds() - cpu0, wall.elapsed() / 1000.0, counter.paints};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // atoi returns 0 for text that is not a number, and qMax raises that to 1. Without an argument
    // the run lasts 10 seconds.
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 10;
    // The still run goes first. Each run builds and destroys its own window.
    const Run idle = runFor(seconds, false);
    const Run moving = runFor(seconds, true);
    // Only the CPU above the still window is charged to scrolling. With idle 0.05 s, moving 0.35 s
    // over 10 s and 600 repaints, the result is 3.00 % of a core and 0.500 ms per repaint.
    const double extra = moving.cpu - idle.cpu;
    std::printf("platform %s, window 1350 px, news line and lower banner, %d s each\n",
                qPrintable(QGuiApplication::platformName()), seconds);
    std::printf("standing still: CPU %.3f s in %.2f s, %d repaints\n", idle.cpu, idle.wall,
                idle.paints);
    std::printf("scrolling:      CPU %.3f s in %.2f s, %d repaints (%.1f a second)\n", moving.cpu,
                moving.wall, moving.paints, moving.paints / moving.wall);
    std::printf("scrolling costs %.2f %% of one core (%.3f ms of CPU a repaint)\n",
                100.0 * extra / moving.wall, moving.paints ? 1000.0 * extra / moving.paints : 0.0);
    return 0;
}
