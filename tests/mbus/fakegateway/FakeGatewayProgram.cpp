// The fake M-Bus gateway as a program of its own, for the monkey's runs of
// the scan windows (scripts/monkey --model 10): on 127.0.0.2 port 10001 the
// wireless gateway, whose radio module, once it listens, passes on a
// telegram of one of its meters (records with long texts) every few hundred
// milliseconds to whoever configured it last; with --wired the wired
// gateway on port 10000 too, with a bus of such meters. The program binds
// its own end of both scans to port 10000 of every address, so on one
// machine it cannot scan while a wired gateway holds that port: the wired
// one is for a program whose port is another. Runs until it is ended
// (SIGTERM or SIGINT).
//
//   mbus_fake_gateway [--wired] [--meters N] [--seed S] [--telegram-ms MS]
#include "../FakeMBusGateway.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

namespace {

std::atomic<bool> gStop{false};

void Stop(int) { gStop = true; }

QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A text record (customer, variable length, plain text) of n letters.
QByteArray Text_Record(int n, std::mt19937& rng)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -WWWMMM";
    QByteArray r = Hex("0D FD 11");
    r.append(char(n));
    for (int i = 0; i < n; ++i)
        r.append(letters[rng() % (sizeof letters - 1)]);
    return r;
}

// The records of one answer: a volume, a long text second, then
// temperatures, a date and time, a battery counter, and sometimes more text.
QByteArray Records(int text, std::mt19937& rng)
{
    QByteArray r = Hex("04 13") + QByteArray(1, char(rng() % 256)) + Hex("27 00 00");
    if (text > 0)
        r += Text_Record(text, rng);
    r += Hex("02 5A") + QByteArray(1, char(rng() % 200)) + Hex("01");  // flow temperature
    r += Hex("02 5E 2D 01");                                            // return temperature
    r += Hex("04 6D 2B 0A 6F 1C");                                      // date and time
    r += Hex("02 FD 74 10 0E");                                         // battery days
    if (rng() % 3 == 0)
        r += Text_Record(int(rng() % 190), rng);
    return r;
}

int Text_Length(std::mt19937& rng)
{
    static const int lengths[] = {0, 8, 30, 60, 100, 150, 190};
    return lengths[rng() % (sizeof lengths / sizeof lengths[0])];
}

// A radio telegram of meter id (short header, in plain, an RSSI byte).
QByteArray Radio_Telegram(uint32_t id, const QByteArray& records)
{
    QByteArray t = Hex("00 44 42 04");
    for (int i = 0; i < 4; ++i)
        t.append(char((id >> (8 * i)) & 0xFF));
    t += Hex("01 07 7A 2A 00 00 00") + records + Hex("00 50");
    // The length byte counts the bytes after it, but not the RSSI and its
    // filler.
    t[0] = char(qMin<qsizetype>(255, t.size() - 3));
    return t;
}

bool Flag(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

int Arg(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    const int meters = Arg(argc, argv, "--meters", 6);
    const int seed = Arg(argc, argv, "--seed", 1);
    const int every = std::max(20, Arg(argc, argv, "--telegram-ms", 700));
    std::mt19937 rng{unsigned(seed)};
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    try {
        std::unique_ptr<FakeMBusGateway> wired;
        if (Flag(argc, argv, "--wired")) {
            wired = std::make_unique<FakeMBusGateway>(10000);
            for (int m = 1; m <= meters; ++m) {
                const uint32_t id = 0x10000000u + uint32_t(m);
                QList<QByteArray> frames;
                for (int k = 0; k < 4; ++k)
                    frames << Fake_Meter_Frame(uint8_t(m), id, 0x0442, 1, 7, Records(Text_Length(rng), rng));
                wired->Add_Meter(uint8_t(m), id, frames);
            }
        }
        FakeMBusGateway wireless(10001);
        wireless.Script([](TFakeGatewayScript& s) { s.Radio.Kind = TFakeRadio::Telit; });
        // What reached the gateway, for the monkey's report.
        wireless.Before_Answer = [](const QByteArray& d) {
            std::printf("received %d bytes: %s\n", int(d.size()), d.left(40).toHex(' ').constData());
            std::fflush(stdout);
        };
        std::printf("fake gateway: 127.0.0.2 port 10001 (wireless)%s, %d meters\n", wired ? " and 10000 (wired)" : "",
                    meters);
        std::fflush(stdout);
        while (!gStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(every));
            bool listening = false;
            wireless.Script([&](TFakeGatewayScript& s) { listening = s.Radio.Receiving; });
            const QList<FakeMBusGateway::Received> got = wireless.Datagrams();
            if (!listening || got.isEmpty())
                continue;
            const uint32_t id = 0x20000000u + uint32_t(rng() % uint32_t(std::max(1, meters)));
            const QByteArray t = Radio_Telegram(id, Records(Text_Length(rng), rng));
            wireless.Send(t, got.last().From, got.last().FromPort);
            std::printf("telegram of %d bytes to %s:%u\n", int(t.size()), qPrintable(got.last().From),
                        unsigned(got.last().FromPort));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fake gateway: %s\n", e.what());
        return 1;
    }
    return 0;
}
