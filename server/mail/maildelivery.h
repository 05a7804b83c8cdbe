// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include "mail/smtpsender.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Mervak::Server {

class Store;

struct MailDeliveryOptions
{
    SmtpSettings smtp;
    QString from;               // the sender of every mail
    QString distributorAddress; // overrides the stored setting when given
    int firstRetryMs = 60000;   // the wait after the first failure; doubled after each
    int longestRetryMs = 60 * 60 * 1000;
    int maxAttempts = 12; // then the mail is failed for good
    int pollMs = 1000;    // how often the outbox is looked at
};

// The stored setting with the distributor's address.
inline constexpr const char *DistributorAddressSetting = "dagitici_mail";

/*!
    Delivers the outbox on a thread of its own, so that a slow relay never holds up a call:
    every waiting mail whose time has come is handed to the relay; a failure is kept with its
    reason and tried again later, each wait twice the one before. The mail stays in the
    outbox in every case, marked sent or failed.
*/
class MailDelivery
{
public:
    MailDelivery(Store &store, MailDeliveryOptions options);
    ~MailDelivery();
    MailDelivery(const MailDelivery &) = delete;
    MailDelivery &operator=(const MailDelivery &) = delete;

    void start();
    // Finishes the mail being sent, then ends the thread.
    void stop();
    // Looks at the outbox now rather than at the next poll.
    void wake();

    // The wait before the next attempt after \a attempts failed ones.
    static int retryDelayMs(const MailDeliveryOptions &options, int attempts);

private:
    void run();
    void deliverDue();

    Store &m_store;
    MailDeliveryOptions m_options;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    bool m_stopping = false;
    bool m_woken = false;
};

} // namespace Mervak::Server
