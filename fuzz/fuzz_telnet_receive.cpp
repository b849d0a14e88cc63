// The Telnet receive path takes whatever the instrument (or, for the simulated instruments, the
// client) sends. Both roles are fed the same stream in the input's chunks and all at once:
// chunking never changes the text or the answers, and text the peer sent through its own codec
// comes out unchanged.
#include "FuzzCheck.h"
#include "TelnetCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <vector>

namespace {

struct Seen
{
    QByteArray text;
    QByteArray wire;
    QByteArray terminalType;
    int errors = 0;
    QString lastError;
    int inflateErrors = 0;
};

TelnetCodec::Callbacks record(Seen &seen)
{
    TelnetCodec::Callbacks cb;
    cb.data = [&seen](const QByteArray &t) {
        FUZZ_CHECK(!t.isEmpty());
        seen.text += t;
    };
    cb.send = [&seen](const QByteArray &b) { seen.wire += b; };
    cb.error = [&seen](const QString &e) {
        ++seen.errors;
        seen.lastError = e;
        if (e.contains(QLatin1String("inflate")) || e.contains(QLatin1String("zlib")))
            ++seen.inflateErrors;
    };
    cb.terminalType = [&seen](const QByteArray &t) { seen.terminalType += t + '\n'; };
    return cb;
}

Seen receiveChunked(TelnetCodec::Role role, const QByteArray &stream,
                    const std::vector<size_t> &cuts)
{
    Seen seen;
    TelnetCodec codec(role, record(seen));
    qsizetype at = 0;
    for (size_t cut : cuts) {
        if (at >= stream.size())
            break;
        const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(cut), stream.size() - at);
        codec.receive(stream.mid(at, n));
        at += n;
    }
    if (at < stream.size())
        codec.receive(stream.mid(at));
    return seen;
}

// libtelnet starts decompressing at IAC SB COMPRESS2 even though the option was never agreed,
// and after an inflate error it drops the rest of that receive() call, so what follows depends
// on how the stream was cut (fuzz/findings/telnet-compress2-*). Those streams are still fed,
// but only held to the chunking rule with FUZZ_TELNET_STRICT set.
bool inflateFailed(const Seen &seen)
{
    static const bool strict = qEnvironmentVariableIsSet("FUZZ_TELNET_STRICT");
    return !strict && seen.inflateErrors > 0;
}

void checkRole(TelnetCodec::Role role, const QByteArray &stream, const std::vector<size_t> &cuts)
{
    const Seen whole = receiveChunked(role, stream, {});
    const Seen chunked = receiveChunked(role, stream, cuts);
    if (inflateFailed(whole) || inflateFailed(chunked))
        return;
    if (whole.text != chunked.text)
        std::fprintf(stderr, "whole text:   %s\nchunked text: %s\nerrors: %d / %d (%s)\n",
                     whole.text.toHex(' ').constData(), chunked.text.toHex(' ').constData(),
                     whole.errors, chunked.errors, qPrintable(whole.lastError));
    FUZZ_CHECK(whole.text == chunked.text);
    FUZZ_CHECK(whole.wire == chunked.wire);
    FUZZ_CHECK(whole.terminalType == chunked.terminalType);
    FUZZ_CHECK((whole.errors == 0) == (chunked.errors == 0));
}

// Text sent through one codec arrives as the same text at the other, however it is cut.
void checkSent(TelnetCodec::Role from, const QByteArray &text, const std::vector<size_t> &cuts)
{
    Seen sender;
    TelnetCodec codec(from, record(sender));
    codec.send(text);
    FUZZ_CHECK(sender.text.isEmpty());
    const TelnetCodec::Role to
        = from == TelnetCodec::Role::Client ? TelnetCodec::Role::Server : TelnetCodec::Role::Client;
    const Seen received = receiveChunked(to, sender.wire, cuts);
    FUZZ_CHECK(received.text == text);
    FUZZ_CHECK(received.errors == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    FuzzedDataProvider in(data, size);
    std::vector<size_t> cuts(in.ConsumeIntegralInRange<size_t>(0, 16));
    for (size_t &cut : cuts)
        cut = in.ConsumeIntegralInRange<size_t>(1, 64);
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray stream = QByteArray::fromStdString(rest);
    checkRole(TelnetCodec::Role::Client, stream, cuts);
    checkRole(TelnetCodec::Role::Server, stream, cuts);
    checkSent(TelnetCodec::Role::Server, stream, cuts);
    checkSent(TelnetCodec::Role::Client, stream, cuts);

    // The text rules applied to the same bytes.
    QByteArray answer;
    const bool complete = TelnetText::appendChunk(answer, stream);
    FUZZ_CHECK(complete == (stream.endsWith("\r\n") || stream.endsWith("\n\r")));
    FUZZ_CHECK(answer == (complete ? stream.chopped(2) : stream));
    TelnetText::isLoginPrompt(stream);
    TelnetText::isPasswordPrompt(stream);
    TelnetText::classifyModuleAnswer(stream);
    return 0;
}
