// The station server simulator as a program: listens on 127.0.0.1 with a small data set (three
// devices, numbers 1 to 3; the object of device 3 is in alarm) and a device that echoes every
// transparent request, until it is interrupted.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "StationServerSim.h"

namespace {

stationsim::DataSet DemoDataSet() {
    using stationsim::RecordKind;
    using stationsim::SimRecord;
    stationsim::DataSet data;
    data.objectGroups.push_back(SimRecord(RecordKind::ObjectGroup)
                                    .Set("ID", 1)
                                    .Set("Number", 1)
                                    .SetText("Name", "Группа 1"));
    // Object 3 is in alarm (with its timers set), so that its transmitter shows server state 2.
    constexpr int64_t kAlarm = 0x1000000;
    for (int i = 1; i <= 3; ++i) {
        data.objects.push_back(SimRecord(RecordKind::Object)
                                   .Set("ID", 100 + i)
                                   .Set("Group", 1)
                                   .Set("Number", i)
                                   .Set("DeviceID", 200 + i)
                                   .SetText("Name", "Объект " + std::to_string(i))
                                   .SetText("Settings", i == 3 ? "Timer.2=30" : "")
                                   .Set("State", i == 3 ? kAlarm : 0));
        data.devices.push_back(SimRecord(RecordKind::Device)
                                   .Set("ID", 200 + i)
                                   .Set("Number", i)
                                   .SetText("Name", "Прибор " + std::to_string(i)));
    }
    return data;
}

void Usage() {
    std::fprintf(stderr, "usage: station_server_sim [--port N] [--user NAME] [--password TEXT]\n");
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long port = 0;
    std::string user = "operator";
    std::string password = "operator";
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--port") == 0 && hasValue) {
            char* end = nullptr;
            port = std::strtoul(argv[++i], &end, 10);
            if (*end != '\0' || port > 65535) {
                Usage();
                return 2;
            }
        } else if (std::strcmp(argv[i], "--user") == 0 && hasValue) {
            user = argv[++i];
        } else if (std::strcmp(argv[i], "--password") == 0 && hasValue) {
            password = argv[++i];
        } else {
            Usage();
            return 2;
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // every thread started later blocks them too

    stationsim::CStationServerSim server(user, password);
    server.SetDataSet(DemoDataSet());
    server.SetDevice(std::make_shared<stationsim::CEchoDevice>());
    if (!server.Start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%lu\n", port);
        return 1;
    }
    std::printf("Station server simulator listening on 127.0.0.1:%u\n", server.GetPort());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
    return 0;
}
