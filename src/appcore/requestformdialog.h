// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>

class QPushButton;

namespace Mervak {

class WebBrowser;

/*!
    The distributor's request form in a window of its own: the browser above a strip
    with "Kapat". The login shows it to a computer the server does not know yet.
*/
class RequestFormDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RequestFormDialog(QWidget *parent = nullptr);

    WebBrowser *browser() const { return m_browser; }

    // The request page for this computer: webBase + "formmailgonder.aspx?carino=0&kullanici=
    // &id=" + the computer ID, as it is (the browser encodes the blank).
    static QString requestAddress(const QString &webBase, const QString &computerId);

private:
    WebBrowser *m_browser = nullptr;
    QPushButton *m_closeButton = nullptr;
};

} // namespace Mervak
