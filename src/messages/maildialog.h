// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Mervak {

class ServerConnection;
class TSonucBilgisi;

/*!
    "Mail Gönder": a subject and a message to the distributor, sent in the name of the
    customer registered for this computer. The dialog keeps its own copy of the session; each
    send takes its own clone of \a connection, which must outlive the dialog. A send runs in the background; meanwhile
    "Gönder" is disabled and "Kapat" does nothing. The dialog keeps its contents after a
    send, so the user can send again.
*/
class MailDialog : public QDialog
{
    Q_OBJECT

public:
    MailDialog(const ServerConnection &connection, const TSonucBilgisi &session,
               QWidget *parent = nullptr);
    ~MailDialog() override;

    bool isSending() const { return m_sending; }

    // For the opener after the dialog closed: frees it now, or, while a send runs, once the
    // send's completion step has run (the send needs the dialog and its connection).
    void releaseWhenIdle();

    // The body as the server receives it: the lines of the memo in comma-text form.
    QString bodyText() const;

Q_SIGNALS:
    // After the completion step of a send, its message shown.
    void sendFinished(bool sent);

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool checkFields();
    void send();

    // Cloned for each send, whose worker then outlives the dialog if its owner frees it.
    const ServerConnection &m_connection;
    std::unique_ptr<TSonucBilgisi> m_session;
    QLineEdit *m_subjectEdit = nullptr;
    QPlainTextEdit *m_bodyEdit = nullptr;
    QPushButton *m_sendButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    bool m_sending = false;
    bool m_closingByFrame = false;
    bool m_releaseWhenIdle = false;
};

} // namespace Mervak
