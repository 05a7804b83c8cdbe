// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "remote/sessionrecords.h"
#include "staff/reportdownload.h"

#include <QDialog>
#include <QHash>
#include <QPushButton>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QVBoxLayout;

namespace Mervak {

class DataGrid;
class DataSet;
class DateDialog;
class GridRow;
class OrderBalancesWindow;
class ServerConnection;
class ServerMethodsClient;
class ShellWindow;

/*!
    A button of the customer selection that lists the customers of one state: a short title
    and, as its caption, the number the server counted.
*/
class StateButton : public QPushButton
{
    Q_OBJECT

public:
    StateButton(const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

/*!
    "Cari Seçimi": a sales representative finds the customer to work for by text or by what
    waits for the customer (basket, orders by state), sees the customer's particulars and
    balance, and takes the customer for the whole client. From the list's popup the
    customer's open balances and the PDF reports open.

    The window works on the main window's connection and session record themselves;
    choosing a customer writes into the session record. "Vazgeç" and the close box close it
    without a choice and leave the session record as it was.
*/
class CustomerSelectionWindow : public QDialog
{
    Q_OBJECT

public:
    // The lists by state, with the codes the server knows them by.
    enum State {
        InBasket = 1,
        Received = 2,
        Approved = 3,
        Seen = 4,
        PartlyPrepared = 5,
        Prepared = 6,
        Shipped = 7
    };

    CustomerSelectionWindow(ShellWindow &shell, QWidget *parent = nullptr);
    ~CustomerSelectionWindow() override;

    // The counts on the buttons, written once before the window is shown.
    void writeBasketCount();
    void writeStateCounts();

    // The search as typed, as it is sent: the dotless ı as i, without surrounding blanks.
    static QString searchTextToSend(const QString &typed);
    void searchCustomers();
    void listAllCustomers();
    void listCustomers(int state);
    // Takes the focused customer for the session and closes with the OK result.
    void chooseCustomer();
    void showBalances();
    void showCustomerSummary();
    void showSalesTable();
    void showReceivables();

    bool isLoading() const { return m_loadsRunning > 0; }
    // What the last report request sent.
    const ReportRequest &lastReportRequest() const { return m_lastReport; }
    DataSet *customers() const { return m_customers.get(); }
    // The seven state buttons by state code (1 to 7).
    StateButton *stateButton(int state) const;
    QString detailText(const QString &name) const;

Q_SIGNALS:
    // A list has been loaded (true) or its call failed (false).
    void customersLoaded(bool loaded);
    // The windows and dialogs opened from the list, right before they are shown.
    void balancesAboutToShow(Mervak::OrderBalancesWindow *window);
    void dateDialogAboutToShow(Mervak::DateDialog *dialog);
    // A report request has ended: the path of the opened file, or empty when none came.
    void reportFinished(const QString &openedPath);

protected:
    void showEvent(QShowEvent *event) override;

private:
    using Fill = std::function<void(ServerMethodsClient &, SessionCopy &, DataSet &)>;
    // The regions of the window, top to bottom.
    void buildSearchPanel(QVBoxLayout *layout);
    void buildButtons(QWidget *panel);
    void buildListAndDetails(QVBoxLayout *layout);
    QWidget *buildDetails();
    void buildDialogButtons(QVBoxLayout *layout);
    void buildMenu();
    void connectSignals();
    void loadCustomers(Fill fill, std::function<void()> after = {});
    void showDetails(const GridRow &row);
    void requestReport(int report, int customerNo, const QString &representative, bool singleDate);
    void searchEditKey();

    ShellWindow &m_shell;
    std::unique_ptr<DataSet> m_customers;
    TTusSonuclari m_counts;
    ReportRequest m_lastReport;
    int m_request = 0; // only the newest list is shown
    int m_loadsRunning = 0;
    std::array<StateButton *, 7> m_stateButtons{};
    QLineEdit *m_searchEdit = nullptr;
    DataGrid *m_grid = nullptr;
    QGroupBox *m_details = nullptr;
    QLabel *m_detailsHint = nullptr;
    QHash<QString, QLabel *> m_detailLabels;
    QPushButton *m_chooseButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_summaryAction = nullptr;
    QAction *m_balancesAction = nullptr;
    QAction *m_salesTableAction = nullptr;
    QAction *m_receivablesAction = nullptr;
};

/*!
    Runs the customer selection for the signed-in representative, modally over \a parent;
    true when a customer was chosen (the session record then names it). False leaves the
    decision to the caller: at sign-in no customer means the end of the program, from
    "Başka Cari Seç" the session goes on with its customer.
*/
bool runCustomerSelection(ShellWindow &shell, QWidget *parent);

} // namespace Mervak
