#pragma once
// tessaly-repair --jobs N: the files of a run shared among N worker
// processes. Each worker is a tessaly-repair of its own (so it has its own
// office, kept warm between its files, and its own work folder) and is
// handed one file at a time on its standard input; it answers each with the
// file's outcome as one line of JSON on its standard output.
#include "FileOutcome.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <vector>

namespace repair_cli {

struct JobFile {
    int index = 0;    // place in the run, from 1
    QString source;   // program path
    int number = 0;   // the running number its output gets in a chosen folder; 0 none
};

struct WorkerRun {
    QString program;          // the tessaly-repair to start
    QStringList arguments;    // the worker's arguments (--worker and the run's output options)
    int jobs = 1;
    // Asked between events: 0 go on, 1 stop handing out files and let each
    // worker finish its file, 2 end every worker now.
    std::function<int()> stopLevel;
    // Each file as it is done, in the order they are done.
    std::function<void(const FileOutcome&)> done;
};

// Runs `files`; returns the outcome of every file, in run order (files not
// reached because of a stop are Stopped).
std::vector<FileOutcome> RunWorkers(const WorkerRun& run, const std::vector<JobFile>& files);

// The worker's side: reads "INDEX<TAB>NUMBER<TAB>PROGRAM-PATH" lines from
// `in` until it ends (or the worker is told to stop), repairs each file with
// `repair` and writes the outcome line to `out`.
int ServeFiles(std::FILE* in, std::FILE* out, const std::function<FileOutcome(const JobFile&)>& repair,
               const std::function<bool()>& stopRequested);

}  // namespace repair_cli
