// SPDX-License-Identifier: LicenseRef-Mervak
#include "mail/maildelivery.h"

#include "framework/calllog.h"
#include "mail/mailmessage.h"
#include "store/store.h"

#include <QDateTime>

#include <chrono>
#include <cstdio>

namespace Mervak::Server {

namespace {

// Mails sent in one round before the loop looks at its wake-ups again.
constexpr int MailsPerRound = 20;

} // namespace

MailDelivery::MailDelivery(Store &store, MailDeliveryOptions options)
    : m_store(store)
    , m_options(std::move(options))
{}

MailDelivery::~MailDelivery()
{
    stop();
}

void MailDelivery::start()
{
    if (m_thread.joinable())
        return;
    initSmtp();
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
}

void MailDelivery::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wakeUp.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void MailDelivery::wake()
{
    {
        const std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_wakeUp.notify_all();
}

int MailDelivery::retryDelayMs(const MailDeliveryOptions &options, int attempts)
{
    qint64 delay = options.firstRetryMs;
    for (int i = 1; i < attempts && delay < options.longestRetryMs; ++i)
        delay *= 2;
    return int(qMin<qint64>(delay, options.longestRetryMs));
}

void MailDelivery::run()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wakeUp.wait_for(lock, std::chrono::milliseconds(m_options.pollMs),
                              [this] { return m_stopping || m_woken; });
            if (m_stopping)
                return;
            m_woken = false;
        }
        try {
            deliverDue();
        } catch (const StoreError &e) {
            std::fprintf(stderr, "HATA: giden mailler okunamadı: %s\n", qPrintable(e.text()));
        }
    }
}

void MailDelivery::deliverDue()
{
    // Read for every round: the address may be set while the server runs.
    QString distributor;
    // Long past any attempt's time-out, yet a mail this server took and then could not
    // report on (it stopped) goes out from another one.
    const qint64 holdMs = qMax<qint64>(10 * 60 * 1000, 2 * qint64(m_options.smtp.timeoutMs));
    for (int sent = 0; sent < MailsPerRound; ++sent) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        // Taken one at a time: a mail taken is held for this server only while it is sent.
        const QDateTime now = QDateTime::currentDateTime();
        const std::optional<QueuedMail> taken = m_store.takeMailDue(now, now.addMSecs(holdMs));
        if (!taken)
            return;
        const QueuedMail &mail = *taken;
        if (distributor.isEmpty()) {
            distributor = !m_options.distributorAddress.isEmpty()
                              ? m_options.distributorAddress
                              : m_store.setting(QString::fromLatin1(DistributorAddressSetting));
        }
        const QString to = mailRecipient(mail, distributor);
        QString error;
        if (to.isEmpty()) {
            error = mail.mail.kind == QLatin1String("SifremiUnuttum")
                        ? QStringLiteral("kullanıcının mail adresi yok")
                        : QStringLiteral("dağıtıcının mail adresi ayarlanmamış (%1)")
                              .arg(QString::fromLatin1(DistributorAddressSetting));
        } else {
            error = sendBySmtp(m_options.smtp, m_options.from, to,
                               composeMail(mail, m_options.from, to, QDateTime::currentDateTime()));
        }
        if (error.isEmpty()) {
            m_store.markMailSent(mail.id, QDateTime::currentDateTime());
            // The address is the user's own text: escaped, it cannot forge a log line.
            std::fprintf(stderr, "mail #%d gönderildi: %s\n", mail.id,
                         qPrintable(escapedForLog(to)));
            continue;
        }
        const int attempts = mail.attempts + 1;
        QDateTime next;
        if (attempts < m_options.maxAttempts)
            next = QDateTime::currentDateTime().addMSecs(retryDelayMs(m_options, attempts));
        m_store.markMailAttemptFailed(mail.id, error, next);
        std::fprintf(stderr, "HATA: mail #%d gönderilemedi (%d. deneme): %s\n", mail.id, attempts,
                     qPrintable(escapedForLog(error)));
    }
}

} // namespace Mervak::Server
