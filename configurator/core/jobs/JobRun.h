#pragma once

#include <functional>
#include <string>
#include <string_view>

class CConnector;

// A failure line whose reason is that memory ran out: "<failure>: недостаточно памяти".
std::string NoMemoryFailure(std::string_view failure);

// Runs the body of a job's worker thread so that the job ends as the progress dialog expects
// whatever the body does: the connector's device ID is -1 at the end, also when the body throws.
// Memory that runs out in the body and is not dealt with there ends the job as a failure does:
// the line NoMemoryFailure(`failure`) (code -1), then the connection closed, once the exception
// has given back what it held. Nothing of it reaches the end of the thread unreported.
void RunJobBody(CConnector& connector, std::string_view failure, const std::function<void()>& body);
