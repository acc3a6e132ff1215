#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "IrvakPluginApi.h"

namespace CObjectModule {
class CModuleProxy;
}

// The program's entry for one object of a plug-in: the module, the object's index inside the
// plug-in, the name and ID text given at creation, and the outcome of the last request.
// Requests take no lock: one object may be driven from two threads; the last status and last
// error are meaningful only to the thread that just made a request.
class CPluginObject {
public:
    // The first buffer of a text answer; a longer text is asked for again in a buffer of the size
    // the plug-in reports, up to kMaxTextSize.
    static constexpr uint32_t kTextBufferSize = 4096;
    static constexpr uint32_t kMaxTextSize = 64u << 20;

    CPluginObject(CObjectModule::CModuleProxy* module, int32_t index, std::string name,
                  std::string idText);
    CPluginObject(const CPluginObject&) = delete;
    CPluginObject& operator=(const CPluginObject&) = delete;

    // One request; true only when the plug-in was called, returned and reported status 0. The
    // last status and last error (from the record, when given) are kept.
    bool Request(int32_t code, PluginRequest* request);
    // The same, with this request's own status (the last status may already be another
    // thread's).
    bool Request(int32_t code, PluginRequest* request, int32_t& status);
    // A request whose answer is a text (codes 0, 2, 12, 13): the whole text, however long.
    bool RequestText(int32_t code, const void* input, uint32_t inputSize, std::string& text,
                     uint32_t firstBufferSize = kTextBufferSize);
    // The same; `noMemory` tells whether this request failed because memory ran out inside the
    // plug-in, as against being refused (HasRunOutOfMemory may be another request's).
    bool RequestText(int32_t code, const void* input, uint32_t inputSize, std::string& text,
                     uint32_t firstBufferSize, bool& noMemory);
    // A request whose input is a text (codes 0, 1, 3): sent with its terminating zero.
    bool SendText(int32_t code, std::string_view text);

    // The module's type id; empty without a module.
    std::string GetTypeId() const;
    CObjectModule::CModuleProxy* GetModule() const { return module_; }
    int32_t GetIndex() const { return index_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetIdText() const { return idText_; }
    int32_t GetLastStatus() const { return lastStatus_.load(std::memory_order_relaxed); }
    int32_t GetLastError() const { return lastError_.load(std::memory_order_relaxed); }
    // Whether a request of this entry has failed because memory ran out inside the plug-in
    // (status 1 with IRVAK_PLUGIN_ERROR_NO_MEMORY), as against being refused. Once set, it stays.
    bool HasRunOutOfMemory() const { return ranOutOfMemory_.load(std::memory_order_relaxed); }

private:
    CObjectModule::CModuleProxy* module_;
    int32_t index_;
    std::string name_;
    std::string idText_;
    std::atomic<int32_t> lastStatus_{0};
    std::atomic<int32_t> lastError_{0};
    std::atomic<bool> ranOutOfMemory_{false};
};
