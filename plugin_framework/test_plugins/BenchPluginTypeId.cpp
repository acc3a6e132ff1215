// The type id of one benchmark module (given by the build).
extern const char kBenchPluginTypeId[];
const char kBenchPluginTypeId[] = IRVAK_PLUGIN_TYPE_ID;
