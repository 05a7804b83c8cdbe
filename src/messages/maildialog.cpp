// SPDX-License-Identifier: LicenseRef-Mervak
#include "messages/maildialog.h"

#include "appcore/backgroundload.h"
#include "common/messagedialog.h"
#include "common/remotecall.h"
#include "messages/commatext.h"
#include "messages/sendpanel.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "remote/stockrecords.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace Mervak {

namespace {

// Shown after a send; the CRLF puts the failure message on two lines.
const QString SentMessage = QStringLiteral("Mail Gönderildi !");
const QString FailedMessage = QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !");

// The send's inputs, read on the dialog's thread in send() and copied into the background lambda,
// so the worker never reads the widgets.
struct MailText
{
    QString computerId;
    QString subject;
    QString body;
};

// The background work of a send: the customer registered for this computer, then the mail
// in its name. True when the mail reached the server.
bool sendMail(ServerConnection &connection, const MailText &mail)
{
    // Any exception from the lookup or the send is swallowed and reported as not sent.
    try {
        bool sent = false;
        // The result needs both flags. The call must report a connection, and the lambda must
        // reach its end. A computer the server knows no customer for therefore gives false and the
        // failure message.
        const bool connected = RemoteCall::run(
            connection, nullptr, 1,
            [&](ServerMethodsClient &client, SessionCopy &) {
                const std::unique_ptr<TMobilCariBilgisi> customer
                    = client.MobilCariBilgisiGetir(0, mail.computerId);
                // A computer without a customer has nobody to send in the name of.
                if (!customer)
                    return;
                // A plain mail carries no password: that field is for a change request.
                client.MailGonserCariNormal(mail.computerId, mail.subject, customer->CARIADI(),
                                            customer->ADRES1(), customer->ADRES2(),
                                            customer->ILCE(), customer->SEHIR(), customer->TEL1(),
                                            customer->FAX1(), customer->VERGIDAIRESI(),
                                            customer->VERGINO(), customer->YETKILI(),
                                            customer->KULLANICIADI(), QString(), customer->MAIL(),
                                            QString(), mail.body);
                // Reached only when a customer was found and MailGonserCariNormal returned without
                // throwing.
                sent = true;
            },
            RemoteCall::Use::Itself);
        return connected && sent;
    } catch (...) {
        return false;
    }
}

} // namespace

// The session is copied with copyFrom into a copy the dialog owns; the connection is only held by
// reference.
MailDialog::MailDialog(const ServerConnection &connection, const TSonucBilgisi &session,
                       QWidget *parent)
    : QDialog(parent)
    , m_connection(connection)
    , m_session(std::make_unique<TSonucBilgisi>())
{
    m_session->copyFrom(session);
    setObjectName(QStringLiteral("mailDialog"));
    setWindowTitle(QStringLiteral("Mail Gönder"));
    setAccessibleName(windowTitle());
    setDialogFrame(this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    auto grid = new QGridLayout;
    grid->setContentsMargins(12, 0, 12, 4);
    grid->setHorizontalSpacing(8);
    auto subjectLabel = new QLabel(QStringLiteral("&Konu:"), this);
    m_subjectEdit = new QLineEdit(this);
    m_subjectEdit->setObjectName(QStringLiteral("subjectEdit"));
    m_subjectEdit->setAccessibleName(QStringLiteral("Konu"));
    subjectLabel->setBuddy(m_subjectEdit);
    auto bodyLabel = new QLabel(QStringLiteral("&Mail:"), this);
    m_bodyEdit = new QPlainTextEdit(this);
    m_bodyEdit->setObjectName(QStringLiteral("bodyEdit"));
    m_bodyEdit->setAccessibleName(QStringLiteral("Mail"));
    // Wrapped at the edge as it is typed; the text sent keeps only the breaks the user typed.
    m_bodyEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_bodyEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_bodyEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_bodyEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the memo for the buttons, as in every other field.
    m_bodyEdit->setTabChangesFocus(true);
    m_bodyEdit->setMinimumSize(textSize(m_bodyEdit, 60, 12));
    bodyLabel->setBuddy(m_bodyEdit);
    grid->addWidget(subjectLabel, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_subjectEdit, 0, 1);
    grid->addWidget(bodyLabel, 1, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(m_bodyEdit, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    layout->addLayout(grid, 1);

    // createSendPanel supplies the panel and its two buttons; the dialog keeps the button pointers
    // so it can disable "Gönder" during a send.
    const SendPanel buttons = createSendPanel(this);
    m_sendButton = buttons.send;
    m_closeButton = buttons.close;
    layout->addWidget(buttons.panel);

    setTabOrder(m_subjectEdit, m_bodyEdit);
    setTabOrder(m_bodyEdit, m_sendButton);
    setTabOrder(m_sendButton, m_closeButton);
    // send() itself also refuses to start while m_sending is set.
    connect(m_sendButton, &QPushButton::clicked, this, [this] { runGuarded([this] { send(); }); });
    // "Kapat" is ignored while "Gönder" is disabled, that is while a send runs; Escape and the
    // frame's close box go through reject().
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        if (m_sendButton->isEnabled())
            QDialog::reject();
    });
    m_subjectEdit->setFocus();
    fitToScreen(this, textSize(this, 112, 35));
}

MailDialog::~MailDialog() = default;

// The send's completion step uses this dialog, so while a send runs, deletion is deferred to the
// end of that step via m_releaseWhenIdle.
void MailDialog::releaseWhenIdle()
{
    if (m_sending)
        m_releaseWhenIdle = true;
    else
        deleteLater();
}

QString MailDialog::bodyText() const
{
    // toPlainText separates blocks with '\n', so each memo line is one element. The lines `a,b`
    // and `c` give `"a,b",c`. An empty memo splits into one empty line and gives `""`.
    return toCommaText(m_bodyEdit->toPlainText().split(u'\n'));
}

void MailDialog::reject()
{
    // Escape counts as "Kapat"; the frame's close box closes the window even during a send.
    if (m_sending && !m_closingByFrame)
        return;
    QDialog::reject();
}

void MailDialog::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent calls reject(), so the flag tells reject() that this close came from the
    // frame and must go through even during a send. It is cleared afterwards, so a later Escape is
    // refused again.
    m_closingByFrame = true;
    QDialog::closeEvent(event);
    m_closingByFrame = false;
}

// On failure the offending field is selected and focused, so the user can type over it at once.
bool MailDialog::checkFields()
{
    // The subject field is checked first and its message names it "Başlık".
    if (m_subjectEdit->text().trimmed().isEmpty()) {
        m_subjectEdit->selectAll();
        m_subjectEdit->setFocus();
        showMessageDialog(QStringLiteral("Lütfen Başlık Giriniz !"), MessageWarning, OkButtonOnly,
                          ButtonOk);
        return false;
    }
    // A body of only blanks or line breaks counts as empty.
    if (m_bodyEdit->toPlainText().trimmed().isEmpty()) {
        m_bodyEdit->selectAll();
        m_bodyEdit->setFocus();
        showMessageDialog(QStringLiteral("Lütfen Konu Giriniz !"), MessageWarning, OkButtonOnly,
                          ButtonOk);
        return false;
    }
    return true;
}

void MailDialog::send()
{
    // Guarding on m_sending keeps a second click from starting a second send before the first
    // completes.
    if (m_sending || !checkFields())
        return;
    m_sending = true;
    m_sendButton->setEnabled(false);
    // The fields are read now; edits made while the send runs do not change the mail in flight.
    MailText mail;
    mail.computerId = m_session->BILGISAYARID();
    mail.subject = m_subjectEdit->text();
    mail.body = bodyText();
    // The first lambda is the background work and gets the mail by value; the second receives its
    // result and uses the dialog's members.
    loadInBackground(
        CallSource(&m_connection), this,
        [mail](const BackgroundCall &call) { return sendMail(call.connection, mail); },
        [this](std::optional<bool> result) {
            // sendMail catches everything: no result reads as not sent.
            const bool sent = result.value_or(false);
            if (sent)
                showMessageDialog(SentMessage, MessageInformation, OkButtonOnly, ButtonOk);
            else
                showMessageDialog(FailedMessage, MessageError, OkButtonOnly, ButtonOk);
            // m_sending is cleared and "Gönder" re-enabled before sendFinished is emitted, so a
            // handler sees isSending() false.
            m_sending = false;
            m_sendButton->setEnabled(true);
            Q_EMIT sendFinished(sent);
            // If releaseWhenIdle() was called during the send, the deferred deletion happens here,
            // after the last use of the members.
            if (m_releaseWhenIdle)
                deleteLater();
        },
        LoadBusy::Quiet);
}

} // namespace Mervak
