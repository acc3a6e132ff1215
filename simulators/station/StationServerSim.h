#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "SimRecords.h"
#include "SimWire.h"

// A station server for tests and for trying the program: it listens on 127.0.0.1, checks the
// login text, answers the login loads and the object-keyed lists from a data set, relays the
// transparent request to a fake device, answers keep-alives, sends pushes and can misbehave.
namespace stationsim {

// Request codes it answers.
enum : uint32_t {
    kReqLogin = 1,
    kReqObjects = 100,
    kReqSensors = 105,
    kReqClients = 109,
    kReqPins = 113,
    kReqObjectPins = 114,
    kReqDevices = 119,
    kReqObjectGroups = 123,
    kReqTransparent = 135,
    kReqImages = 155,
    kReqSchedules = 161,
};

// The device behind the transparent request (code 135).
class IFakeDevice {
public:
    virtual ~IFakeDevice() = default;
    // Takes the request body (two words and the data) and gives the answer bytes, or false with
    // the error text (UTF-8) that the server reports.
    virtual bool Transact(std::span<const uint8_t> request, Bytes& answer, std::string& error) = 0;
};

struct DataSet {
    std::vector<SimRecord> objects;
    std::vector<SimRecord> pins;
    std::vector<SimRecord> devices;
    std::vector<SimRecord> objectGroups;
    // Lists keyed by object ID.
    std::map<uint32_t, std::vector<SimRecord>> sensors, clients, objectPins, schedules, images;
    uint32_t loginAnswerWord = 0x00020001;
    // Answer bodies sent as they are instead of the data set's, by request code.
    std::map<uint32_t, Bytes> rawAnswers;
};

enum class Fault {
    None,
    IgnoreKeepAlives,   // keep-alives get no answer
    Silent,             // nothing is answered, keep-alives included
    WrongType,          // the answer goes out as a type-2 packet
    BadStructure,       // the answer holds 6 data bytes
    SkipFragmentIndex,  // the answer's second fragment carries index 2
    DropOnRequest,      // the connection is closed instead of answering
    DropMidAnswer,      // half of the answer's first frame, then the connection is closed
    InflatedTotal,      // the answer's frames declare the total given to SetInflatedTotal
};

class CStationServerSim {
public:
    // The login the server accepts (UTF-8).
    CStationServerSim(std::string user, std::string password);
    CStationServerSim(const CStationServerSim&) = delete;
    CStationServerSim& operator=(const CStationServerSim&) = delete;
    ~CStationServerSim();

    // Listens on 127.0.0.1 (port 0: any free port). False when it cannot.
    bool Start(uint16_t port = 0);
    uint16_t GetPort() const { return port_; }
    // Closes the listening socket; connections stay.
    void StopListening();
    // Listens again on the same port.
    bool StartListening();
    // Closes every connection and the listener and ends every thread.
    void Stop();

    void SetDataSet(DataSet data);
    void SetDevice(std::shared_ptr<IFakeDevice> device);
    // A fault for one request code (0: every request; keep-alive faults ignore the code).
    void SetFault(Fault fault, uint32_t requestCode = 0);
    // Answers to this request code wait until ReleaseAnswers (or Stop).
    void HoldAnswers(uint32_t requestCode);
    void ReleaseAnswers();
    // Frames go out in small pieces with short pauses, so the client receives them in parts.
    void SetDribble(bool dribble);
    // The total that the frames of an answer declare under Fault::InflatedTotal.
    void SetInflatedTotal(uint32_t total);

    // Sends a push (code and body) to every logged-in connection; the number of connections.
    size_t SendPush(uint32_t code, const Bytes& body);
    // Sends pushes of one code, one per body, to every logged-in connection in one write, as a
    // server that has them all at once; the number of connections.
    size_t SendPushes(uint32_t code, const std::vector<Bytes>& bodies);
    // Sends these bytes as they are (frames of its own making, or none) to every logged-in
    // connection; the number of connections.
    size_t SendRaw(const Bytes& bytes);
    void DropConnections();

    std::vector<uint32_t> GetRequestCodes() const;
    size_t GetLoginCount() const;  // successful logins
    size_t GetKeepAliveCount() const;
    size_t GetConnectionCount() const;  // connections open now
    // Waits until the condition holds, checked every few milliseconds; false after the time.
    bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) const;

private:
    struct Connection;
    void AcceptLoop();
    void Serve(const std::shared_ptr<Connection>& connection);
    bool HandlePacket(Connection& connection, const Frame& packet);
    bool Answer(Connection& connection, uint32_t code, bool failed, const Bytes& body);
    Bytes AnswerBody(uint32_t code, const Bytes& request, bool& failed, std::string& error);
    bool Write(Connection& connection, const Bytes& bytes);
    // Waits while answers to the code are held; false when the server stops meanwhile.
    bool WaitWhileHeld(uint32_t code);
    Fault FaultFor(uint32_t code) const;

    const std::string user_;
    const std::string password_;

    int listenFd_ = -1;
    int wakeFd_ = -1;
    uint16_t port_ = 0;
    std::thread acceptThread_;

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    DataSet data_;
    std::shared_ptr<IFakeDevice> device_;
    Fault fault_ = Fault::None;
    uint32_t faultCode_ = 0;
    std::optional<uint32_t> heldCode_;
    bool dribble_ = false;
    uint32_t inflatedTotal_ = 0;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::vector<std::thread> serveThreads_;
    std::vector<uint32_t> requestCodes_;
    size_t logins_ = 0;
    size_t keepAlives_ = 0;
};

// A device that answers every request with its own bytes.
class CEchoDevice : public IFakeDevice {
public:
    bool Transact(std::span<const uint8_t> request, Bytes& answer, std::string& error) override;
};

}  // namespace stationsim
