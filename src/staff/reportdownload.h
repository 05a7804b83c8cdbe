// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDate>
#include <QString>

#include <functional>

class QObject;

namespace Mervak {

class ServerConnection;

// The reports the server makes as PDF files.
enum class PdfReport { Customer = 6, SalesTable = 7 };

// What one PDF report request sends besides the report number.
struct ReportRequest
{
    PdfReport report = PdfReport::Customer;
    int userNo = 0; // the signed-in user's Sirano
    int customerNo = 0;
    QString representative;
    QDate from;
    QDate to;
};

/*!
    Where a report is kept: "rapor", the report number, "_" and the customer number
    ("rapor6_4.pdf"), in the user's documents folder. Each report of each customer has a file
    of its own; asked again, it replaces its own earlier file only.
*/
QString reportFilePath(PdfReport report, int customerNo);

/*!
    Asks the server for the report on a worker, keeps it under reportFilePath and opens it in
    the desktop's PDF viewer. An earlier file of that name is replaced only by a report that
    arrived whole. \a done runs on the user-interface thread with the path of the opened
    file, or an empty text when nothing came (an empty report or a failure, the latter told
    as the staff windows tell them); it is dropped when \a context is gone.
*/
void downloadReport(ServerConnection &connection, const ReportRequest &request, QObject *context,
                    std::function<void(const QString &openedPath)> done = {});

} // namespace Mervak
