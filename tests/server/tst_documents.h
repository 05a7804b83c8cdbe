// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QObject>

class TestDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gifRoundTrip_data();
    void gifRoundTrip();
    void bannersAreReadable();
    void longTablesContinueOnNewPages();
    void csvCells_data();
    void csvCells();
    void csvTableKeepsMultiLineCells();
    // A receipt shows no more of the card number than its last four digits.
    void receiptCardNumber_data();
    void receiptCardNumber();
};
