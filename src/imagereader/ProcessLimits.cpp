#include "ProcessLimits.hpp"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace korvane::imagereader {
namespace {

// Address space beyond what the process holds when it starts (its program and the libraries it
// links, Qt's among them: about 70 MiB; in a sanitizer build also the sanitizer's terabytes of
// reserved shadow, beside which no fixed limit would leave room). Qt on the offscreen platform takes
// little more once started; the costliest image allowed, a 16-bit PNG of 4096 × 4096 (128 MiB of
// pixels), takes about 280 MiB more with its converted copy and Qt's two image threads. 512 MiB
// holds that with room, and ends an image that tries for gigabytes at the first allocation past it.
constexpr rlim_t addressSpaceBytes = rlim_t{512} << 20;
// Processor time one request may use: the costliest image allowed takes about 1.3 s, an icon of
// 256 × 256 a few milliseconds.
constexpr rlim_t requestCpuSeconds = 2;
// The whole process's processor time, a bound that holds even were the per-request soft limit's
// signal not to end it. The process ends itself, between requests, once it has used most of it.
constexpr rlim_t totalCpuSeconds = 600;
constexpr rlim_t retireAfterCpuSeconds = totalCpuSeconds - 60;

rlim_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

bool setLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    return ::setrlimit(resource, &limit) == 0;
}

// Whole seconds of processor time used so far, rounded up.
rlim_t usedCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const long microseconds = usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    return static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + microseconds / 1'000'000 +
                               (microseconds % 1'000'000 > 0 ? 1 : 0));
}

} // namespace

bool limitProcess() {
    // Asked for by the reader itself, after its start: were korvane gone already, the signal would
    // never come, but the end of korvane's socket, the reader's input, ends it then.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        return false;
    }
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return false;
    }
    // One heap arena: each further arena reserves 64 MiB of address space for the threads Qt
    // starts, which would leave the limit little for images.
    ::mallopt(M_ARENA_MAX, 1);
    // Whoever started the reader, nothing of theirs stays open in it.
    if (::close_range(STDERR_FILENO + 1, ~0U, 0) != 0) {
        return false;
    }
    const rlim_t addressSpace = addressSpaceInUse() + addressSpaceBytes;
    return setLimit(RLIMIT_CORE, 0, 0) && setLimit(RLIMIT_AS, addressSpace, addressSpace) &&
           setLimit(RLIMIT_CPU, requestCpuSeconds, totalCpuSeconds);
}

bool boundNextRequest() {
    return setLimit(RLIMIT_CPU, std::min(usedCpuSeconds() + requestCpuSeconds, totalCpuSeconds),
                    totalCpuSeconds);
}

bool nearlySpent() {
    return usedCpuSeconds() >= retireAfterCpuSeconds;
}

} // namespace korvane::imagereader
