// Host entry: reads the command line into the stand-in's settings, then
// starts the console program's own entry.
#include <cstdio>
#include <string>

#include "platform/host/host.h"
#include "system/entry.h"

int main(int argc, char** argv) {
    std::string error;
    if (!hostParseCommandLine(argc, argv, &error)) {
        if (error.empty()) {  // --help
            fputs(hostUsage(), stdout);
            return 0;
        }
        fprintf(stderr, "quillor: %s\n\n%s", error.c_str(), hostUsage());
        return 2;
    }
    return consoleMain();
}
