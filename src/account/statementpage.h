// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "account/runningbalance.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

class QAction;
class QDateEdit;
class QDialog;
class QMenu;
class QPushButton;

namespace Mervak {

class CollectionDetailDialog;
struct PdfHeading;
class DataGrid;
class DataSet;
class InvoiceDetailDialog;
class ShellWindow;
class TabLoad;

/*!
    The "Cari Ekstre" page: the movements of the customer's account over a period ("Başlangıç"
    to "Bitiş", by default the last twelve months) in the server's order, framed by the
    balance carried into the period and the balance at its end, with the running balance and
    its marker computed here; loaded in the background each time the tab is shown or "Göster"
    is pressed. "Hareket İncele" and the double-click open the invoice or the collection
    behind a movement. "Excel Kaydet" and "Ekstre PDF" save the statement as shown.
*/
class StatementPage : public QWidget
{
    Q_OBJECT

public:
    explicit StatementPage(ShellWindow &shell, QWidget *parent = nullptr);

    TabLoad *load() const { return m_load; }
    // The statement as last loaded; the page owns it.
    DataSet *data() const { return m_statement; }
    // The period of the statement shown, and its balances (valid after a load).
    QDate shownStart() const { return m_shownStart; }
    QDate shownEnd() const { return m_shownEnd; }
    PeriodBalances balances() const { return m_balances; }

    // The tab is shown: reload the statement.
    void showPage();
    // "Göster": loads the period of the date edits; a period that ends before it starts is
    // refused with a message and nothing is sent. False when refused.
    bool showPeriod();
    // "Excel Kaydet" and "Ekstre PDF": to \a file, or to a name asked for when empty. True
    // when written.
    bool saveExcel(const QString &file = QString());
    bool savePdf(const QString &file = QString());
    // The head of the PDF: title, customer and period.
    PdfHeading pdfHeading() const;
    // "Hareket İncele": the detail of the focused line's document, if it has one.
    void inspectMovement();
    // The details by the document's id; loaded in the background, then shown.
    void showInvoiceDetail(int idno);
    void showCollectionDetail(int idno);

Q_SIGNALS:
    void loaded(bool failed);
    // A filled detail dialog right before it is shown (for tests and screenshots). It frees
    // itself when closed.
    void invoiceAboutToShow(Mervak::InvoiceDetailDialog *dialog);
    void collectionAboutToShow(Mervak::CollectionDetailDialog *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataSet *statement() const { return m_statement; }
    QWidget *buildPeriodBar();
    void finishLoad();
    void layoutColumns();

    ShellWindow &m_shell;
    DataSet *m_statement = nullptr;
    DataGrid *m_grid = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_inspectAction = nullptr;
    TabLoad *m_load = nullptr;
    QPointer<QDialog> m_openingDetail; // loading, not shown yet
    QDateEdit *m_startEdit = nullptr;
    QDateEdit *m_endEdit = nullptr;
    QPushButton *m_showButton = nullptr;
    QPushButton *m_excelButton = nullptr;
    QPushButton *m_pdfButton = nullptr;
    QDate m_shownStart;
    QDate m_shownEnd;
    PeriodBalances m_balances;
};

} // namespace Mervak
