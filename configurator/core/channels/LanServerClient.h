#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the LAN channel needs from the station server connection it talks through.
class CLanServerClient {
public:
    virtual ~CLanServerClient() = default;

    virtual bool IsConnected() = 0;
    // The server's transparent request: {device ID, packet kind, data} out, the device's answer
    // bytes in. Returns 0 on success or the library's code; `written` receives the answer length.
    virtual int Transparent(int deviceId, int kind, const uint8_t* data, size_t length,
                            uint8_t* output, size_t outputSize, size_t& written) = 0;
    // The text of the last failure.
    virtual std::string QueryText() = 0;
    // From another thread: ends a transparent request that waits for its answer as its time
    // running out would; when none waits, the next one fails so at once.
    virtual void CancelTransparent() {}
    // Forgets a cancel that no transparent request has taken yet.
    virtual void KeepTransparent() {}
};
