// SPDX-License-Identifier: LicenseRef-Mervak
// Rounding of amounts: the value rounded to places agrees with the digits shown for it,
// halves go away from zero on the value's 15 significant digits, and no negative zero.
#include "remote/displayformat.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <random>

using namespace Mervak;

class TestRounding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("binary just below a half") << 1.005 << 2 << 1.01;
        QTest::newRow("another") << 2.675 << 2 << 2.68;
        QTest::newRow("exact half") << 0.125 << 2 << 0.13;
        QTest::newRow("negative half") << -0.125 << 2 << -0.13;
        QTest::newRow("negative below a half") << -1.005 << 2 << -1.01;
        QTest::newRow("plain") << 412.4949 << 2 << 412.49;
        QTest::newRow("whole") << 2.5 << 0 << 3.0;
        QTest::newRow("nines carry") << 99.995 << 2 << 100.0;
        QTest::newRow("tiny") << 1e-20 << 2 << 0.0;
        QTest::newRow("large") << 123456789012.345 << 2 << 123456789012.35;
        QTest::newRow("huge") << 1e300 << 2 << 1e300;
    }

    void knownValues()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(roundDecimal(value, decimals), expected);
    }

    void noNegativeZero()
    {
        QVERIFY(!std::signbit(roundDecimal(-0.001, 2)));
        QVERIFY(!std::signbit(roundDecimal(-0.0, 2)));
    }

    // Prices, discounts and amounts as the server computes them: the rounded value shows
    // the same digits as the value formatted to two places.
    void agreesWithShownDigits()
    {
        std::mt19937_64 random(20261213);
        std::uniform_int_distribution<int> cents(0, 10000000);
        std::uniform_int_distribution<int> rate(0, 60);
        const QLocale c = QLocale::c();
        for (int i = 0; i < 200000; ++i) {
            const double price = cents(random) / 100.0;
            const double value = i % 2 ? price * (1.0 - rate(random) / 100.0) * 1.2
                                       : price * rate(random) / 1000.0;
            const double rounded = roundDecimal(value, 2);
            const QString shown = formatFloat(QStringLiteral("0.00"), value, c);
            if (QString::number(rounded, 'f', 2) != shown)
                QFAIL(qPrintable(QStringLiteral("%1 rounds to %2, shows as %3")
                                     .arg(value, 0, 'g', 17)
                                     .arg(rounded, 0, 'g', 17)
                                     .arg(shown)));
        }
    }
};

QTEST_GUILESS_MAIN(TestRounding)
#include "tst_rounding.moc"
