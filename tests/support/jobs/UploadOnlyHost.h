#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "jobs/TransferJobHost.h"
#include "protocol/Connector.h"

// The program around a firmware upload that runs no commands and answers every question No:
// all a benchmark of the upload needs.
class CUploadOnlyHost : public CTransferJobHost {
public:
    explicit CUploadOnlyHost(CConnector& connector) : connector_(connector) {}
    CConnector& GetConnector() override { return connector_; }
    bool RunSimpleCommand(int, std::span<const uint8_t>, std::span<uint8_t>, size_t&) override {
        return false;  // an upload runs no commands
    }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }

private:
    CConnector& connector_;
};
