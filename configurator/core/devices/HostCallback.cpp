// The program's side of the plug-ins' host callback.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/CodeTables.h"
#include "base/Cp1251.h"
#include "devices/DeviceHelper.h"

namespace {

// Plug-ins asking for a device record must leave at least this much room in their output.
constexpr uint32_t kDeviceRecordSize = sizeof(DeviceRecord);

// Copies an answer into the caller's output; false (nothing written) when it does not fit.
bool WriteAnswer(const void* data, size_t size, void* output, uint32_t outputSize,
                 uint32_t* outputLength) {
    // The reported length is zeroed first, so any refusal tells the plug-in that 0 bytes were
    // written.
    if (outputLength != nullptr) {
        *outputLength = 0;
    }
    // A null output counts as no room, so only an empty answer succeeds without a buffer. For
    // example, 12 bytes into an outputSize of 8 gives false and leaves *outputLength at 0.
    if (size > (output != nullptr ? outputSize : 0)) {
        return false;
    }
    if (size > 0) {
        std::memcpy(output, data, size);
    }
    if (outputLength != nullptr) {
        *outputLength = static_cast<uint32_t>(size);
    }
    return true;
}

template <typename Value>
void AppendBytes(std::vector<uint8_t>& bytes, const Value* values, size_t count) {
    // Copies the values' bytes in memory order, host byte order and any struct padding included.
    const auto* first = reinterpret_cast<const uint8_t*>(values);
    bytes.insert(bytes.end(), first, first + count * sizeof(Value));
}

}  // namespace

int32_t CDeviceHelper::HostCallback(void* userValue, const char* typeId, int32_t code,
                                    const void* input, uint32_t inputSize, void* output,
                                    uint32_t outputSize, uint32_t* outputLength) {
    // Without the helper or a type ID there is nothing to answer, so the result is the failure
    // value 0.
    if (userValue == nullptr || typeId == nullptr) {
        return 0;
    }
    auto* helper = static_cast<CDeviceHelper*>(userValue);
    // Nothing may unwind into the plug-in: a failure is a 0 result. A save that memory runs out
    // for is told by the save itself; what else memory runs out for goes to the log.
    try {
        return helper->OnPluginCallback(typeId, code, input, inputSize, output, outputSize,
                                        outputLength)
                   ? 1
                   : 0;
    } catch (const std::bad_alloc&) {
        // Building the log line allocates too, so logging gets its own try. Whatever it throws is
        // dropped, and the result stays 0.
        try {
            helper->connector_.LogSystemError(
                "Cannot answer callback " + std::to_string(code) + " of " + typeId, ENOMEM);
        } catch (...) {
        }
    } catch (...) {
    }
    return 0;
}

void CDeviceHelper::FillDeviceRecord(const CDeviceObject* object, DeviceRecord& record) const {
    // Zeroing first pads both text fields with zeros. A type ID as long as its field fills it with
    // no terminating zero.
    std::memset(&record, 0, sizeof record);
    const std::string& typeId = object->GetTypeId();
    std::memcpy(record.typeId, typeId.data(), std::min(typeId.size(), sizeof record.typeId));
    const std::string_view name = CutUtf8(object->GetDisplayName(), sizeof record.displayName);
    std::memcpy(record.displayName, name.data(), name.size());
    record.modelNumber = object->GetTypeCode();
    record.typeFlags = object->GetTypeFlags();
    record.pid = object->GetPID();
    record.partition = object->GetPartition();
    record.address = object->GetAddress();
}

bool CDeviceHelper::OnPluginCallback(std::string_view typeId, int32_t code, const void* input,
                                     uint32_t inputSize, void* output, uint32_t outputSize,
                                     uint32_t* outputLength) {
    if (code == kHostCodeParameterChanged) {
        // The input is two int32 values: the object ID, then a command to queue, where -1 means
        // none. An unknown object still counts as answered.
        if (input == nullptr || inputSize != 2 * sizeof(int32_t)) {
            return false;
        }
        int32_t values[2] = {};
        std::memcpy(values, input, sizeof values);
        // The list lock is held across the lookup, the save and the queueing, so the object cannot
        // go away in between.
        CListLock lock(*this);
        if (CDeviceObject* object = FindObject(values[0])) {
            SaveObject(object);
            if (values[1] != -1) {
                AddPendingCommand(object, values[1]);
            }
        }
        return true;
    }
    if (code == kHostCodeTabShown) {
        if (input == nullptr || inputSize == 0) {
            return false;
        }
        // The tab text need not end in a zero. strnlen keeps the read within inputSize.
        const char* text = static_cast<const char*>(input);
        ui_.ShowInformationText(
            GetTabText(typeId, std::string_view(text, strnlen(text, inputSize))));
        return true;
    }
    // Every remaining code must lie in this range and start its input with the asking object's ID.
    if (code < kHostCodeSiblingLoops || code > kHostCodeModuleRecords) {
        return false;
    }
    if (input == nullptr || inputSize < sizeof(int32_t)) {
        return false;
    }
    int32_t objectId = 0;
    std::memcpy(&objectId, input, sizeof objectId);
    CListLock lock(*this);
    CDeviceObject* asking = FindObject(objectId);
    if (asking == nullptr) {
        // Codes 3 to 5 have nothing to tell about an unknown object.
        if (code <= kHostCodeOutputRecords && outputLength != nullptr) {
            *outputLength = 0;
        }
        return code <= kHostCodeOutputRecords;
    }
    if (code == kHostCodeDeviceRecord) {
        // The whole record must fit before it is filled. A smaller buffer fails without writing
        // anything.
        if (output == nullptr || outputSize < kDeviceRecordSize) {
            return false;
        }
        DeviceRecord record;
        FillDeviceRecord(asking, record);
        return WriteAnswer(&record, sizeof record, output, outputSize, outputLength);
    }
    return AnswerSiblingQuery(code, asking, output, outputSize, outputLength);
}

bool CDeviceHelper::AnswerSiblingQuery(int32_t code, CDeviceObject* asking, void* output,
                                       uint32_t outputSize, uint32_t* outputLength) {
    // Siblings are the objects gathered from the asking object's master transmitter, not counting
    // the asking object itself.
    CDeviceObject* transmitter = GetMasterTransmitter(asking);
    if (transmitter == nullptr) {
        // Without a transmitter there are no siblings.
        if (code == kHostCodeModuleRecords) {
            return false;
        }
        return WriteAnswer(nullptr, 0, output, outputSize, outputLength);
    }
    std::vector<CDeviceObject*> siblings;
    CollectRelatedObjects(transmitter, -1, siblings);
    std::erase(siblings, asking);

    std::vector<uint8_t> answer;
    switch (code) {
        case kHostCodeSiblingLoops: {
            const int32_t partition = asking->GetPartition();
            // Only Pkp siblings in the asking object's partition contribute. Their loop lists are
            // joined as int32 values; for example, lists {1,2} and {5} give 12 bytes.
            for (CDeviceObject* sibling : siblings) {
                if (sibling->GetKind() == kDeviceKindPkp && sibling->GetPartition() == partition) {
                    std::vector<int32_t> loops;
                    sibling->QueryIntList(loops);
                    AppendBytes(answer, loops.data(), loops.size());
                }
            }
            break;
        }
        case kHostCodePartitionsInUse:
            for (CDeviceObject* sibling : siblings) {
                std::vector<int32_t> numbers;
                // A Par sibling gives its own address and an Ext sibling its address list. Any
                // other kind appends nothing.
                if (sibling->GetKind() == kDeviceKindPar) {
                    numbers.push_back(sibling->GetAddress());
                } else if (sibling->GetKind() == kDeviceKindExt) {
                    sibling->QueryAddressList(numbers);
                }
                AppendBytes(answer, numbers.data(), numbers.size());
            }
            break;
        case kHostCodeOutputRecords:
            for (CDeviceObject* sibling : siblings) {
                // The output records of the Pkp and Ext siblings are joined in sibling order.
                if (sibling->GetKind() == kDeviceKindPkp || sibling->GetKind() == kDeviceKindExt) {
                    std::vector<ControlOutputRecord> records;
                    sibling->QueryOutputRecords(records);
                    AppendBytes(answer, records.data(), records.size());
                }
            }
            break;
        case kHostCodeModuleRecords:
            for (CDeviceObject* sibling : siblings) {
                // The answer holds one whole DeviceRecord per Ext sibling, so n modules take n
                // times kDeviceRecordSize bytes.
                if (sibling->GetKind() == kDeviceKindExt) {
                    DeviceRecord record;
                    FillDeviceRecord(sibling, record);
                    AppendBytes(answer, &record, 1);
                }
            }
            break;
        default:
            return false;
    }
    // The answer is written whole or not at all. A buffer too small gives false with a length of
    // 0, so the plug-in is not told the size it would need.
    return WriteAnswer(answer.data(), answer.size(), output, outputSize, outputLength);
}
