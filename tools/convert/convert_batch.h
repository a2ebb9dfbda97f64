// SPDX-License-Identifier: MIT
// Many conversions in one run: jobs named after their inputs, converted by worker threads
// that each take the next file, progress on a terminal, one report line per input.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "convert3ds/convert_file.h"

// OUT_DIR/NAME.EXT for each file, NAME being its file name less its extension; a NAME met
// again (a.3ds in two folders) becomes NAME-2, NAME-3, ... in the files' order.
std::vector<ConvertJob> batchJobs(const std::vector<std::string>& files, const std::string& outDir, OutputFormat format);

// Runs the jobs on `workers` threads. A failed file gets one line on standard error and is
// skipped; `report`, when set, gets one line per input in the inputs' order. `progress`
// shows a line on standard error as files finish. Returns the number of files not converted whole.
int runJobs(const std::vector<ConvertJob>& jobs, const ConvertSettings& settings, int workers, FILE* report,
            bool progress);
