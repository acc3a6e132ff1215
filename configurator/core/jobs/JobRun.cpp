#include "jobs/JobRun.h"

#include <cerrno>
#include <new>

#include "base/SystemErrors.h"
#include "protocol/Connector.h"

std::string NoMemoryFailure(std::string_view failure) {
    return std::string(failure) + ": " + SystemErrorText(ENOMEM);
}

void RunJobBody(CConnector& connector, std::string_view failure,
                const std::function<void()>& body) {
    // The progress dialog takes device ID -1 as the end of the job, whatever happened.
    struct JobEnd {
        CConnector& connector;
        ~JobEnd() { connector.SetDeviceId(-1); }
    } jobEnd{connector};
    try {
        body();
        return;
    } catch (const std::bad_alloc&) {
        // Told below, after the unwinding has freed what the body held.
    }
    connector.LogSystemError("Job ended", ENOMEM);
    connector.PostResult(NoMemoryFailure(failure), -1, true);
    connector.Close();
}
