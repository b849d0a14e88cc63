// vg7100-sim: stands in for VG7100 instruments on the network.
#include "SimConfig.h"
#include "SimConfiguration.h"
#include "SimDiscovery.h"
#include "SimTelnet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// Self-pipe: the signal handler writes one byte and the event loop reads the other end.
int g_signalPipe[2];
void onSignal(int)
{
    // Only write is used, as it may be called inside a signal handler; the byte's value is
    // irrelevant, its arrival alone wakes the notifier.
    const char c = 1;
    (void)!::write(g_signalPipe[1], &c, 1);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vg7100-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated VG7100 instruments: discovery and configuration on UDP 3040, Telnet sessions.\n"
        "Instruments come from an INI file (one [instrument.NAME] section each) and/or "
        "--generate."));
    parser.addHelpOption();
    parser.addOptions({
        {{"c", "config"}, "INI file describing the instruments.", "file"},
        {"generate", "Add <n> generated instruments.", "n"},
        {"prefix", "First two octets of generated addresses (default 10.30).", "a.b", "10.30"},
        {"first", "Host number of the first generated instrument (default 11).", "n", "11"},
        {"iface", "Interface the generated instruments answer on.", "name"},
        {"delay-ms", "Delay of every generated instrument's reply.", "ms", "0"},
        {"unicast", "Reply to the sender instead of broadcasting."},
        {"log", "Log what the instruments receive to <file>.", "file"},
        {"reinit-ms", "Delay from an accepted configuration to the new settings (default 30000).",
         "ms"},
        {"take-addresses",
         "Add an instrument's new address to its interface when a configuration "
         "moves it (inside the lab only)."},
    });
    parser.process(app);

    SimConfig config;
    QString error;
    // A bad INI file ends the program with status 2 before any socket is opened.
    if (parser.isSet("config") && !loadSimConfig(parser.value("config"), config, error)) {
        std::fprintf(stderr, "vg7100-sim: %s\n", qPrintable(error));
        return 2;
    }
    if (parser.isSet("generate")) {
        // before marks the first generated instrument, so --delay-ms touches only generated
        // instruments, never those from the INI file.
        const size_t before = config.instruments.size();
        generateInstruments(config, parser.value("generate").toInt(), parser.value("prefix"),
                            parser.value("first").toInt(), parser.value("iface"));
        for (size_t i = before; i < config.instruments.size(); ++i)
            config.instruments[i].delayMs = parser.value("delay-ms").toInt();
    }
    if (parser.isSet("log"))
        config.logPath = parser.value("log");
    if (parser.isSet("unicast"))
        config.unicastReplies = true;
    // Unlike --delay-ms, --reinit-ms applies to every instrument, those from the INI file
    // included.
    if (parser.isSet("reinit-ms"))
        for (SimInstrument &instrument : config.instruments)
            instrument.reinitMs = parser.value("reinit-ms").toInt();
    if (parser.isSet("take-addresses"))
        config.takeAddresses = true;

    SimDiscovery discovery(config);
    // If the discovery port cannot be bound the program exits with status 1 before any Telnet
    // server starts.
    if (!discovery.start(error)) {
        std::fprintf(stderr, "vg7100-sim: UDP port 3040: %s\n", qPrintable(error));
        return 1;
    }

    // The log is created before the servers, which each keep a pointer to it.
    SimReceiveLog log(config.logPath);
    std::vector<SimTelnetServer *> telnet;
    for (const SimInstrument &instrument : config.instruments) {
        auto *server = new SimTelnetServer(instrument, &log, &app);
        // A Telnet listen failure is only reported; the server is still kept, so telnet stays in
        // step with config.instruments by index.
        if (!server->listen(error))
            std::fprintf(stderr, "vg7100-sim: %s: Telnet %s:%d: %s\n",
                         qPrintable(instrument.section),
                         qPrintable(Discovery::dottedQuad(instrument.identity.ip)),
                         instrument.identity.telnetPort, qPrintable(error));
        telnet.push_back(server);
    }
    SimConfigurator configurator(config, discovery, telnet);

    // A clean exit on SIGTERM/SIGINT, so that the figures below reach the caller.
    if (::pipe(g_signalPipe) == 0) {
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        // The notifier watches the read end and quits the event loop, so exec returns and the
        // datagram count is still printed.
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    }

    // Flushed so that a caller reading standard output knows start-up is complete.
    std::printf("vg7100-sim: ready, %zu instruments\n", config.instruments.size());
    std::fflush(stdout);
    const int rc = app.exec();
    // The figure includes garbage datagrams as well as replies.
    std::printf("vg7100-sim: datagrams sent %lld\n",
                static_cast<long long>(discovery.repliesSent()));
    return rc;
}
