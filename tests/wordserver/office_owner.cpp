// A program that owns one office and then waits to be killed: prints the
// office's process id on a line of its own. The office-processes test
// kills it to see the office go with it.
#include "automation/WordBinding.h"
#include "wordserver/WordServer.h"

#include <cstdio>
#include <unistd.h>

int main() {
    automation::IDispatch* app = wordserver::CreateWordApplication(automation::WordVersion::Word2003);
    std::printf("%d\n", static_cast<int>(wordserver::OfficeProcessOf(app)));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
