// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace Mervak {

/*!
    "Tarih Seç": the date, or the two dates of a period, a report is asked for. Both start at
    today; "Seç" accepts, the close box cancels.
*/
class DateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DateDialog(QWidget *parent = nullptr);

    // Single-date reports show the first date only.
    void setSingleDate(bool single);
    bool isSingleDate() const { return m_single; }
    QDate firstDate() const;
    // The second date; the first one for a single-date report.
    QDate secondDate() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDateEdit *m_first = nullptr;
    QDateEdit *m_second = nullptr;
    QLabel *m_secondLabel = nullptr;
    QPushButton *m_choose = nullptr;
    bool m_single = false;
};

} // namespace Mervak
