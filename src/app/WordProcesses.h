#pragma once
// The Word server's office processes as the program sees them. An office
// carries its private profile in its command line, and the profile's name
// starts with the tag of the instance that started it:
//   <profile root>/<owner tag>-<sequence>-<random>
// so every office can be told to be this instance's, another running
// instance's, or an orphan whose owner has ended. A person's own office
// has no such profile and is never one of them.
#include <QString>

// The profile name of a new office of this instance.
QString NewOfficeProfileName();

// The owner tag a profile name starts with (platform/instance.h).
QString OfficeOwnerTag(const QString& profileName);

#include <filesystem>
#include <sys/types.h>

// An office of this instance that waits, with no document, for the next
// Application object (the Word server keeps it warm) is no running Word:
// IsWordRunning and TerminateWord pass it over. `idle` false: it is in use
// again, or ended.
void NoteIdleOffice(pid_t pid, bool idle);

// Ends the offices whose owner has ended and removes their profiles; the
// offices of running instances (this one included) stay.
void ReclaimOrphanedWordProcesses();
// The same for offices of another kind: those whose command line carries
// `marker`, with their profiles under `profileRoot`.
void ReclaimOrphanedOffices(const QString& marker, const std::filesystem::path& profileRoot);
