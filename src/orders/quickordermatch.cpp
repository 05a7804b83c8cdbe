// SPDX-License-Identifier: LicenseRef-Mervak
#include "orders/quickordermatch.h"

#include "appcore/backgroundload.h"
#include "catalogue/cataloguecolumns.h"
#include "common/remotecall.h"
#include "remote/dataset.h"
#include "remote/remoteerror.h"
#include "remote/serverconnection.h"
#include "remote/sessionrecords.h"
#include "remote/turkishtext.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <optional>

namespace Mervak {

QString compactQuickOrderCode(const QString &code)
{
    const QString folded = foldTurkishUpper(code);
    QString compact;
    compact.reserve(folded.size());
    for (const QChar c : folded) {
        if (c.isLetterOrNumber())
            compact += c;
    }
    return compact;
}

namespace {

QuickOrderCandidate candidateOf(const DataSet &rows, int row)
{
    QuickOrderCandidate c;
    c.product = readProductLine(rows, row);
    const int kod = rows.fieldIndex(StockField::Code);
    if (kod >= 0)
        c.kod = rows.displayText(row, kod);
    const int durum = rows.fieldIndex(StockField::Status);
    if (durum >= 0 && !rows.isNull(row, durum))
        c.durum = int(rows.intAt(row, durum));
    return c;
}

// Returns true when a listed column exists (index 0 or more), is not null in this row and its
// compacted text equals \a code. \a code must already be compacted. Columns the data set lacks
// come in as -1 and are skipped.
bool anyFieldEquals(const DataSet &rows, int row, const QList<int> &fields, const QString &code)
{
    for (const int f : fields) {
        if (f >= 0 && !rows.isNull(row, f)
            && compactQuickOrderCode(rows.displayText(row, f)) == code)
            return true;
    }
    return false;
}

// Keeps one index per name, in the given order. A name the data set has no column for still adds
// its -1, so anyFieldEquals can skip it.
QList<int> fieldsOf(const DataSet &rows, std::initializer_list<QLatin1StringView> names)
{
    QList<int> fields;
    for (const QLatin1StringView name : names)
        fields << rows.fieldIndex(name);
    return fields;
}

} // namespace

QuickOrderMatch classifyQuickOrderSearch(const QString &code, const DataSet &rows)
{
    QuickOrderMatch match;
    // A code with no letters or digits compacts to empty text. It then skips the exact search and
    // ends as NotFound with the first rows.
    const QString wanted = compactQuickOrderCode(code);
    using namespace StockField;
    const QList<int> ownCodes = fieldsOf(rows, {Code, Barcode, BarcodeNo});
    const QList<int> otherCodes = fieldsOf(rows,
                                           {Oem1, Oem2, Oem3, Oem4, OemNo, MakerCode, FinishCode});
    if (!wanted.isEmpty()) {
        // Two passes, and the second runs only when the first matched nothing. A row whose own
        // code matches therefore never shares Choose with rows that only match through an OEM,
        // manufacturer or finish code.
        for (const QList<int> &fields : {ownCodes, otherCodes}) {
            for (int row = 0; row < rows.rowCount(); ++row) {
                if (anyFieldEquals(rows, row, fields, wanted))
                    match.candidates << candidateOf(rows, row);
            }
            if (!match.candidates.isEmpty())
                break;
        }
    }
    if (match.candidates.size() == 1) {
        match.state = QuickOrderMatch::State::Found;
    } else if (match.candidates.size() > 1) {
        match.state = QuickOrderMatch::State::Choose;
    } else {
        match.state = QuickOrderMatch::State::NotFound;
        // NotFound offers at most MaxSimilar rows in the order the search returned them, without
        // any filtering. An empty search result leaves the list empty.
        for (int row = 0; row < rows.rowCount() && row < MaxSimilar; ++row)
            match.candidates << candidateOf(rows, row);
    }
    return match;
}

// --- matching in the background

struct QuickOrderMatcher::State
{
    QStringList codes;
    QList<int> indexes;
    TSonucBilgisi session;
    // Each worker takes the next position with fetch_add, so every code is searched by exactly one
    // worker.
    std::atomic<int> next{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> connectionLost{false};

    QMutex mutex; // guards the results not yet handed over and the done count
    std::vector<std::pair<int, QuickOrderMatch>> ready;
    // Counted under the mutex together with ready, so deliver reads a count that fits the batch it
    // takes.
    int done = 0;
};

QuickOrderMatcher::QuickOrderMatcher(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<Mervak::QuickOrderMatch>();
    // Results are handed over a few times a second, so a long list does not flood the window.
    m_deliveryTimer.setInterval(100);
    connect(&m_deliveryTimer, &QTimer::timeout, this, &QuickOrderMatcher::deliver);
}

QuickOrderMatcher::~QuickOrderMatcher()
{
    // Workers still running stop at their next line; they own what they use.
    if (m_state)
        m_state->cancelled = true;
}

void QuickOrderMatcher::start(const ServerConnection &connection, const TSonucBilgisi &session,
                              const QStringList &codes, const QList<int> &indexes)
{
    // A second start while a search is running is ignored.
    if (m_state)
        return;
    auto state = std::make_shared<State>();
    state->codes = codes;
    state->indexes = indexes;
    state->session.copyFrom(session);
    m_state = state;
    const int total = int(codes.size());
    Q_EMIT progress(0, total);
    // An empty list emits progress(0, 0) and then finished at once, without starting any worker.
    if (total == 0) {
        m_state.reset();
        Q_EMIT finished(false, false);
        return;
    }
    m_deliveryTimer.start();
    // Starts no more workers than codes; with two codes, only two of the three workers start.
    m_runningWorkers = qMin(Concurrency, total);
    for (int w = 0; w < m_runningWorkers; ++w) {
        // Each worker calls on a clone of its own, made here, with the session's token; the
        // matches go through the shared state a few at a time, not as one result.
        loadInBackground(
            CallSource(&connection), this,
            [state](const BackgroundCall &call) {
                // A worker keeps taking codes until the list runs out, or until any worker has
                // seen cancel or a lost connection. Codes never taken stay Waiting.
                while (!state->cancelled && !state->connectionLost) {
                    const int i = state->next.fetch_add(1);
                    if (i >= state->codes.size())
                        break;
                    QuickOrderMatch match;
                    try {
                        DataSet rows;
                        const bool opened = RemoteCall::run(
                            call.connection, &state->session, 0,
                            [&](ServerMethodsClient &client, SessionCopy &copy) {
                                client.StokAraGetir(state->codes[i], std::move(copy), &rows);
                            },
                            RemoteCall::Use::Itself);
                        // The connection could not be opened. The flag stops every worker at its
                        // next turn and is reported by finished.
                        if (!opened) {
                            state->connectionLost = true;
                            break;
                        }
                        match = classifyQuickOrderSearch(state->codes[i], rows);
                    } catch (const TransportError &) {
                        state->connectionLost = true;
                        break;
                    } catch (const RemoteError &e) {
                        match.state = QuickOrderMatch::State::Failed;
                        match.error = e.message();
                    }
                    QMutexLocker lock(&state->mutex);
                    // When \a indexes has fewer entries than \a codes, the result carries the
                    // code's position instead.
                    state->ready.emplace_back(state->indexes.value(i, i), std::move(match));
                    ++state->done;
                }
            },
            [this, state](bool) {
                // Ignores the end of a worker whose state is no longer the current one.
                if (state != m_state)
                    return;
                // Only the last worker to end flushes the results and emits finished.
                if (--m_runningWorkers > 0)
                    return;
                m_deliveryTimer.stop();
                // Hands over what arrived after the timer's last tick, before finished is emitted.
                deliver();
                const bool cancelled = state->cancelled;
                const bool lost = state->connectionLost;
                // Reset before finished, so isRunning is already false in slots connected to it.
                m_state.reset();
                Q_EMIT finished(cancelled, lost);
            },
            LoadBusy::Quiet);
    }
}

void QuickOrderMatcher::cancel()
{
    if (m_state)
        m_state->cancelled = true;
}

void QuickOrderMatcher::deliver()
{
    if (!m_state)
        return;
    std::vector<std::pair<int, QuickOrderMatch>> ready;
    int done = 0;
    {
        QMutexLocker lock(&m_state->mutex);
        // Takes the whole batch and leaves an empty vector behind. The signals are emitted after
        // the lock is released, so slow slots do not hold up the workers.
        ready.swap(m_state->ready);
        done = m_state->done;
    }
    const int total = int(m_state->codes.size());
    for (const auto &[index, match] : ready)
        Q_EMIT lineMatched(index, match);
    // No progress signal is emitted for a tick without new results.
    if (!ready.empty())
        Q_EMIT progress(done, total);
}

// --- sending to the basket

std::vector<QuickOrderSendResult> sendQuickOrderLines(
    ServerConnection &connection, const TSonucBilgisi &session,
    const std::vector<BasketLine> &basket, const std::vector<QuickOrderSendItem> &items,
    const std::atomic<bool> *cancelled, const std::function<void(int done)> &afterEach)
{
    // Every result starts as NotSent with the caller's index. A group skipped after a stop needs
    // nothing more.
    std::vector<QuickOrderSendResult> results(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        results[i].index = items[i].index;

    // The lines of one item go together, in the order the item first appears.
    std::vector<int> order;
    std::map<int, std::vector<std::size_t>> byItem;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto &lines = byItem[items[i].product.itemNo];
        if (lines.empty())
            order.push_back(items[i].product.itemNo);
        lines.push_back(i);
    }

    bool stopped = false;
    int done = 0;
    for (const int itemNo : order) {
        const std::vector<std::size_t> &lines = byItem[itemNo];
        auto setAll = [&](QuickOrderSent outcome, const QString &error = {}) {
            for (const std::size_t i : lines) {
                results[i].outcome = outcome;
                results[i].error = error;
            }
        };
        // After a stop or a cancel, every remaining group is marked NotSent without calling the
        // server.
        if (stopped || (cancelled && *cancelled)) {
            setAll(QuickOrderSent::NotSent);
            stopped = true;
            continue;
        }
        qint64 wanted = 0;
        for (const std::size_t i : lines)
            wanted += items[i].quantity;
        const ProductLine &product = items[lines.front()].product;
        const BasketLine *inBasket = nullptr;
        for (const BasketLine &b : basket) {
            if (b.itemNo == itemNo) {
                inBasket = &b;
                break;
            }
        }
        const qint64 total = wanted + (inBasket ? qRound64(inBasket->miktar) : 0);
        // A group whose quantities sum to zero or less is also marked OverLimit.
        if (wanted <= 0 || total > MaxBasketQuantity) {
            setAll(QuickOrderSent::OverLimit);
        } else {
            try {
                const std::optional<int> result = inBasket
                                                      ? sendChangedBasketLine(connection, session,
                                                                              *inBasket, int(total),
                                                                              inBasket->birimfiyat,
                                                                              0)
                                                      : sendNewBasketLine(connection, session,
                                                                          product, int(total), 0);
                // No result is handled as a lost connection: this group and all later ones are
                // marked NotSent. A result of 1 means accepted; any other value means refused.
                if (!result) {
                    setAll(QuickOrderSent::NotSent);
                    stopped = true;
                } else if (*result == 1) {
                    setAll(inBasket ? QuickOrderSent::Increased : QuickOrderSent::Added);
                } else {
                    setAll(QuickOrderSent::Refused);
                }
            } catch (const TransportError &e) {
                // The break came during the call, so the line may have arrived. Sending stops
                // either way.
                setAll(QuickOrderSent::InDoubt, e.message());
                stopped = true;
            } catch (const RemoteError &e) {
                // A remote error refuses only this item; the remaining groups are still sent.
                setAll(QuickOrderSent::Refused, e.message());
            }
        }
        // done counts lines, not items. afterEach runs once per group sent or left out, with the
        // running total of lines.
        done += int(lines.size());
        if (afterEach)
            afterEach(done);
    }
    return results;
}

} // namespace Mervak
