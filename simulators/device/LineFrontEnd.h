#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "PseudoTerminal.h"
#include "StreamSession.h"
#include "base/Event.h"

namespace devsim {

// A serial line that a simulator front end serves: a pseudo-terminal it creates (the
// configurator opens GetPath()), or an existing terminal it opens (one end of a socat pair, a
// cable). A thread waits for bytes and hands them to OnLineBytes; Stop wakes and joins it.
class CLineFrontEnd : private IStreamTransport {
public:
    using Clock = std::chrono::steady_clock;

    explicit CLineFrontEnd(std::shared_ptr<CDeviceEngine> engine);
    CLineFrontEnd(const CLineFrontEnd&) = delete;
    CLineFrontEnd& operator=(const CLineFrontEnd&) = delete;
    // A derived class calls Stop in its own destructor.
    virtual ~CLineFrontEnd();

    // Creates a pseudo-terminal pair and starts serving it. False with a reason.
    bool Start(std::string& error);
    // Opens an existing terminal (set raw) and starts serving it. False with a reason.
    bool StartOn(const std::string& path, std::string& error);
    void Stop();

    // The path the configurator opens (the path given to StartOn).
    const std::string& GetPath() const { return path_; }
    CDeviceEngine& GetEngine() { return session_.GetEngine(); }
    int GetFrameCount() const { return session_.GetFrameCount(); }

protected:
    // On the front end's thread: bytes that came down the line at `when`.
    virtual void OnLineBytes(const uint8_t* data, size_t length, Clock::time_point when) = 0;
    // How long the line may stay silent before OnIdle is called (-1: never). Asked again after
    // every read and every OnIdle.
    virtual int GetIdleTimeoutMs() const { return -1; }
    // On the front end's thread, after the idle time-out passed in silence.
    virtual void OnIdle() {}

    // Hands bytes of the data stream to the device; false when it drops the connection.
    bool ToDevice(const uint8_t* data, size_t length) {
        return session_.OnBytes(data, length, *this);
    }
    // How the device's bytes travel up the line (base: as they are).
    bool Send(const uint8_t* data, size_t length) override { return WriteLine(data, length); }
    bool WriteLine(const uint8_t* data, size_t length);
    bool Pause(uint32_t milliseconds) override;

private:
    bool Run(std::string& error);
    void Serve();

    CStreamSession session_;
    std::unique_ptr<PseudoTerminal> terminal_;
    int fd_ = -1;
    bool ownsFd_ = false;
    std::string path_;
    SockTools::Win32::CEventFd stop_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The transmitter behind a plain serial line (a direct adapter).
class CSerialDeviceSimulator : public CLineFrontEnd {
public:
    using CLineFrontEnd::CLineFrontEnd;
    ~CSerialDeviceSimulator() override { Stop(); }

protected:
    void OnLineBytes(const uint8_t* data, size_t length, Clock::time_point) override {
        ToDevice(data, length);
    }
};

}  // namespace devsim
