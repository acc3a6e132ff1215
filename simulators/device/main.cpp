// Runs the transmitter simulator by hand: listens on 127.0.0.1 and prints the port.
//   irvak-device-simulator [--port N] [--scenario file.ini]

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DeviceScenario.h"
#include "TcpDeviceSimulator.h"
#include "base/TextHelpers.h"

int main(int argc, char** argv) {
    devsim::DeviceScenario scenario;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string error;
        if (arg == "--port" && i + 1 < argc) {
            if (!ParseInt(argv[++i], port) || port < 0 || port > 65535) {
                std::fprintf(stderr, "bad port: %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--scenario" && i + 1 < argc) {
            if (!devsim::LoadScenarioFile(argv[++i], scenario, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--scenario file.ini]\n", argv[0]);
            return 2;
        }
    }
    // Block the stop signals before any thread starts, then wait for one of them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    devsim::CTcpDeviceSimulator simulator(scenario);
    std::string error;
    if (!simulator.Start(static_cast<uint16_t>(port), error)) {
        std::fprintf(stderr, "cannot listen: %s\n", error.c_str());
        return 1;
    }
    std::printf("Listening on 127.0.0.1:%u (DeviceID %d)\n", simulator.GetPort(),
                scenario.deviceId);
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    simulator.Stop();
    return 0;
}
