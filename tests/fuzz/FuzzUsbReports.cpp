// Reports of the USB report device: each read gives one report of up to 64 bytes, which becomes
// a packet; a data packet's bytes go on to the stream protocol.
#include "FuzzInput.h"
#include "channels/usb/Packet.h"
#include "channels/usb/SPDevice.h"
#include "protocol/StreamProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    static CIrvakStreamProtocol protocol;
    protocol.Reset();
    while (input.Remaining() > 0) {
        // One read: its length, then that many report bytes.
        const std::span<const uint8_t> report =
            input.Bytes(input.Byte() % (CSPDevice::kReportSize + 1));
        CPacket packet;
        if (!packet.AssignReport(report.data(), report.size())) {
            fuzz::Check(packet.GetLength() == 0, "a refused report leaves data");
            continue;
        }
        fuzz::Check(packet.GetLength() + CPacket::kReportHeaderSize <= report.size(),
                    "a packet holds more than its report");
        if (packet.GetLength() > 0) {
            protocol.OnData(packet.GetData(), packet.GetLength());
        }
    }
    return 0;
}
