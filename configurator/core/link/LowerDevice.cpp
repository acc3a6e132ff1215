/*
 * Gives a byte-moving device its base behaviour: its waits and writes fail, and it owns the
 * binding to one protocol object, which the destructor releases.
 */
#include "link/LowerDevice.h"

#include "link/Protocol.h"

CLowerDevice::CLowerDevice(std::string name) : name_(std::move(name)) {}

CLowerDevice::~CLowerDevice() {
    UnbindProtocol();
}

bool CLowerDevice::Wait(uint32_t /*milliseconds*/) {
    return false;
}

bool CLowerDevice::WritePacket(ByteBlock /*block*/) {
    return false;
}

bool CLowerDevice::Write(const void* /*data*/, size_t /*length*/) {
    return false;
}

void CLowerDevice::BindProtocol(std::shared_ptr<CProtocol> protocol) {
    // The pointer is swapped under this device's lock, but the calls into the protocol run outside
    // it, since they take the protocol's own lock.
    std::shared_ptr<CProtocol> previous;
    {
        std::lock_guard<std::mutex> lock(lock_);
        previous = std::move(protocol_);
        protocol_ = protocol;
    }
    // Rebinding the same object skips ForgetLowerDevice, so its back-pointer is never left null
    // between the two calls.
    if (previous && previous != protocol) {
        previous->ForgetLowerDevice(this);
    }
    if (protocol) {
        protocol->SetLowerDevice(this);
    }
    // `previous` is released here: the last reference destroys the old protocol object.
}

std::shared_ptr<CProtocol> CLowerDevice::GetProtocol() const {
    std::lock_guard<std::mutex> lock(lock_);
    return protocol_;
}

bool CLowerDevice::DeliverToProtocol(const uint8_t* data, size_t length) {
    std::shared_ptr<CProtocol> protocol = GetProtocol();
    // With no bound protocol, the bytes count as refused.
    return protocol && protocol->OnData(data, length);
}

void CLowerDevice::UnbindProtocol() {
    BindProtocol(nullptr);
}

std::string CLowerDevice::DescribeLineLoss(const std::string& what) {
    return "Связь с прибором потеряна: " + what;
}

void CLowerDevice::WakeProtocolForLoss() {
    if (std::shared_ptr<CProtocol> protocol = GetProtocol()) {
        protocol->SignalAnswer();
    }
}
