#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/Thread.h"
#include "link/ConnectorDevice.h"
#include "link/Protocol.h"
#include "protocol/Connector.h"

// What the progress dialog's cancel button does: the stop flag, and five wake-ups of the answer
// wait.
inline void CancelJob(CConnector& connector) {
    connector.SetStop(true);
    CConnectorDevice* channel = connector.GetChannel();
    auto protocol = channel != nullptr ? channel->GetProtocol() : nullptr;
    for (int i = 0; protocol && i < 5; ++i) {
        protocol->SignalAnswer();
    }
}

// Runs a job's worker while taking the connector's lines as the progress dialog does (as
// "kind|code|text"), handing each to `onLine` as it comes, every `pollMs` (the dialog takes them
// every 100 ms; a test takes them at once). Returns every line once the worker has ended, or once
// the time is up (then the job is asked to stop and waited for).
inline std::vector<std::string> RunJobCollecting(
    SockTools::Win32::CThread& job, CConnector& connector,
    const std::function<void(const std::string&)>& onLine, int limitMs, int pollMs = 1) {
    std::vector<std::string> lines;
    auto take = [&] {
        while (auto message = connector.PopMessage()) {
            lines.push_back(std::to_string(message->kind) + "|" + std::to_string(message->code) +
                            "|" + message->text);
            onLine(lines.back());
        }
    };
    job.Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (job.IsRunning()) {
        take();
        if (std::chrono::steady_clock::now() > deadline) {
            CancelJob(connector);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    job.Wait();
    take();
    return lines;
}
