/*
 * Runs the station event thread of CRVC_Adapter and turns library notifications and server events
 * into listener calls. Run waits on the session together with the stop event, and after each wake
 * reads the queued events through ReadEvents. ReadEvents grows the buffer for large events; when
 * reading goes wrong it drops the library's queue and has every device state refreshed instead.
 * Only device-state events reach RefreshDeviceState, while connection and device-list
 * notifications refresh all states. The stopping_ flag, checked after every wait and read, ends
 * the thread.
 */
#include "station/RVC_Adapter.h"

#include <tinyxml.h>

#include <algorithm>
#include <new>

#include "station/RVC_ClientProxy.h"
#include "station/ServerRecords.h"
#include "station/ServerStateListener.h"
#include "station/ServerText.h"

namespace {

// Server events that change one device's state: Type 2 with these subtypes.
constexpr int16_t kStateEventType = 2;
bool IsDeviceStateEvent(const CSimpleEventData& event) {
    return event.type == kStateEventType && (event.subType == 4 || event.subType == 5);
}

}  // namespace

CRVC_Adapter::CRVC_Adapter(CRVC_ClientProxy* proxy, CServerStateListener* listener,
                           size_t largestEventBuffer)
    : CRVC_Client(proxy),
      listener_(listener),
      largestEventBuffer_(largestEventBuffer),
      buffer_(std::min(kEventBufferSize, largestEventBuffer), '\0') {}

CRVC_Adapter::~CRVC_Adapter() {
    // The thread stops first, so no event is read and no listener is called while or after the
    // handle is closed.
    StopEvents();
    CloseSession();
}

void CRVC_Adapter::StartEvents() {
    if (!IsStarted()) {
        Start();
    }
}

void CRVC_Adapter::StopEvents() {
    // The flag is set before the event, so the woken thread finds it at its check after the wait.
    stopping_ = true;
    stopEvent_.Set();
    Wait();
}

bool CRVC_Adapter::IsConnected() {
    return !lost_ && CRVC_Client::IsConnected();
}

int CRVC_Adapter::OnServerNotify(int32_t code, const std::string&) {
    // Before the listener reads any state again.
    if (code == RVC_NOTIFY_CONNECTION_LOST || code == RVC_NOTIFY_CONNECTION_RESTORED) {
        // Set before the listener calls below, so a RefreshAllDeviceStates made for a loss already
        // sees IsConnected false.
        lost_ = code == RVC_NOTIFY_CONNECTION_LOST;
    }
    if (listener_ == nullptr) {
        return 0;
    }
    switch (code) {
        case RVC_NOTIFY_CONNECTION_LOST:
        case RVC_NOTIFY_CONNECTION_RESTORED:
            listener_->ServerConnectionChanged(code == RVC_NOTIFY_CONNECTION_RESTORED);
            listener_->RefreshAllDeviceStates();
            break;
        case RVC_NOTIFY_DEVICE_ADDED:
        case RVC_NOTIFY_DEVICE_DELETED:
        case RVC_NOTIFY_EVENTS_DROPPED:
            listener_->RefreshAllDeviceStates();
            break;
        default:
            break;
    }
    return 0;
}

unsigned CRVC_Adapter::Run() {
    const RvcFunctions& functions = GetProxy()->Functions();
    while (!stopping_) {
        const int32_t handle = GetHandle();
        if (handle < 0) {
            break;
        }
        // Waits with no timeout on the session and on the stop event's descriptor together, so
        // StopEvents can end the wait.
        const int32_t result = functions.waitEvent(handle, RVC_INFINITE, stopEvent_.GetFd());
        if (stopping_) {
            break;
        }
        if (result == RVC_OK) {
            try {
                ReadEvents();
            } catch (const std::bad_alloc&) {
                DropEventsForMemory(handle);
            }
        } else if (result == RVC_BAD_HANDLE) {
            break;  // the session is gone (the library was finalised): no event comes any more
        } else if (result != RVC_EXTRA_EVENT) {
            // Any other result pauses 100 ms, shorter if the stop event is set meanwhile;
            // RVC_EXTRA_EVENT loops straight back to the wait.
            stopEvent_.Wait(static_cast<uint32_t>(kRetryPause.count()));
        }
    }
    return 0;
}

void CRVC_Adapter::ReadEvents() {
    const RvcFunctions& functions = GetProxy()->Functions();
    size_t read = 0;
    while (!stopping_) {
        const int32_t handle = GetHandle();
        if (handle < 0) {
            return;
        }
        const int32_t result =
            functions.readEvent(handle, buffer_.data(), static_cast<int32_t>(buffer_.size()));
        // The buffer is too small for the next event, so it doubles up to largestEventBuffer and
        // the read is retried, e.g. 65536 bytes reach 16 MiB in eight steps. At the limit the
        // queue is dropped.
        if (result == RVC_BAD_ARGUMENT) {
            if (buffer_.size() >= largestEventBuffer_) {
                LogFault("Station event thread",
                         "an event larger than the event buffer, the queued events are dropped");
                ForgetEvents(handle);
                return;
            }
            buffer_.resize(std::min(buffer_.size() * 2, largestEventBuffer_));
            continue;
        }
        if (result != RVC_OK) {
            return;
        }
        // read counts the events taken in this call: events 1 to 1000 are handled, and the 1001st,
        // already read, is dropped with the rest of the queue.
        if (read++ == kMaxEventsInARow) {
            ForgetEvents(handle);
            return;
        }
        HandleEvent(ServerXmlToUtf8(TextInBuffer(buffer_)));
    }
}

void CRVC_Adapter::ForgetEvents(int32_t handle) {
    GetProxy()->Functions().resetEventQueue(handle);
    if (listener_ != nullptr) {
        listener_->RefreshAllDeviceStates();
    }
}

void CRVC_Adapter::DropEventsForMemory(int32_t handle) {
    // As with an event too large for the buffer, the queue goes, so that the event memory ran
    // out for does not hold back every later one.
    LogFault("Station event thread", "out of memory, the queued events are dropped");
    try {
        ForgetEvents(handle);
    } catch (const std::bad_alloc&) {
        LogFault("Station event thread", "out of memory, the device states are not read");
    }
    // Memory may come back meanwhile; the thread does not spin while it is short.
    stopEvent_.Wait(static_cast<uint32_t>(kRetryPause.count()));
}

void CRVC_Adapter::HandleEvent(const std::string& xml) {
    TiXmlDocument document;
    if (!ParseUtf8Xml(xml, document)) {
        return;  // an event that does not parse is skipped
    }
    const TiXmlElement* list = document.FirstChildElement("eventlist");
    // Only the first event element of the list is examined; a missing list or element ends here
    // with no call.
    const TiXmlElement* element = list != nullptr ? list->FirstChildElement("event") : nullptr;
    CSimpleEventData event;
    if (element != nullptr && event.LoadXml(*element) && IsDeviceStateEvent(event) &&
        listener_ != nullptr) {
        listener_->RefreshDeviceState(static_cast<int32_t>(event.deviceNumber));
    }
}
