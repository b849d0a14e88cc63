// The remote-control socket takes frames from any process of the user's, and the client takes
// replies from whatever answers on the socket name. Frames cut out of a stream, however it
// arrives, are the frames that were put in; command texts are recognised and cut without
// reading past them.
#include "FuzzCheck.h"
#include "RemoteProtocol.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

namespace {

void checkCommand(const QByteArray &text)
{
    const Remote::Command command = Remote::recognise(text);
    if (command != Remote::Command::Connect)
        return;
    const Remote::ConnectFields f = Remote::cutConnect(text);
    FUZZ_CHECK(!f.address.contains('|') && !f.user.contains('|'));
    FUZZ_CHECK(f.address.size() + f.user.size() + f.password.size() <= text.size());
    // With both separators present, the text is the fields again.
    if (text.size() > 8 && text.indexOf('|', 8) >= 0
        && text.indexOf('|', text.indexOf('|', 8) + 1) >= 0)
        FUZZ_CHECK(text.left(8) + f.address + '|' + f.user + '|' + f.password == text);
    Remote::describe(command, 0);
}

// Feeds a stream into a request reader in the given cuts and returns the texts it cuts out,
// stopping at an oversized frame.
std::vector<QByteArray> readRequests(const QByteArray &stream, const std::vector<size_t> &cuts,
                                     bool &oversized)
{
    std::vector<QByteArray> texts;
    Remote::RequestReader reader;
    oversized = false;
    qsizetype at = 0;
    size_t next = 0;
    while (!oversized) {
        QByteArray text;
        Remote::RequestReader::Status status;
        while ((status = reader.next(text)) == Remote::RequestReader::Status::Request)
            texts.push_back(text);
        if (status == Remote::RequestReader::Status::Oversized) {
            oversized = true;
            break;
        }
        if (at >= stream.size())
            break;
        const qsizetype n
            = next < cuts.size() ? static_cast<qsizetype>(cuts[next++]) : stream.size() - at;
        reader.feed(stream.mid(at, n));
        at += n;
    }
    return texts;
}

std::vector<Remote::Reply> readReplies(const QByteArray &stream, const std::vector<size_t> &cuts,
                                       bool &broken)
{
    std::vector<Remote::Reply> replies;
    Remote::ReplyReader reader;
    qsizetype at = 0;
    size_t next = 0;
    for (;;) {
        while (auto reply = reader.next())
            replies.push_back(*reply);
        if (reader.broken() || at >= stream.size())
            break;
        const qsizetype n
            = next < cuts.size() ? static_cast<qsizetype>(cuts[next++]) : stream.size() - at;
        reader.feed(stream.mid(at, n));
        at += n;
    }
    broken = reader.broken();
    return replies;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    const QByteArray raw(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkCommand(raw);

    FuzzedDataProvider in(data, size);
    std::vector<size_t> cuts(in.ConsumeIntegralInRange<size_t>(0, 16));
    for (size_t &cut : cuts)
        cut = in.ConsumeIntegralInRange<size_t>(1, 32);

    // Arbitrary bytes: chunking does not change what is cut out.
    const QByteArray stream = QByteArray::fromStdString(in.ConsumeRemainingBytesAsString());
    bool oversizedWhole = false, oversizedChunked = false;
    FUZZ_CHECK(readRequests(stream, {}, oversizedWhole)
               == readRequests(stream, cuts, oversizedChunked));
    FUZZ_CHECK(oversizedWhole == oversizedChunked);
    bool brokenWhole = false, brokenChunked = false;
    const auto whole = readReplies(stream, {}, brokenWhole);
    const auto chunked = readReplies(stream, cuts, brokenChunked);
    FUZZ_CHECK(whole.size() == chunked.size() && brokenWhole == brokenChunked);
    for (size_t i = 0; i < whole.size(); ++i)
        FUZZ_CHECK(whole[i].code == chunked[i].code && whole[i].text == chunked[i].text);

    // Texts framed one after another come back one by one, in order.
    std::vector<QByteArray> texts;
    QByteArray requests, replies;
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype n = 1 + static_cast<uint8_t>(stream[at]) % 48;
        texts.push_back(stream.mid(at + 1, n));
        at += 1 + n;
        requests += Remote::encodeRequest(texts.back());
        replies += Remote::encodeReply(static_cast<uint32_t>(at), texts.back());
        checkCommand(texts.back());
    }
    bool oversized = false;
    FUZZ_CHECK(readRequests(requests, cuts, oversized) == texts && !oversized);
    bool broken = false;
    const auto back = readReplies(replies, cuts, broken);
    FUZZ_CHECK(back.size() == texts.size() && !broken);
    for (size_t i = 0; i < back.size(); ++i)
        FUZZ_CHECK(back[i].text == texts[i]);
    return 0;
}
