#include "link/Protocol.h"

bool CProtocol::Attach(CLowerDevice* lowerDevice) {
    if (lowerDevice == nullptr) {
        return false;
    }
    lowerDevice->BindProtocol(shared_from_this());
    return true;
}

CLowerDevice* CProtocol::GetLowerDevice() const {
    std::lock_guard<std::mutex> lock(lock_);
    return lowerDevice_;
}

void CProtocol::SetLowerDevice(CLowerDevice* lowerDevice) {
    std::lock_guard<std::mutex> lock(lock_);
    lowerDevice_ = lowerDevice;
}

void CProtocol::ForgetLowerDevice(CLowerDevice* lowerDevice) {
    std::lock_guard<std::mutex> lock(lock_);
    if (lowerDevice_ == lowerDevice) {
        lowerDevice_ = nullptr;
    }
}

bool CProtocol::Write(const void* data, size_t length) {
    CLowerDevice* lowerDevice = GetLowerDevice();
    return lowerDevice != nullptr && lowerDevice->Write(data, length);
}

bool CProtocol::WritePacket(ByteBlock block) {
    CLowerDevice* lowerDevice = GetLowerDevice();
    return lowerDevice != nullptr && lowerDevice->WritePacket(block);
}

bool CProtocol::Wait(uint32_t milliseconds) {
    return answerEvent_.Wait(milliseconds);
}

bool CProtocol::OnData(const uint8_t* /*data*/, size_t /*length*/) {
    return false;
}
