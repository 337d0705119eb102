// Holds the process's file-size limit low while it lives: a write beyond it fails
// (for root too), and the signal that would end the process is ignored meanwhile.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace tvtest {

class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        FSaved = ::getrlimit(RLIMIT_FSIZE, &FOld) == 0;
        FOldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit low = FOld;
        low.rlim_cur = bytes;
        FSet = FSaved && ::setrlimit(RLIMIT_FSIZE, &low) == 0;
    }
    ~TFileSizeLimit()
    {
        if (FSaved)
            ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldSignal);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

    // Whether the limit holds.
    bool Set() const { return FSet; }

private:
    rlimit FOld{};
    void (*FOldSignal)(int) = SIG_DFL;
    bool FSaved = false, FSet = false;
};

} // namespace tvtest
