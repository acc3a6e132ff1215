/*
 * Holds a channel's shared state: the flags set when a protocol is attached, plus the error text
 * and the stop flag, each behind its own mutex so the worker and a stopping thread can both reach
 * them.
 */
#include "link/ConnectorDevice.h"

CConnectorDevice::CConnectorDevice(CConfig* config, std::string sectionName)
    : config_(config), sectionName_(std::move(sectionName)) {}

void CConnectorDevice::AttachSoftProtocol(std::shared_ptr<CProtocol> protocol) {
    // This replaces every flag, so a no-authentication or plain-payload bit set before is cleared.
    SetFlags(kSoftMode);
    BindProtocol(std::move(protocol));
}

void CConnectorDevice::AttachProtocol(std::shared_ptr<CProtocol> protocol) {
    SetFlags(0);
    BindProtocol(std::move(protocol));
}

std::string CConnectorDevice::GetErrorText() const {
    std::lock_guard<std::mutex> lock(errorLock_);
    return errorText_;
}

void CConnectorDevice::SetError(std::string text) {
    std::lock_guard<std::mutex> lock(errorLock_);
    errorText_ = std::move(text);
}

void CConnectorDevice::SetStopFlag(StopFlag stop) {
    std::lock_guard<std::mutex> lock(stopLock_);
    stop_ = std::move(stop);
}

CConnectorDevice::StopFlag CConnectorDevice::GetStopFlag() const {
    std::lock_guard<std::mutex> lock(stopLock_);
    return stop_;
}

bool CConnectorDevice::IsStopped() const {
    // The flag pointer is copied under the lock and read outside it; a null flag means not
    // stopped.
    StopFlag stop = GetStopFlag();
    return stop && *stop;
}
