// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QDialog;
class QMenu;

namespace Mervak {

class CollectionDetailDialog;
class DataGrid;
class DataSet;
class InvoiceDetailDialog;
class ShellWindow;
class TabLoad;

/*!
    The "Cari Ekstre" page: every movement of the customer's account in the server's order,
    with the running balance and its marker computed here, loaded in the background each
    time the tab is shown. "Hareket İncele" and the double-click open the invoice or the
    collection behind a line.
*/
class StatementPage : public QWidget
{
    Q_OBJECT

public:
    explicit StatementPage(ShellWindow &shell, QWidget *parent = nullptr);

    DataGrid *statementGrid() const { return m_grid; }
    QMenu *statementMenu() const { return m_menu; }
    QAction *inspectAction() const { return m_inspectAction; }
    TabLoad *load() const { return m_load; }
    // The statement as last loaded; the page owns it.
    DataSet *data() const { return m_statement; }

    // The tab is shown: reload the statement.
    void showPage();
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

private:
    DataSet *statement() const { return m_statement; }
    void finishLoad();
    void layoutColumns();

    ShellWindow &m_shell;
    DataSet *m_statement = nullptr;
    DataGrid *m_grid = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_inspectAction = nullptr;
    TabLoad *m_load = nullptr;
    QPointer<QDialog> m_openingDetail; // loading, not shown yet
};

} // namespace Mervak
