// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "appcore/tabload.h"
#include "catalogue/basketlink.h"
#include "orders/baskettotals.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace Mervak {

class DataGrid;
class DataSet;
class ItemEntry;
class ShellWindow;
class OrderConfirmationDialog;
class QuickOrderDialog;
struct ColumnSwitch;
class GridRow;

/*!
    The basket page: the basket held on the server, its tick marks (saved line by line), the
    totals of the ticked lines, the overdue-balance warning, changing and deleting lines, the
    Excel export and "Gönder", which sends the ticked lines as an order.
*/
class BasketPage : public QWidget, public BasketLink
{
    Q_OBJECT

public:
    static constexpr int WideWindowWidth = 1153;

    BasketPage(ShellWindow &shell, ItemEntry &itemEntry, QWidget *parent = nullptr);
    ~BasketPage() override;

    void applyColumnSwitches(const QList<ColumnSwitch> &switches);
    // The basket as last loaded; the page owns it. Others wait for it through BasketLink.
    DataSet *data() const { return m_basket; }

    // --- BasketLink
    void whenBasketSettled(QObject *context, std::function<void(DataSet *basket)> then) override;
    void loadBasket(QObject *context, std::function<void(bool loaded)> then = {}) override;

    // The tab is shown: reload the basket and look for an overdue balance.
    void refresh();
    // Starts a reload in the background without waiting for it.
    void startBasketLoad();
    BasketTotals computeBasketTotals();
    void layoutBasketColumns();

    // How a tick mark fared on the server.
    enum class SelectionSaved { Saved, Refused, NoConnection };
    SelectionSaved saveLineSelection(int lineNo, int selected);
    // The overdue-balance check on a thread of its own; the text lands in the warning label.
    void checkOverdueBalance();

    void editFocusedLine();   // "Satır Değiştir", double-click, Enter
    void deleteFocusedLine(); // "Satır Sil"
    void deleteAllLines();    // "Hepsini Sil"
    // "Hepsini Seç" / "Seçimleri Kaldır": the marks go to the server line by line on a
    // worker while the busy indicator turns; the basket is reloaded once at the end.
    void selectAll();
    void clearSelection();
    bool isSavingSelections() const { return m_savingSelections; }
    void exportToExcel(); // "Excel Kaydet"
    void sendOrder();     // "Gönder"
    /*!
        "Gönder" from the keyboard, anywhere in the main window (Ctrl+Enter; the window holds
        the action and lists it in its menu): shows the basket tab, which reloads the basket,
        and opens the confirmation once the basket shown is the server's.
    */
    void sendOrderWhenSettled();
    QAction *sendOrderAction() const { return m_sendOrderAction; }
    // "Hızlı Sipariş": the quick order window, modal to the main window, without waiting for
    // it; the open one when it is already there.
    QuickOrderDialog *openQuickOrder();

    // Sends the ticked lines as an order: the number the server gave it (0 when the server
    // did not say), or nothing when no order was stored.
    std::optional<int> submitOrder(int teslim, int kargo, int kargoFirma, const QString &aciklama);

    // Ticks or unticks one line, saves it and updates the totals.
    void setLineSelection(int lineNo, int selected);

Q_SIGNALS:
    void basketLoaded(bool failed);
    void warningChecked();
    // "Hepsini Seç" or "Seçimleri Kaldır" has ended, the basket reloaded.
    void selectionsSaved();
    // The confirmation dialog, filled, right before it is shown (for tests and screenshots).
    void confirmationAboutToShow(Mervak::OrderConfirmationDialog *dialog);

private:
    // The regions of the page, top to bottom, and what ties them together.
    void buildGrid(QVBoxLayout *layout);
    void buildSelectionBar(QVBoxLayout *layout);
    void buildTotalsBar(QVBoxLayout *layout);
    void setUpKeyboard();
    void buildMenu();
    void connectSignals();
    void buildLoad();

    DataSet *basket() const { return m_basket; }
    bool isSettled() const;
    void runSettledWaiters();
    void setActionsEnabled(bool on);
    void setAllSelections(int selected);
    void selectionFailed(SelectionSaved how);
    bool isSelectColumn(const GridRow &row) const;

    ShellWindow &m_shell;
    ItemEntry &m_itemEntry;
    DataSet *m_basket = nullptr;
    DataGrid *m_basketGrid = nullptr;
    QMenu *m_basketMenu = nullptr;
    QAction *m_editLineAction = nullptr;
    QAction *m_deleteLineAction = nullptr;
    QAction *m_deleteAllAction = nullptr;
    QPushButton *m_selectAllButton = nullptr;
    QPushButton *m_clearSelectionButton = nullptr;
    QPushButton *m_quickOrderButton = nullptr;
    QPointer<QuickOrderDialog> m_quickOrder;
    QLabel *m_overdueWarningLabel = nullptr;
    QGroupBox *m_totalsGroup = nullptr;
    QLabel *m_grossTotalLabel = nullptr;
    QLabel *m_discountLabel = nullptr;
    QLabel *m_checkedLinesLabel = nullptr;
    QLabel *m_subtotalLabel = nullptr;
    QLabel *m_taxLabel = nullptr;
    QLabel *m_grandTotalLabel = nullptr;
    QPushButton *m_sendButton = nullptr;
    QPushButton *m_excelButton = nullptr;
    QAction *m_sendOrderAction = nullptr;
    bool m_sendPending = false;
    TabLoad *m_load = nullptr;
    bool m_lastLoadOk = false;
    bool m_savingSelections = false;
    // Continuations waiting for the basket to settle, each with the guard of its context.
    struct SettledWaiter
    {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void()> run;
    };
    QList<SettledWaiter> m_settledWaiters;
    int m_warningRun = 0;
};

} // namespace Mervak
