#pragma once

#include <string>

#include "panel/pages/ControlPanelPageModels.h"

namespace panel {

// The descriptions that the panel-side pages keep of their tabs: a title line, then the text,
// lines ending with CR LF. The program shows the same texts from the file that comes with it
// (configurator/ui/data/IrvakConfigurator.xml) under the same tab captions; the page suites
// check that the two agree.

namespace pkp {
std::string LoopPageHelp(HelpFamily family);
std::string PowerPageHelp(HelpFamily family);
std::string OutputsPageHelp(HelpFamily family);
std::string ExtendedPageHelp(HelpFamily family);
}  // namespace pkp

namespace par {
// `armingFirst`: the pages of the L3 and LMR partitions, whose text opens with the arming delay.
std::string ConfigurationPageHelp(bool armingFirst);
std::string KeyBasePageHelp();
}  // namespace par

namespace tolb {
std::string ChannelPageHelp();
}  // namespace tolb

namespace rirovid {
std::string PartitionsPageHelp();
std::string OutputsPageHelp();
}  // namespace rirovid

}  // namespace panel
