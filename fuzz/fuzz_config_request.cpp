// Configuration requests (parsed by the simulated instruments) and acknowledgements (matched by
// Zentrol) come off the network: neither may read past the datagram, and a parsed request
// must build back into the same request.
#include "ConfigProtocol.h"
#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Compares every field, but skips the three address arrays when a has DHCP set.
bool sameRequest(const Config::ConfigRequest &a, const Config::ConfigRequest &b)
{
    // With DHCP the addresses are not sent, so they are not compared.
    const bool addresses
        = a.dhcp || (a.ip == b.ip && a.subnetMask == b.subnetMask && a.gateway == b.gateway);
    return a.id == b.id && a.mac == b.mac && a.loginUser == b.loginUser
        && a.loginPassword == b.loginPassword && a.name == b.name && a.user == b.user
        && a.password == b.password && a.disablePassword == b.disablePassword && a.dhcp == b.dhcp
        && addresses && a.telnetPort == b.telnetPort;
}

// A datagram the parser refuses must be too short or carry another type byte. One it accepts must
// stay within the field limits, build to exactly RequestSize bytes and parse back to the same
// request.
void checkParsed(const QByteArray &datagram)
{
    Config::ConfigRequest request;
    if (!Config::parseRequest(datagram, request)) {
        FUZZ_CHECK(datagram.size() < Config::RequestSize
                   || static_cast<uint8_t>(datagram[0]) != Config::RequestType);
        return;
    }
    FUZZ_CHECK(request.loginUser.size() <= Config::LoginSize);
    FUZZ_CHECK(request.name.size() <= Config::NameSize);
    // With the password disabled, one byte fewer is allowed, matching the LoginSize - 1 cut that
    // checkBuilt expects.
    FUZZ_CHECK(request.password.size()
               <= (request.disablePassword ? Config::LoginSize - 1 : Config::LoginSize));
    const QByteArray built = Config::buildRequest(request);
    FUZZ_CHECK(built.size() == Config::RequestSize);
    Config::ConfigRequest again;
    FUZZ_CHECK(Config::parseRequest(built, again));
    FUZZ_CHECK(sameRequest(request, again));
}

void checkAck(const QByteArray &datagram)
{
    // Shorter input is skipped before any byte is indexed below.
    if (datagram.size() < 4 + 6)
        return;
    // The id and MAC the datagram itself names: it matches exactly when it is a whole ack.
    const quint16 id = static_cast<quint16>(static_cast<uint8_t>(datagram[Config::IdAt]) << 8
                                            | static_cast<uint8_t>(datagram[Config::IdAt + 1]));
    std::array<uint8_t, 6> mac {};
    for (size_t i = 0; i < mac.size(); ++i)
        mac[i] = static_cast<uint8_t>(datagram[Config::MacAt + static_cast<int>(i)]);
    int result = -1;
    const bool matched = Config::matchAck(datagram, id, mac, result);
    // matchAck must succeed exactly when the datagram has the ack type and is at least AckSize
    // long; in that case the result is byte 10.
    const bool whole = datagram.size() >= Config::AckSize
        && static_cast<uint8_t>(datagram[0]) == Config::AckType;
    FUZZ_CHECK(matched == whole);
    if (matched) {
        FUZZ_CHECK(result == static_cast<uint8_t>(datagram[10]));
        // This runs the report lookup for every matched code, which can be any byte value.
        Config::reportFor(result);
    }
    // Another id never matches.
    int other = -1;
    // At id 0xFFFF the quint16 cast wraps id + 1 to 0, which is still a different id.
    FUZZ_CHECK(!Config::matchAck(datagram, static_cast<quint16>(id + 1), mac, other));
}

void checkBuilt(FuzzedDataProvider &in)
{
    Config::ConfigRequest r;
    r.id = in.ConsumeIntegral<uint16_t>();
    for (auto &b : r.mac)
        b = in.ConsumeIntegral<uint8_t>();
    // Texts are cut to their field and end at their first NUL.
    auto text = [&in](size_t max) {
        // Up to four bytes past the field size are allowed so the cut is exercised. NUL bytes are
        // replaced because a NUL would end the text early.
        QByteArray t = QByteArray::fromStdString(in.ConsumeRandomLengthString(max + 4));
        t.replace('\0', 'x');
        return t;
    };
    r.loginUser = text(Config::LoginSize);
    r.loginPassword = text(Config::LoginSize);
    r.name = text(Config::NameSize);
    r.user = text(Config::LoginSize);
    r.password = text(Config::LoginSize);
    r.disablePassword = in.ConsumeBool();
    // When the password is not disabled, a leading DisabledPasswordMarker byte is replaced, so the
    // marker never leads such a password.
    if (!r.disablePassword && r.password.startsWith(char(Config::DisabledPasswordMarker)))
        r.password[0] = 'x';
    r.dhcp = in.ConsumeBool();
    for (auto &b : r.ip)
        b = in.ConsumeIntegral<uint8_t>();
    for (auto &b : r.subnetMask)
        b = in.ConsumeIntegral<uint8_t>();
    for (auto &b : r.gateway)
        b = in.ConsumeIntegral<uint8_t>();
    r.telnetPort = in.ConsumeIntegral<uint16_t>();

    Config::ConfigRequest parsed;
    FUZZ_CHECK(Config::parseRequest(Config::buildRequest(r), parsed));
    // The expected request applies the same cuts checked in checkParsed: each text to its field,
    // and a disabled password one byte shorter.
    Config::ConfigRequest expected = r;
    expected.loginUser = r.loginUser.left(Config::LoginSize);
    expected.loginPassword = r.loginPassword.left(Config::LoginSize);
    expected.name = r.name.left(Config::NameSize);
    expected.user = r.user.left(Config::LoginSize);
    expected.password
        = r.password.left(r.disablePassword ? Config::LoginSize - 1 : Config::LoginSize);
    FUZZ_CHECK(sameRequest(expected, parsed));

    const uint8_t code = in.ConsumeIntegral<uint8_t>();
    int result = -1;
    // An ack built for the request's own id and MAC must match them and hand back the code
    // unchanged.
    FUZZ_CHECK(Config::matchAck(Config::buildAck(r.id, r.mac, code), r.id, r.mac, result));
    FUZZ_CHECK(result == code);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Inputs above 1500 bytes are ignored. The same bytes then serve both as a datagram for the
    // two checks and as the seed for checkBuilt.
    if (size > 1500)
        return 0;
    const QByteArray datagram(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkParsed(datagram);
    checkAck(datagram);
    FuzzedDataProvider in(data, size);
    checkBuilt(in);
    return 0;
}
