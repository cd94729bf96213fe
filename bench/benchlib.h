// What the C++ benchmarks share (bench/benchlib.py is the Python one's).
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <limits>

namespace folioweld::bench {

// The fastest of runs timings of work, in seconds: the others waited for the
// machine's other work. Once a run takes longer than enough, the noise is
// small beside it and no further run is made.
inline double bestSeconds(int runs, const std::function<void()> &work, double enough = std::numeric_limits<double>::infinity())
{
    double best = std::numeric_limits<double>::infinity();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        if (best > enough) {
            break;
        }
    }
    return best;
}

} // namespace folioweld::bench
