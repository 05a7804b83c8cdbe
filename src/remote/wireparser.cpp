// SPDX-License-Identifier: LicenseRef-Mervak
#include "remote/wireparser.h"

#include "remote/wireframe.h"

namespace Mervak::Wire {

// PayloadPadding must be at least simdjson's padding, so a payload built with that much spare
// capacity can be read in place by parse.
static_assert(PayloadPadding >= qsizetype(simdjson::SIMDJSON_PADDING));

namespace {

// When a lease ends and the thread's parser has grown past this many bytes, the parser is replaced
// by a fresh one, so one huge document does not hold its buffers for the rest of the thread's
// life.
constexpr std::size_t kKeepParserCapacity = 32u * 1024u * 1024u;

struct ThreadParser
{
    simdjson::dom::parser parser;
    bool busy = false;
};

ThreadParser &threadParser()
{
    thread_local ThreadParser p;
    return p;
}

} // namespace

ParserLease::ParserLease()
{
    ThreadParser &tp = threadParser();
    // A nested lease on the same thread gets a parser of its own rather than sharing the busy one.
    if (tp.busy) {
        m_own = std::make_unique<simdjson::dom::parser>();
        m_parser = m_own.get();
    } else {
        tp.busy = true;
        m_parser = &tp.parser;
    }
}

ParserLease::~ParserLease()
{
    // Only the lease that took the thread's parser releases it: an owned parser is freed with its
    // unique_ptr and leaves busy as the outer lease set it.
    if (m_own)
        return;
    ThreadParser &tp = threadParser();
    if (tp.parser.capacity() > kKeepParserCapacity)
        tp.parser = simdjson::dom::parser();
    tp.busy = false;
}

simdjson::error_code ParserLease::parse(const QByteArray &payload, simdjson::dom::element *doc)
{
    const auto *data = reinterpret_cast<const uint8_t *>(payload.constData());
    const auto size = std::size_t(payload.size());
    // With at least SIMDJSON_PADDING bytes of spare capacity the bytes are parsed in place;
    // otherwise simdjson is asked to copy them into a padded buffer.
    const bool padded = payload.capacity() - payload.size()
                        >= qsizetype(simdjson::SIMDJSON_PADDING);
    return m_parser->parse(data, size, !padded).get(*doc);
}

} // namespace Mervak::Wire
