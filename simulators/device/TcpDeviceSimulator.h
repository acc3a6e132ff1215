#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceEngine.h"
#include "StreamSession.h"
#include "base/Event.h"

namespace devsim {

// The TCP front end of the transmitter simulator: listens on 127.0.0.1, serves one connection at
// a time (to any of its transmitters), cuts stream frames out of the bytes, hands packets to the
// engine and writes its answers, playing the transport faults the engine hands back.
class CTcpDeviceSimulator {
public:
    explicit CTcpDeviceSimulator(std::shared_ptr<CDeviceEngine> engine);
    // Several transmitters on one port, told apart by the DeviceID of each packet; not empty.
    explicit CTcpDeviceSimulator(std::vector<std::shared_ptr<CDeviceEngine>> engines);
    explicit CTcpDeviceSimulator(DeviceScenario scenario = {});
    CTcpDeviceSimulator(const CTcpDeviceSimulator&) = delete;
    CTcpDeviceSimulator& operator=(const CTcpDeviceSimulator&) = delete;
    ~CTcpDeviceSimulator();

    // Binds 127.0.0.1 at the port (0: any free one) and starts serving. False with a reason.
    bool Start(uint16_t port, std::string& error);
    void Stop();
    uint16_t GetPort() const { return port_; }
    CDeviceEngine& GetEngine() { return session_.GetEngine(); }
    int GetConnectionCount() const { return connections_; }
    // Frames received in all (answered or not).
    int GetFrameCount() const { return session_.GetFrameCount(); }
    // Every frame received, as it came.
    std::vector<std::vector<uint8_t>> GetReceivedFrames() const {
        return session_.GetReceivedFrames();
    }

private:
    void Serve();
    void ServeConnection(int fd);
    bool SendAll(int fd, const uint8_t* data, size_t length);
    // Waits until the descriptor is readable; false when the simulator stops or poll fails.
    bool WaitReadable(int fd);
    // Waits, waking early when the simulator stops; false then.
    bool Pause(uint32_t milliseconds);

    CStreamSession session_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    SockTools::Win32::CEventFd stop_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

}  // namespace devsim
