// SPDX-License-Identifier: LicenseRef-Mervak
#include "mail/maildelivery.h"

#include "mail/mailmessage.h"
#include "store/store.h"

#include <QDateTime>

#include <chrono>
#include <cstdio>

namespace Mervak::Server {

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
    const QList<QueuedMail> due = m_store.mailsDue(QDateTime::currentDateTime(), 20);
    if (due.isEmpty())
        return;
    // Read for every round: the address may be set while the server runs.
    const QString distributor = !m_options.distributorAddress.isEmpty()
                                    ? m_options.distributorAddress
                                    : m_store.setting(
                                        QString::fromLatin1(DistributorAddressSetting));
    for (const QueuedMail &mail : due) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        const QString to = mailRecipient(mail, distributor);
        QString error;
        if (to.isEmpty()) {
            error = mail.mail.kind == QLatin1String("SifremiUnuttum")
                        ? QStringLiteral("kullanıcının mail adresi yok")
                        : QStringLiteral("dağıtıcının mail adresi ayarlanmamış (%1)")
                              .arg(QString::fromLatin1(DistributorAddressSetting));
        } else {
            const QDateTime now = QDateTime::currentDateTime();
            error = sendBySmtp(m_options.smtp, m_options.from, to,
                               composeMail(mail, m_options.from, to, now));
        }
        if (error.isEmpty()) {
            m_store.markMailSent(mail.id, QDateTime::currentDateTime());
            std::fprintf(stderr, "mail #%d gönderildi: %s\n", mail.id, qPrintable(to));
            continue;
        }
        const int attempts = mail.attempts + 1;
        QDateTime next;
        if (attempts < m_options.maxAttempts)
            next = QDateTime::currentDateTime().addMSecs(retryDelayMs(m_options, attempts));
        m_store.markMailAttemptFailed(mail.id, error, next);
        std::fprintf(stderr, "HATA: mail #%d gönderilemedi (%d. deneme): %s\n", mail.id, attempts,
                     qPrintable(error));
    }
}

} // namespace Mervak::Server
