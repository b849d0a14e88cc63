// Discovery replies arrive from anyone on the segment: decoding must never read past the
// datagram, and what it decodes must survive a trip through the encoder.
#include "DiscoveryProtocol.h"
#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

bool sameEntry(const InstrumentEntry &a, const InstrumentEntry &b)
{
    return a.kind == b.kind && a.dhcp == b.dhcp && a.echoedId == b.echoedId
        && a.reserved == b.reserved && a.mac == b.mac && a.ip == b.ip
        && a.subnetMask == b.subnetMask && a.gateway == b.gateway && a.heading == b.heading
        && a.detail == b.detail && a.name == b.name && a.serialNumber == b.serialNumber
        && a.byte35 == b.byte35 && a.byte36 == b.byte36 && a.state == b.state
        && a.telnetPort == b.telnetPort;
}

void checkDecoded(const QByteArray &datagram)
{
    InstrumentEntry entry;
    const Discovery::DecodeResult result = Discovery::decodeReply(datagram, entry);
    const QString id = Discovery::echoedSearchId(datagram);
    FUZZ_CHECK(id.isEmpty() == (datagram.size() < 4));
    if (result != Discovery::DecodeResult::Ok)
        return;
    FUZZ_CHECK(entry.kind == Discovery::ReplyType);
    FUZZ_CHECK(entry.name.size() <= Discovery::NameMax);
    FUZZ_CHECK(!entry.heading.contains('\0') && !entry.detail.contains('\0'));
    FUZZ_CHECK(!entry.name.contains('\0'));
    FUZZ_CHECK(entry.telnetPort >= 0 && entry.telnetPort <= 0xFFFF);
    FUZZ_CHECK(id
               == Discovery::formatSearchId(
                   static_cast<quint16>(entry.echoedId[0] << 8 | entry.echoedId[1])));

    // Encoding what was decoded and decoding it again changes nothing.
    InstrumentEntry again;
    FUZZ_CHECK(Discovery::decodeReply(Discovery::encodeReply(entry), again)
               == Discovery::DecodeResult::Ok);
    FUZZ_CHECK(sameEntry(entry, again));

    // The texts shown for the addresses read back to the same bytes.
    std::array<uint8_t, 6> mac {};
    FUZZ_CHECK(Discovery::parseMac(Discovery::macText(entry.mac), mac) && mac == entry.mac);
    std::array<uint8_t, 4> ip {};
    FUZZ_CHECK(Discovery::parseQuad(Discovery::dottedQuad(entry.ip), ip) && ip == entry.ip);
}

// An entry built from the input: encode then decode gives it back.
void checkEncoded(FuzzedDataProvider &in)
{
    InstrumentEntry e;
    e.kind = Discovery::ReplyType;
    e.dhcp = in.ConsumeIntegral<uint8_t>();
    for (auto &b : e.echoedId)
        b = in.ConsumeIntegral<uint8_t>();
    for (auto &b : e.reserved)
        b = in.ConsumeIntegral<uint8_t>();
    for (auto &b : e.mac)
        b = in.ConsumeIntegral<uint8_t>();
    for (auto &b : e.ip)
        b = in.ConsumeIntegral<uint8_t>();
    for (auto &b : e.subnetMask)
        b = in.ConsumeIntegral<uint8_t>();
    for (auto &b : e.gateway)
        b = in.ConsumeIntegral<uint8_t>();
    e.serialNumber = in.ConsumeIntegral<uint16_t>();
    e.byte35 = in.ConsumeIntegral<uint8_t>();
    e.byte36 = in.ConsumeIntegral<uint8_t>();
    e.state = in.ConsumeIntegral<uint8_t>();
    e.telnetPort = in.ConsumeIntegral<uint16_t>();
    // Texts end at a NUL on the wire, so none of them carries one.
    auto text = [&in](size_t max) {
        QByteArray t = QByteArray::fromStdString(in.ConsumeRandomLengthString(max));
        t.replace('\0', 'x');
        return t;
    };
    e.heading = text(128);
    e.detail = text(128);
    e.name = text(Discovery::NameMax);

    InstrumentEntry decoded;
    FUZZ_CHECK(Discovery::decodeReply(Discovery::encodeReply(e), decoded)
               == Discovery::DecodeResult::Ok);
    FUZZ_CHECK(sameEntry(e, decoded));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A UDP datagram on an Ethernet segment is never larger.
    if (size > 1500)
        return 0;
    checkDecoded(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    FuzzedDataProvider in(data, size);
    checkEncoded(in);
    return 0;
}
