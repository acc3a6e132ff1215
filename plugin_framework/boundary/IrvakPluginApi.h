/* The boundary between the configurator and its device plug-ins.
 *
 * Every device plug-in is a module that exports exactly the six entry points declared below, with
 * C linkage. The program loads it, calls PluginLoad once, reads its identity with GetPluginInfo
 * and then creates, drives and deletes device objects. No C++ exception crosses this boundary in
 * either direction: every failure is a status value or a zero result.
 *
 * All records are native x86_64 layouts (pointers 8 bytes); their sizes and offsets are checked
 * below. Texts are NUL-terminated UTF-8. Buffers belong to the caller. */
#ifndef IRVAK_PLUGIN_API_H
#define IRVAK_PLUGIN_API_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The class text every device plug-in reports, and its version text. */
#define IRVAK_PLUGIN_CLASS_NAME "IrvakSystemDevice"
#define IRVAK_PLUGIN_VERSION_TEXT "1.0"

/* Identity of a plug-in, filled by GetPluginInfo. The caller zeroes the record and sets the size.
 * The four texts belong to the plug-in and stay valid while it is loaded. */
typedef struct PluginInfo {
    uint32_t size; /* must be sizeof(PluginInfo), 88 */
    uint32_t reserved0;
    const char* className;   /* IRVAK_PLUGIN_CLASS_NAME */
    const char* typeId;      /* such as "SPI.Irvak.L3.02" */
    const char* displayName; /* Russian display name */
    const char* version;     /* IRVAK_PLUGIN_VERSION_TEXT */
    uint32_t typeCode;       /* low 16 bits the model number, high 16 bits the type flags */
    uint8_t reserved[44];    /* not written by the plug-in */
} PluginInfo;

/* Type flags in the high half of PluginInfo.typeCode: a transmitter that can carry a
 * control-group bus; a partition whose panels may be made master; an extension module kept out
 * of the transmitter's configuration records. */
#define IRVAK_TYPE_FLAG_CONTROL_BUS 0x10000u
#define IRVAK_TYPE_FLAG_MASTER_PANEL 0x20000u
#define IRVAK_TYPE_FLAG_NO_ADDRESS_LIST 0x40000u
#define IRVAK_TYPE_MODEL_MASK 0xFFFFu

/* The argument record of PluginObjectHandler, owned by the caller. */
typedef struct PluginRequest {
    uint32_t size; /* must be sizeof(PluginRequest), 48 */
    uint32_t reserved0;
    const void* input;
    uint32_t inputSize;
    uint32_t reserved1;
    void* output;
    uint32_t outputSize;
    /* Bytes the plug-in produced. For a text answer the text length plus its terminating zero;
     * when a text does not fit, the request fails and this holds the size that is needed. */
    uint32_t outputLength;
    /* Written whenever the status is 1: the object's last error, or IRVAK_PLUGIN_ERROR_NO_MEMORY
     * when memory ran out inside the plug-in. */
    uint32_t lastError;
    uint32_t reserved2;
} PluginRequest;

/* A request record for the given buffers: its size set, everything else zero. */
static inline PluginRequest MakePluginRequest(const void* input, uint32_t inputSize, void* output,
                                              uint32_t outputSize) {
    PluginRequest request;
    memset(&request, 0, sizeof request);
    request.size = sizeof(PluginRequest);
    request.input = input;
    request.inputSize = inputSize;
    request.output = output;
    request.outputSize = outputSize;
    return request;
}

/* Input of request 8: a family query, owned by the caller. */
typedef struct PluginQuery {
    int32_t kind;
    uint32_t reserved0;
    const void* input;
    uint32_t inputSize;
    uint32_t reserved1;
    void* output;
    uint32_t outputSize;
    uint32_t outputLength; /* written by the answering device */
} PluginQuery;

/* Request codes of PluginObjectHandler. */
enum PluginRequestCode {
    kPluginRequestExportConfig = 0,     /* in: key text (empty: all); out: text */
    kPluginRequestImportConfig = 1,     /* in: "key=value" lines */
    kPluginRequestExportParameters = 2, /* in: int32 parameter id (-1: all); out: text */
    kPluginRequestImportParameters = 3, /* in: "id=value" lines */
    kPluginRequestBuildCommand = 4,     /* in: int32 command code; out: command block */
    kPluginRequestAcceptAnswer = 5,     /* in: int32 command code; out: the answer block */
    kPluginRequest6 = 6,
    kPluginRequest7 = 7,
    kPluginRequestQuery = 8,            /* in: PluginQuery */
    kPluginRequestCreatePages = 9,      /* in: QWidget* parent; out: QWidget* page host */
    kPluginRequestAttachPages = 10,     /* no record needed */
    kPluginRequestSetHostCallback = 11, /* in: PluginHostCallbackSetup */
    kPluginRequestListCommands = 12,    /* in: uint32 command mask; out: text "code," ... */
    kPluginRequestListNames = 13,       /* in: int32 (not read); out: type ids joined by CR LF */
    kPluginRequestLast = 13
};

/* Status values written by PluginObjectHandler and GetPluginInfo. */
enum PluginStatus {
    kPluginStatusOk = 0,
    kPluginStatusFailed = 1,   /* refused or failed; the record's lastError is filled */
    kPluginStatusBadObject = 2 /* no such object, or a record of the wrong size; nothing done */
};

/* The last error of a request that failed (status 1) because memory ran out inside the plug-in,
 * as against a refusal: the program then gives up what it was making rather than going on
 * without the object. The device families' own last errors are small positive numbers and never
 * this value. A plug-in that does not report it fails such a request like any other. */
#define IRVAK_PLUGIN_ERROR_NO_MEMORY 0xFFFF0001u

/* Results of CreatePluginObject other than an object index (0 or greater). A plug-in that does
 * not report lack of memory answers kPluginCreateFailed for it too; the program takes every
 * other negative value as kPluginCreateFailed. */
enum PluginCreateResult {
    kPluginCreateFailed = -1,  /* refused, or the object could not be made */
    kPluginCreateNoMemory = -2 /* memory ran out inside the plug-in */
};

/* Query kinds of request 8. */
enum PluginQueryKind {
    kPluginQueryAdjust = 0,         /* the device adjusts itself (may ask the host) */
    kPluginQueryIntList = 1,        /* out: int32 values (loop numbers) */
    kPluginQueryAddressList = 2,    /* out: int32 sub-addresses */
    kPluginQuerySetAddressList = 3, /* in: int32 sub-addresses */
    kPluginQueryOutputRecords = 4,  /* out: ControlOutputRecord */
    kPluginQueryRecords = 5         /* out: ControlOutputRecord of a control-group bus */
};

/* The program's callback, given to every device object with request 11. Returns nonzero when
 * the program handled the call. */
typedef int32_t (*PluginHostCallback)(void* userValue, const char* typeId, int32_t code,
                                      const void* input, uint32_t inputSize, void* output,
                                      uint32_t outputSize, uint32_t* outputLength);

/* Input of request 11. An input of sizeof(void*) bytes sets only the user value. */
typedef struct PluginHostCallbackSetup {
    void* userValue;
    PluginHostCallback callback;
} PluginHostCallbackSetup;

/* Host callback codes. */
enum PluginHostCode {
    kHostCodeParameterChanged = 1, /* in: {int32 object ID, int32 write command code or -1} */
    kHostCodeTabShown = 2,         /* in: caption text, size = its length */
    kHostCodeSiblingLoops = 3,     /* in: int32 object ID; out: int32 loop numbers */
    kHostCodePartitionsInUse = 4,  /* in: int32 object ID; out: int32 partition numbers */
    kHostCodeOutputRecords = 5,    /* in: int32 object ID; out: ControlOutputRecord */
    kHostCodeDeviceRecord = 6,     /* in: int32 object ID; out: one DeviceRecord */
    kHostCodeModuleRecords = 7     /* in: int32 object ID; out: DeviceRecord of each module */
};

/* One command of a command list and of a transmitter's pending list. */
typedef struct CommandEntry {
    int32_t objectId;
    int32_t code;
    int32_t parameter;
} CommandEntry;

/* A device as the program describes it to a plug-in (host callback codes 6 and 7). */
typedef struct DeviceRecord {
    char typeId[64];       /* no terminating zero when it fills the field */
    char displayName[128]; /* UTF-8, cut at a character boundary */
    uint32_t modelNumber;  /* type code & 0xFFFF */
    uint32_t typeFlags;    /* type code & 0xFFFF0000 */
    int32_t pid;
    int32_t partition;
    int32_t address;
} DeviceRecord;

/* A remotely switched output (query kinds 4 and 5, host callback code 5). */
typedef struct ControlOutputRecord {
    uint8_t groupIndex;   /* index in the control group; 0 from the owning device */
    uint8_t ownerAddress; /* written by the program */
    uint8_t outputNumber; /* within the owning device, from 0 */
    uint8_t zero;
    int32_t ownerObjectId; /* written by the program */
    char name[32];         /* zero-terminated and zero-padded */
} ControlOutputRecord;

/* The six entry points. */
typedef void (*GetPluginInfoFn)(PluginInfo* info, int32_t* status);
typedef void (*PluginLoadFn)(void);
typedef void (*PluginUnloadFn)(void);
typedef int32_t (*CreatePluginObjectFn)(void); /* an object index or a PluginCreateResult */
typedef int32_t (*DeletePluginObjectFn)(int32_t index);
typedef int32_t (*PluginObjectHandlerFn)(int32_t index, int32_t code, PluginRequest* request,
                                         int32_t* status);

#ifdef __cplusplus
}
#endif

/* Layout checks: these records cross the boundary and must never change. */
#ifdef __cplusplus
#define IRVAK_STATIC_ASSERT static_assert
#else
#define IRVAK_STATIC_ASSERT _Static_assert
#endif

IRVAK_STATIC_ASSERT(sizeof(void*) == 8, "the boundary is laid out for 64-bit pointers");

IRVAK_STATIC_ASSERT(sizeof(PluginInfo) == 88, "PluginInfo size");
IRVAK_STATIC_ASSERT(offsetof(PluginInfo, size) == 0, "PluginInfo.size");
IRVAK_STATIC_ASSERT(offsetof(PluginInfo, className) == 8, "PluginInfo.className");
IRVAK_STATIC_ASSERT(offsetof(PluginInfo, typeId) == 16, "PluginInfo.typeId");
IRVAK_STATIC_ASSERT(offsetof(PluginInfo, displayName) == 24, "PluginInfo.displayName");
IRVAK_STATIC_ASSERT(offsetof(PluginInfo, version) == 32, "PluginInfo.version");
IRVAK_STATIC_ASSERT(offsetof(PluginInfo, typeCode) == 40, "PluginInfo.typeCode");
IRVAK_STATIC_ASSERT(offsetof(PluginInfo, reserved) == 44, "PluginInfo.reserved");

IRVAK_STATIC_ASSERT(sizeof(PluginRequest) == 48, "PluginRequest size");
IRVAK_STATIC_ASSERT(offsetof(PluginRequest, size) == 0, "PluginRequest.size");
IRVAK_STATIC_ASSERT(offsetof(PluginRequest, input) == 8, "PluginRequest.input");
IRVAK_STATIC_ASSERT(offsetof(PluginRequest, inputSize) == 16, "PluginRequest.inputSize");
IRVAK_STATIC_ASSERT(offsetof(PluginRequest, output) == 24, "PluginRequest.output");
IRVAK_STATIC_ASSERT(offsetof(PluginRequest, outputSize) == 32, "PluginRequest.outputSize");
IRVAK_STATIC_ASSERT(offsetof(PluginRequest, outputLength) == 36, "PluginRequest.outputLength");
IRVAK_STATIC_ASSERT(offsetof(PluginRequest, lastError) == 40, "PluginRequest.lastError");

IRVAK_STATIC_ASSERT(sizeof(PluginQuery) == 40, "PluginQuery size");
IRVAK_STATIC_ASSERT(offsetof(PluginQuery, kind) == 0, "PluginQuery.kind");
IRVAK_STATIC_ASSERT(offsetof(PluginQuery, input) == 8, "PluginQuery.input");
IRVAK_STATIC_ASSERT(offsetof(PluginQuery, inputSize) == 16, "PluginQuery.inputSize");
IRVAK_STATIC_ASSERT(offsetof(PluginQuery, output) == 24, "PluginQuery.output");
IRVAK_STATIC_ASSERT(offsetof(PluginQuery, outputSize) == 32, "PluginQuery.outputSize");
IRVAK_STATIC_ASSERT(offsetof(PluginQuery, outputLength) == 36, "PluginQuery.outputLength");

IRVAK_STATIC_ASSERT(sizeof(PluginHostCallbackSetup) == 16, "PluginHostCallbackSetup size");
IRVAK_STATIC_ASSERT(offsetof(PluginHostCallbackSetup, callback) == 8, "setup.callback");

IRVAK_STATIC_ASSERT(sizeof(CommandEntry) == 12, "CommandEntry size");
IRVAK_STATIC_ASSERT(offsetof(CommandEntry, code) == 4, "CommandEntry.code");
IRVAK_STATIC_ASSERT(offsetof(CommandEntry, parameter) == 8, "CommandEntry.parameter");

IRVAK_STATIC_ASSERT(sizeof(DeviceRecord) == 212, "DeviceRecord size");
IRVAK_STATIC_ASSERT(offsetof(DeviceRecord, displayName) == 64, "DeviceRecord.displayName");
IRVAK_STATIC_ASSERT(offsetof(DeviceRecord, modelNumber) == 192, "DeviceRecord.modelNumber");
IRVAK_STATIC_ASSERT(offsetof(DeviceRecord, typeFlags) == 196, "DeviceRecord.typeFlags");
IRVAK_STATIC_ASSERT(offsetof(DeviceRecord, pid) == 200, "DeviceRecord.pid");
IRVAK_STATIC_ASSERT(offsetof(DeviceRecord, partition) == 204, "DeviceRecord.partition");
IRVAK_STATIC_ASSERT(offsetof(DeviceRecord, address) == 208, "DeviceRecord.address");

IRVAK_STATIC_ASSERT(sizeof(ControlOutputRecord) == 40, "ControlOutputRecord size");
IRVAK_STATIC_ASSERT(offsetof(ControlOutputRecord, ownerAddress) == 1, "record.ownerAddress");
IRVAK_STATIC_ASSERT(offsetof(ControlOutputRecord, outputNumber) == 2, "record.outputNumber");
IRVAK_STATIC_ASSERT(offsetof(ControlOutputRecord, ownerObjectId) == 4, "record.ownerObjectId");
IRVAK_STATIC_ASSERT(offsetof(ControlOutputRecord, name) == 8, "record.name");

#undef IRVAK_STATIC_ASSERT

#endif /* IRVAK_PLUGIN_API_H */
