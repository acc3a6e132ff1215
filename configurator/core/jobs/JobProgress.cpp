/*
 * Drains the connector's message queue for a progress dialog and notes any failure line it passes
 * on. Asks a running job to stop and wakes its protocol's answer wait. Prefixes failure text for
 * display.
 */
#include "jobs/JobProgress.h"

#include <memory>
#include <utility>

#include "link/ConnectorDevice.h"
#include "link/Protocol.h"

std::vector<ConnectorMessage> CJobProgress::TakeMessages(size_t most) {
    std::vector<ConnectorMessage> messages;
    while (messages.size() < most) {
        // The loop ends early once the queue is empty, so fewer than `most` messages may come
        // back.
        std::unique_ptr<ConnectorMessage> message = connector_.PopMessage();
        if (!message) {
            break;
        }
        if (message->kind == ConnectorMessage::kFailure) {
            failureShown_ = true;
        }
        messages.push_back(std::move(*message));
    }
    return messages;
}

void CJobProgress::RequestStop() {
    connector_.SetStop(true);
    CConnectorDevice* channel = connector_.GetChannel();
    // Without a channel, only the stop flag is set; the wake-ups need the channel's protocol.
    if (channel == nullptr) {
        return;
    }
    if (std::shared_ptr<CProtocol> protocol = channel->GetProtocol()) {
        for (int i = 0; i < kStopWakeCount; ++i) {
            protocol->SignalAnswer();
        }
    }
}

std::string CJobProgress::GetShownText(const ConnectorMessage& message) {
    if (message.kind == ConnectorMessage::kFailure) {
        return kFailurePrefix + message.text;
    }
    return message.text;
}
