#pragma once
// A running instance of a Tessaly program, as other instances see it: its
// process id and the moment its process started. The start time keeps a
// process id the system has since given to another process from passing
// for the instance that ended.
#include <QString>
#include <sys/types.h>

namespace platform {

// "<pid>_<start>" of this process (<start> in clock ticks since boot).
QString ThisInstanceTag();
// The same of another running process; "" when it does not run.
QString InstanceTagOf(pid_t pid);

// The process id a tag ("<pid>" or "<pid>_<start>") names, or -1 when the
// text is no tag.
pid_t InstanceTagPid(const QString& tag);

// True while the instance a tag names runs: its process exists and, when
// the tag carries a start time, started at that time. A text that is no
// tag names no running instance.
bool InstanceRunning(const QString& tag);

}  // namespace platform
