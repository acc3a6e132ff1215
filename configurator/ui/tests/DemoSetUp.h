#pragma once

#include <QProcess>
#include <string>

namespace uitest {

// The set-up of `scripts/run.sh --demo`, made by the very functions of scripts/demo-setup.sh that
// run.sh calls: the transmitter simulator and the station server simulator on 127.0.0.1, and a
// data folder whose ini and devices.xml point at them. The simulators stop when the object goes.
class CDemoSetUp {
public:
    // The login that the demo's station server takes (scripts/demo-setup.sh).
    static constexpr const char* kStationPassword = "operator";

    CDemoSetUp() = default;
    CDemoSetUp(const CDemoSetUp&) = delete;
    CDemoSetUp& operator=(const CDemoSetUp&) = delete;
    ~CDemoSetUp();

    // Starts the simulators of the build folder and writes the demo's files into `folder`; false
    // with a reason when the set-up did not get ready within `limitMs`.
    bool Start(const std::string& sourceFolder, const std::string& buildFolder,
               const std::string& folder, std::string& error, int limitMs = 30000);

private:
    QProcess shell_;
};

}  // namespace uitest
