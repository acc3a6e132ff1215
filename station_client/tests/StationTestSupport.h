#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RvcLibrary.h"
#include "SessionOptions.h"
#include "StationServerSim.h"
#include "TempFolder.h"
#include "WaitLimit.h"

namespace stationtest {

using testsupport::kWaitLimit;
using testsupport::kWaitLimitMs;
using Bytes = std::vector<uint8_t>;

// Builds byte vectors by hand: little-endian numbers, strings as count and bytes.
class ByteWriter {
public:
    ByteWriter& U32(uint32_t v) {
        for (int s = 0; s < 32; s += 8)
            bytes_.push_back(static_cast<uint8_t>(v >> s));
        return *this;
    }
    ByteWriter& U32s(std::initializer_list<uint32_t> values) {
        for (uint32_t v : values)
            U32(v);
        return *this;
    }
    ByteWriter& I16(int16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        return *this;
    }
    ByteWriter& Str(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    ByteWriter& Raw(const Bytes& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    ByteWriter& Text(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    const Bytes& Get() const { return bytes_; }

private:
    Bytes bytes_;
};

// A frame header written out by hand.
Bytes FrameBytes(uint32_t type, uint32_t total, uint32_t length, uint32_t count, uint32_t index,
                 const Bytes& data);

// A peer on 127.0.0.1 that accepts one connection, records what it receives and writes what a
// test hands it.
class CRawPeer {
public:
    CRawPeer();
    ~CRawPeer();
    uint16_t Port() const { return port_; }
    // Waits for the connection and then until at least `count` bytes arrived.
    bool WaitForBytes(size_t count, std::chrono::milliseconds limit = kWaitLimit);
    Bytes Received();
    bool Write(const Bytes& bytes);
    void CloseConnection();

private:
    void Run();
    int listenFd_ = -1;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::mutex lock_;
    Bytes received_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The log line of a connection that closed on a packet declaring `total` bytes, more than the
// `bound` a packet may hold.
std::string OversizedPacketLine(uint32_t total, size_t bound);

// Options with the test's own folder and times no test waits out unless it sets them short.
rvc::CSessionOptions FastOptions(const std::string& folder);

// Waits until the condition holds, checking every 2 ms.
template <class Condition>
bool WaitFor(Condition&& condition, std::chrono::milliseconds limit = kWaitLimit) {
    return testsupport::WaitUntil(std::forward<Condition>(condition), limit);
}

std::string Cp1251(const std::string& utf8);

}  // namespace stationtest
