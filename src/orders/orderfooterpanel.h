// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "orders/ordertotals.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace Mervak {

class TSiparisDipAyrinti;

/*!
    The lower part of the order detail and the balances window: the order's facts
    ("Sipariş Bilgileri"), both sides' messages and the totals ("Tutar").
*/
class OrderFooterPanel : public QWidget
{
    Q_OBJECT

public:
    explicit OrderFooterPanel(QWidget *parent = nullptr);

    // The seller note goes under the distributor's note, after a separator line, only when
    // it is not blank; the balances window leaves it out.
    void showFooter(const TSiparisDipAyrinti &footer, bool withSellerNote);
    void showTotals(const OrderTotals &totals);
    /*!
        The messages, which scroll, are as high as the order's facts and totals beside them,
        so that the grid above keeps the room; in full view at least four lines, in compact
        view as low as those.
    */
    void setCompact(bool on);
    bool isCompact() const { return m_compact; }

private:
    bool m_compact = false;
    QLabel *m_stateLabel = nullptr;
    QLabel *m_deliveryLabel = nullptr;
    QLabel *m_cargoTypeLabel = nullptr;
    QLabel *m_cargoLabel = nullptr;
    QLabel *m_placedByLabel = nullptr;
    QPlainTextEdit *m_yourMessageEdit = nullptr;
    QPlainTextEdit *m_theirNoteEdit = nullptr;
    QLabel *m_grossLabel = nullptr;
    QLabel *m_discountLabel = nullptr;
    QLabel *m_netLabel = nullptr;
    QLabel *m_taxLabel = nullptr;
    QLabel *m_grandLabel = nullptr;
};

} // namespace Mervak
